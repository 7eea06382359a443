// The crash-loop removal of "ota/active" on the real program when the container has been tampered
// with: links on the way to it, other file systems inside it, and a tree deeper than the
// descriptors the process may hold. Nothing outside the container may go; where the removal
// refuses, the launch still answers the embedded bundle and sets the counter to 0.

#include "ShellRun.h"

#include "platform/foundation/UserDefaults.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

using testing::HasSubstr;
using testing_support::ChildProcess;
using testing_support::Container;
using testing_support::kCrashLoopLine;
using testing_support::kEmbeddedURL;
using testing_support::kRunTimeout;
using testing_support::nextBundleEvent;
using testing_support::readFile;
using testing_support::ScopedMount;
using testing_support::TempDir;
using testing_support::writeFile;
namespace fs = std::filesystem;

constexpr char kOutsideBundle[] = "globalThis.outside = 1;\n";

// One crash-loop launch: the counter at 3 and a download in place. The process is killed once the
// runtime has its bundle, as a crash would end it.
void expectCrashLoopLaunch(const Container& container, std::unique_ptr<ChildProcess> app)
{
    const auto event = nextBundleEvent(*app);
    app->kill(SIGKILL);
    app->wait(kRunTimeout);
    ASSERT_TRUE(event.is_object()) << app->standardError();
    EXPECT_EQ(event["url"], kEmbeddedURL);
    EXPECT_THAT(app->standardError(), HasSubstr(kCrashLoopLine));
    EXPECT_EQ(container.readStore().counter, 0);
}

TEST(CrashLoopRemoval, ALinkOnTheWayToTheBundleIsNeverFollowed)
{
    struct Case {
        const char* name;
        const char* linked;  // below the container: the folder made into a link to the outside
    };
    const Case cases[] = {
        {"Documents/ota links to a folder outside", "Documents/ota"},
        {"Documents links to a folder outside", "Documents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Container container;
        TempDir outside;
        // The outside folder holds what the link's path leads to: "ota/active/index.bundle".
        const auto target = outside.path() / "target";
        const auto outsideActive = target / container.active().lexically_relative(container.path() / c.linked);
        writeFile(outsideActive / "index.bundle", kOutsideBundle);
        writeFile(outsideActive / "assets" / "image.png", "png");
        fs::create_directories(container.path() / c.linked);
        fs::remove_all(container.path() / c.linked);
        fs::create_directory_symlink(target, container.path() / c.linked);
        container.setCounter(3);

        expectCrashLoopLaunch(container, container.launch());
        // The removal refused: what the link leads to is all there.
        EXPECT_EQ(readFile(outsideActive / "index.bundle"), kOutsideBundle);
        EXPECT_EQ(readFile(outsideActive / "assets" / "image.png"), "png");
        EXPECT_TRUE(fs::is_symlink(container.path() / c.linked));
    }
}

TEST(CrashLoopRemoval, NeverCrossesIntoAnotherFileSystem)
{
    struct Case {
        const char* name;
        bool bind;  // a folder of the same file system bound into the tree, else a fresh tmpfs
    };
    for (const Case c : {Case{"a tmpfs mounted inside ota/active", false}, Case{"a folder bound inside ota/active", true}}) {
        SCOPED_TRACE(c.name);
        Container container;
        TempDir outside;
        container.placeDownloadedBundle();
        const auto mountPoint = container.active() / "assets" / "mounted";
        ScopedMount mount(c.bind ? ScopedMount::Kind::Bind : ScopedMount::Kind::Tmpfs, mountPoint, outside.path());
        if (!mount.error().empty())
            GTEST_SKIP() << mount.error() << " (needs root with the mount capability)";
        writeFile(mountPoint / "other.txt", "another file system");
        writeFile(mountPoint / "deeper" / "more.txt", "more");
        container.setCounter(3);

        expectCrashLoopLaunch(container, container.launch());
        EXPECT_EQ(readFile(mountPoint / "other.txt"), "another file system");
        EXPECT_EQ(readFile(mountPoint / "deeper" / "more.txt"), "more");
        if (c.bind) {
            EXPECT_EQ(readFile(outside.path() / "other.txt"), "another file system");
        }
    }
}

TEST(CrashLoopRemoval, ATreeDeeperThanTheDescriptorLimitGoesCompletely)
{
    if (!fs::exists("/usr/bin/prlimit"))
        GTEST_SKIP() << "prlimit (util-linux) is needed to start the program with few descriptors";
    struct Case {
        const char* name;
        int depth;
        int descriptors;  // RLIMIT_NOFILE of the program
    };
    const Case cases[] = {
        {"a few levels", 3, 64},
        {"1,200 levels under 64 descriptors", 1200, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Container container;
        container.placeDownloadedBundle();
        testing_support::makeFolderChain(container.active(), c.depth);
        writeFile(container.active() / "d" / "sibling.txt", "sibling");
        container.setCounter(3);

        expectCrashLoopLaunch(container,
                              std::make_unique<ChildProcess>("/usr/bin/prlimit",
                                                             std::vector<std::string>{
                                                                 "--nofile=" + std::to_string(c.descriptors), "--",
                                                                 APP_SHELL_PATH, "--container", container.path().string(),
                                                                 "--app", SAMPLE_APP_PATH}));
        EXPECT_FALSE(fs::exists(fs::symlink_status(container.active())));
        EXPECT_TRUE(fs::is_directory(container.active().parent_path()));
    }
}

} // namespace
