#pragma once

// Runs app-shell as an ordinary user: as root, permission bits stop nothing, so the tests that need
// a file the app cannot read, write or remove run it as "nobody" (setpriv), on a copy of the
// program and the sample bundle in a folder that user can reach.

#include "ShellRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace testing_support {

class AsOrdinaryUser {
public:
    AsOrdinaryUser()
    {
        if (::geteuid() != 0)
            return;
        if (!std::filesystem::exists("/usr/bin/setpriv"))
            return;
        namespace fs = std::filesystem;
        fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
        fs::copy_file(APP_SHELL_PATH, dir_.path() / "app-shell");
        fs::copy(SAMPLE_APP_PATH, dir_.path() / "sample");
        available_ = true;
        dropPrivileges_ = true;
    }

    // False when running as root without the means to become another user: the test skips.
    bool available() const { return available_ || ::geteuid() != 0; }
    bool asRoot() const { return dropPrivileges_; }
    std::string embeddedURL() const
    {
        return fileURL(dropPrivileges_ ? dir_.path() / "sample" / "main.jsbundle"
                                       : std::filesystem::path(SAMPLE_APP_PATH) / "main.jsbundle");
    }

    // The container must belong to the user the app runs as, as it does on a device.
    void handOver(const std::filesystem::path& path) const
    {
        if (!dropPrivileges_)
            return;
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0);
    }

    // limits: prlimit options (such as "--nproc=1") that the program starts under. containerPath:
    // the container as the command line names it, when not container.path().
    std::unique_ptr<ChildProcess> launch(const Container& container, const std::vector<std::string>& more = {},
                                         const std::vector<std::string>& limits = {},
                                         const ChildProcess::Options& options = {},
                                         const std::string& containerPath = {}) const
    {
        const std::string containerArgument = containerPath.empty() ? container.path().string() : containerPath;
        std::vector<std::string> command;
        if (!limits.empty()) {
            command.push_back("/usr/bin/prlimit");
            command.insert(command.end(), limits.begin(), limits.end());
            command.push_back("--");
        }
        if (!dropPrivileges_) {
            command.insert(command.end(), {APP_SHELL_PATH, "--container", containerArgument, "--app", SAMPLE_APP_PATH});
        } else {
            command.insert(command.end(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                           (dir_.path() / "app-shell").string(), "--container", containerArgument,
                                           "--app", (dir_.path() / "sample").string()});
        }
        command.insert(command.end(), more.begin(), more.end());
        return std::make_unique<ChildProcess>(command.front(), std::vector<std::string>(command.begin() + 1, command.end()),
                                              options);
    }

private:
    static constexpr uid_t kNobody = 65534;
    TempDir dir_;
    bool available_ = false;
    bool dropPrivileges_ = false;
};

} // namespace testing_support
