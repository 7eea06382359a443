#pragma once

// Helpers for tests: real temporary folders, a sandbox pointed at them, and captured log lines.

#include "platform/foundation/Sandbox.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& file, std::string_view contents);
std::string readFile(const std::filesystem::path& file);
// depth folders "d", one in the other, below root, and a file "leaf.txt" in the last. Made level by
// level: the whole path may be longer than the system takes in one call.
void makeFolderChain(const std::filesystem::path& root, int depth);

// Points the process's sandbox at "<temp>/container" and "<temp>/app" (an app bundle with an
// Info.plist naming the given bundle identifier) for one test, and back to an empty one after.
class SandboxScope {
public:
    // infoEntries: more Info.plist entries, as XML ("<key>K</key><string>V</string>").
    explicit SandboxScope(std::string_view bundleIdentifier = "com.example.shell.tests", std::string_view infoEntries = {});
    ~SandboxScope();
    SandboxScope(const SandboxScope&) = delete;
    SandboxScope& operator=(const SandboxScope&) = delete;

    const std::filesystem::path& container() const { return paths_.container; }
    const std::filesystem::path& appBundle() const { return paths_.appBundle; }
    std::filesystem::path documents() const { return paths_.container / "Documents"; }

private:
    TempDir dir_;
    foundation::SandboxPaths paths_;
};

// A mount made for one test and detached when it ends, even when the test fails. Mounting needs
// root with the mount capability; where that is missing, error() says why and the test skips.
class ScopedMount {
public:
    enum class Kind { Tmpfs, Bind };
    // Mounts a fresh tmpfs at at (made when missing), or binds the folder source there.
    ScopedMount(Kind kind, const std::filesystem::path& at, const std::filesystem::path& source = {});
    ~ScopedMount();
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;
    const std::string& error() const { return error_; }

private:
    std::filesystem::path at_;
    std::string error_;
};

// Collects every NSLog message made while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string> lines() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace testing_support
