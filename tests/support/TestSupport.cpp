/*
 * Implements the test helpers: unique temporary folders, whole-file reads and writes, a sandbox
 * aimed at a temporary container and app bundle, a deep folder chain, mounts that are detached at
 * scope end, and a log observer.
 */
#include "TestSupport.h"

#include "platform/foundation/Log.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

TempDir::TempDir()
{
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    // The process id, a process-wide counter and a random number keep names apart within one
    // process and across parallel test processes.
    auto name = "shell-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(random());
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::filesystem::path& file, std::string_view contents)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // A failed write throws instead of letting the test read an empty or short file.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

std::string readFile(const std::filesystem::path& file)
{
    // A missing file yields an empty string, because nothing can be read from the stream.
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
    // The sandbox is set only after Info.plist exists at the bundle path.
    foundation::Sandbox::set(paths_);
}

SandboxScope::~SandboxScope()
{
    foundation::Sandbox::set({});
}

void makeFolderChain(const std::filesystem::path& root, int depth)
{
    std::filesystem::create_directories(root);
    // Each level is made and opened relative to its parent's descriptor, so no single call is
    // given the whole long path.
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < depth && fd >= 0; ++level) {
        const int parent = fd;
        // When mkdirat or openat fails, fd becomes -1 and the loop stops.
        fd = ::mkdirat(parent, "d", 0755) == 0 ? ::openat(parent, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(parent);
    }
    const int leaf = fd >= 0 ? ::openat(fd, "leaf.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644) : -1;
    // errno is saved before close can overwrite it, so the exception reports the first failure.
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (leaf < 0)
        throw std::runtime_error("cannot make a chain of folders below " + root.string() + ": " + std::strerror(error));
    ::close(leaf);
}

ScopedMount::ScopedMount(Kind kind, const std::filesystem::path& at, const std::filesystem::path& source) : at_(at)
{
    std::filesystem::create_directories(at_);
    const int mounted = kind == Kind::Bind ? ::mount(source.c_str(), at_.c_str(), nullptr, MS_BIND, nullptr)
                                           : ::mount("shell-test", at_.c_str(), "tmpfs", 0, "size=1m");
    // A failure is stored rather than thrown, so the test can read error() and skip.
    if (mounted != 0)
        error_ = std::string("cannot mount at ") + at_.string() + ": " + std::strerror(errno);
}

ScopedMount::~ScopedMount()
{
    // Only a mount that succeeded is undone; MNT_DETACH detaches it even while files in it are
    // still open.
    if (error_.empty())
        ::umount2(at_.c_str(), MNT_DETACH);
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
    // The observer is cleared so the lambda holding `this` is not called after destruction.
    foundation::setLogObserverForTesting(nullptr);
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

} // namespace testing_support
