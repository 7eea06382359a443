#include "TestSupport.h"

#include "platform/foundation/Log.h"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

TempDir::TempDir()
{
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    auto name = "shell-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(random());
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::filesystem::path& file, std::string_view contents)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

SandboxScope::SandboxScope(std::string_view bundleIdentifier, std::string_view infoEntries)
{
    paths_.container = dir_.path() / "container";
    paths_.appBundle = dir_.path() / "app";
    std::string plist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleIdentifier</key><string>)" + std::string(bundleIdentifier) + R"(</string>
  <key>CFBundleName</key><string>ShellTests</string>
)" + std::string(infoEntries) + R"(
</dict>
</plist>
)";
    writeFile(paths_.appBundle / "Info.plist", plist);
    foundation::Sandbox::set(paths_);
}

SandboxScope::~SandboxScope()
{
    foundation::Sandbox::set({});
}

LogCapture::LogCapture()
{
    foundation::setLogObserverForTesting([this](std::string_view message) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(message);
    });
}

LogCapture::~LogCapture()
{
    foundation::setLogObserverForTesting(nullptr);
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

} // namespace testing_support
