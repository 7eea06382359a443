/*
 * Tests the file manager against real folders: sandboxed directory lookup, existence and attribute
 * queries, app-group container lookup, and recursive removal that must not follow links or cross
 * mounts. Removal tests run in three resolution modes. removeWith runs each removal on a thread of
 * its own, where a seccomp filter can make openat2 fail with ENOSYS or EPERM, so the
 * component-by-component walk is tested as well as the openat2 path. SandboxScope, TempDir and
 * ScopedMount build the folders each case needs, and DescriptorLimit lowers the open-descriptor
 * limit for the deep-tree case.
 */
#include "platform/foundation/FileManager.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <optional>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using foundation::FileManager;
using foundation::SearchPathDirectory;
using foundation::SearchPathDomainMask;
using foundation::URL;
using testing_support::SandboxScope;
using testing_support::TempDir;
using testing_support::writeFile;
namespace fs = std::filesystem;

// The Documents lookup follows whichever sandbox is active at the moment of the call.
TEST(FileManager, DocumentsFolderComesFromTheSandbox)
{
    auto& manager = FileManager::defaultManager();
    {
        SandboxScope sandbox;
        const auto urls = manager.URLsForDirectoryInDomains(SearchPathDirectory::Document, SearchPathDomainMask::User);
        ASSERT_EQ(urls.size(), 1u);
        EXPECT_EQ(urls[0].path(), sandbox.documents());
        EXPECT_TRUE(fs::is_directory(sandbox.documents()));
        // The container already holds Library/Preferences as well as Documents when the lookup
        // returns.
        EXPECT_TRUE(fs::is_directory(sandbox.container() / "Library/Preferences"));
    }
    // With no sandbox scope alive, the same query returns an empty list rather than a stale path.
    EXPECT_TRUE(manager.URLsForDirectoryInDomains(SearchPathDirectory::Document, SearchPathDomainMask::User).empty());
}

// Existence is judged on what a link points to: a link to a file counts, a dangling link does not,
// and an empty path is false.
TEST(FileManager, FileExistsFollowsLinks)
{
    TempDir dir;
    writeFile(dir.path() / "file", "x");
    fs::create_directory(dir.path() / "folder");
    fs::create_symlink(dir.path() / "file", dir.path() / "link");
    fs::create_symlink(dir.path() / "missing", dir.path() / "dangling");
    auto& manager = FileManager::defaultManager();
    EXPECT_TRUE(manager.fileExistsAtPath(dir.path() / "file"));
    EXPECT_TRUE(manager.fileExistsAtPath(dir.path() / "folder"));
    EXPECT_TRUE(manager.fileExistsAtPath(dir.path() / "link"));
    EXPECT_FALSE(manager.fileExistsAtPath(dir.path() / "dangling"));
    EXPECT_FALSE(manager.fileExistsAtPath(dir.path() / "missing"));
    EXPECT_FALSE(manager.fileExistsAtPath(""));
}

TEST(FileManager, AttributesDescribeTheItemItself)
{
    TempDir dir;
    writeFile(dir.path() / "file", std::string(1234, 'x'));
    writeFile(dir.path() / "empty", "");
    fs::create_directory(dir.path() / "folder");
    const std::string target = (dir.path() / "file").string();
    fs::create_symlink(target, dir.path() / "link");
    auto& manager = FileManager::defaultManager();

    auto file = manager.attributesOfItemAtPath(dir.path() / "file");
    ASSERT_TRUE(file) << file.error().message;
    EXPECT_EQ(file->fileSize, 1234u);
    EXPECT_FALSE(file->isDirectory);
    EXPECT_FALSE(file->isSymbolicLink);

    EXPECT_EQ(manager.attributesOfItemAtPath(dir.path() / "empty")->fileSize, 0u);

    // A directory's size depends on the file system, so the expected value is taken from stat on
    // the same folder.
    struct stat info;
    ASSERT_EQ(::stat((dir.path() / "folder").c_str(), &info), 0);
    auto folder = manager.attributesOfItemAtPath(dir.path() / "folder");
    ASSERT_TRUE(folder) << folder.error().message;
    EXPECT_TRUE(folder->isDirectory);
    EXPECT_EQ(folder->fileSize, static_cast<std::uint64_t>(info.st_size));

    // The link is not followed: its size is that of the path it holds.
    auto link = manager.attributesOfItemAtPath(dir.path() / "link");
    ASSERT_TRUE(link) << link.error().message;
    EXPECT_TRUE(link->isSymbolicLink);
    EXPECT_FALSE(link->isDirectory);
    EXPECT_EQ(link->fileSize, target.size());

    auto missing = manager.attributesOfItemAtPath(dir.path() / "missing");
    ASSERT_FALSE(missing);
    // The message for a missing item names its path and carries the system error text.
    EXPECT_NE(missing.error().message.find((dir.path() / "missing").string()), std::string::npos);
    EXPECT_NE(missing.error().message.find("No such file"), std::string::npos);
}

// The whole tree goes, including nested empty folders, while the sibling keep.txt beside it stays.
TEST(FileManager, RemovesAFolderWithEverythingInIt)
{
    TempDir dir;
    const auto active = dir.path() / "ota/active";
    writeFile(active / "index.bundle", "bundle");
    writeFile(active / "assets/a/b/c/image.png", "png");
    fs::create_directories(active / "empty/nested");
    writeFile(dir.path() / "ota/keep.txt", "sibling");

    auto removed = FileManager::defaultManager().removeItemAtURL(URL::fileURLWithPath(active));
    ASSERT_TRUE(removed) << removed.error().message;
    // symlink_status is used so that a link left behind at active would still count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(active)));
    EXPECT_TRUE(fs::exists(dir.path() / "ota/keep.txt"));
}

// Links inside the tree point to a folder (at two depths), to a file, and to nothing; each is
// removed as a link, and what it points to survives.
TEST(FileManager, RemovalNeverFollowsALinkOutOfTheFolder)
{
    TempDir dir;
    const auto outside = dir.path() / "outside";
    writeFile(outside / "precious.txt", "keep me");
    writeFile(dir.path() / "precious-file.txt", "keep me too");
    const auto active = dir.path() / "docs/ota/active";
    writeFile(active / "index.bundle", "bundle");
    fs::create_directories(active / "deep/er");
    fs::create_directory_symlink(outside, active / "link-to-folder");
    fs::create_directory_symlink(outside, active / "deep/er/link-to-folder");
    fs::create_symlink(dir.path() / "precious-file.txt", active / "deep/link-to-file");
    fs::create_symlink(dir.path() / "nowhere", active / "dangling");

    auto removed = FileManager::defaultManager().removeItemAtURL(URL::fileURLWithPath(active));
    ASSERT_TRUE(removed) << removed.error().message;
    EXPECT_FALSE(fs::exists(fs::symlink_status(active)));
    EXPECT_EQ(testing_support::readFile(outside / "precious.txt"), "keep me");
    EXPECT_EQ(testing_support::readFile(dir.path() / "precious-file.txt"), "keep me too");
}

TEST(FileManager, RemovingALinkRemovesTheLinkOnly)
{
    TempDir dir;
    const auto target = dir.path() / "real";
    writeFile(target / "index.bundle", "bundle");
    fs::create_directories(dir.path() / "docs/ota");
    const auto link = dir.path() / "docs/ota/active";
    fs::create_directory_symlink(target, link);

    auto& manager = FileManager::defaultManager();
    // A trailing slash normally makes path resolution follow a link to a directory; both spellings
    // must still remove only the link.
    for (const auto& url : {URL::fileURLWithPath(link), URL::fileURLWithPath(link.string() + "/")}) {
        SCOPED_TRACE(url.absoluteString());
        // The link is rebuilt at the start of each pass, so both URLs face the same state.
        fs::remove(link);
        fs::create_directory_symlink(target, link);
        auto removed = manager.removeItemAtURL(url);
        ASSERT_TRUE(removed) << removed.error().message;
        EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
        EXPECT_TRUE(fs::exists(target / "index.bundle"));
    }
}

TEST(FileManager, RemovalErrorsNameThePath)
{
    TempDir dir;
    auto& manager = FileManager::defaultManager();
    const auto missing = dir.path() / "ota/active";
    auto removed = manager.removeItemAtURL(URL::fileURLWithPath(missing));
    ASSERT_FALSE(removed);
    EXPECT_NE(removed.error().message.find(missing.string()), std::string::npos) << removed.error().message;

    // A URL that is not a file URL is refused, and its message quotes the URL as written.
    auto notAFile = manager.removeItemAtURL(URL::URLWithString("https://example.com/ota").value());
    ASSERT_FALSE(notAFile);
    EXPECT_NE(notAFile.error().message.find("https://example.com/ota"), std::string::npos);

    // Removing the root, or the temp folder's parent through "..", fails; the check after it
    // confirms the temp folder survived the attempt.
    EXPECT_FALSE(manager.removeItemAtURL(URL::fileURLWithPath("/")));
    EXPECT_FALSE(manager.removeItemAtURL(URL::fileURLWithPath(dir.path() / "..")));
    EXPECT_TRUE(fs::exists(dir.path()));
}

// App-group containers are looked up in an AppGroups folder that sits next to the app's container.
TEST(FileManager, AppGroupContainersSitBesideTheAppContainer)
{
    SandboxScope sandbox;
    const auto groups = sandbox.container().parent_path() / "AppGroups";
    fs::create_directories(groups / "group.com.example.shared");
    writeFile(groups / "group.file", "not a folder");
    auto& manager = FileManager::defaultManager();

    const auto found = manager.containerURLForSecurityApplicationGroupIdentifier("group.com.example.shared");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path(), groups / "group.com.example.shared");

    // Refused ids: a missing group, a regular file, empty and dot names, anything with a
    // separator, and a 26-byte id whose NUL is followed by "x", so that cutting it at the NUL
    // would name the real group.
    const std::string refused[] = {"group.missing", "group.file", "", ".", "..", "../AppGroups/group.com.example.shared",
                                   "a/b", std::string("group.com.example.shared\0x", 26)};
    for (const auto& id : refused) {
        SCOPED_TRACE(id);
        EXPECT_EQ(manager.containerURLForSecurityApplicationGroupIdentifier(id), std::nullopt);
    }
}

namespace {

// A BPF statement with both jump offsets zero; k is the operand.
constexpr sock_filter statement(std::uint16_t code, std::uint32_t k)
{
    return sock_filter{code, 0, 0, k};
}

// A BPF conditional jump: if the accumulator equals k, skip ifTrue instructions, else skip
// ifFalse.
constexpr sock_filter jumpIfEqual(std::uint32_t k, std::uint8_t ifTrue, std::uint8_t ifFalse)
{
    return sock_filter{BPF_JMP | BPF_JEQ | BPF_K, ifTrue, ifFalse, k};
}

// Makes openat2 fail with error on the calling thread alone, as an old kernel (ENOSYS) or a
// container's seccomp filter (EPERM) would. False where no filter can be installed.
bool denyOpenat2OnThisThread(int error)
{
#if defined(__x86_64__)
    constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    // Trace: load the architecture; on a match skip the first ALLOW, otherwise allow everything.
    // Then load the syscall number; for openat2 fall through to the ERRNO return, otherwise skip
    // it to the final ALLOW. Only the low SECCOMP_RET_DATA bits of error are kept.
    sock_filter filter[] = {
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        jumpIfEqual(kArchitecture, 1, 0),
        statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        jumpIfEqual(SYS_openat2, 0, 1),
        statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA)),
        statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    // The instruction count is taken from the array, seven here.
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // no_new_privs must be set before an unprivileged process may install a filter. With flags 0,
    // the filter binds only the calling thread.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

// The removal resolves with openat2 where it can and walks component by component where it
// cannot; every removal test runs both ways.
struct ResolutionMode {
    const char* name;
    int openat2Error;  // 0: openat2 available
};
// One mode keeps openat2, and two make it fail as a missing syscall and as a denied one.
constexpr ResolutionMode kResolutionModes[] = {
    {"openat2", 0},
    {"openat2 missing", ENOSYS},
    {"openat2 denied", EPERM},
};

// Runs removal on a thread of its own, with openat2 denied there as the mode says.
foundation::Expected<void> removeWith(const ResolutionMode& mode, const fs::path& item)
{
    // The result starts as an error, so a mode whose filter cannot be installed reports failure
    // instead of quietly running unfiltered.
    foundation::Expected<void> result = foundation::makeError("the filter could not be installed");
    // A seccomp filter cannot be taken off again, so it is installed on a throwaway thread; the
    // test thread keeps openat2.
    std::thread thread([&] {
        if (mode.openat2Error == 0 || denyOpenat2OnThisThread(mode.openat2Error))
            result = FileManager::defaultManager().removeItemAtURL(URL::fileURLWithPath(item));
    });
    thread.join();
    return result;
}

bool fileHolds(const fs::path& file, const std::string& contents)
{
    // A missing path or one that is not a regular file counts as not holding the contents.
    return fs::is_regular_file(file) && testing_support::readFile(file) == contents;
}

} // namespace

TEST(FileManagerRemoval, InsideTheContainerNothingOnTheWayIsFollowedOrCrossed)
{
    using Mount = testing_support::ScopedMount;
    struct Case {
        const char* name;
        const char* item;       // below the container
        const char* linked;     // made a link to the outside folder, or nullptr
        const char* mounted;    // a mount point, or nullptr
        Mount::Kind mountKind;
        const char* refusal;    // part of the error, or nullptr when the item goes
    };
    const Case cases[] = {
        {"a plain tree", "Documents/ota/active", nullptr, nullptr, {}, nullptr},
        {"a '..' that stays inside", "Documents/../Documents/ota/active", nullptr, nullptr, {}, nullptr},
        {"Documents/ota links outside", "Documents/ota/active", "Documents/ota", nullptr, {}, "a symbolic link lies on the way"},
        {"Documents links outside", "Documents/ota/active", "Documents", nullptr, {}, "a symbolic link lies on the way"},
        {"'..' climbs out of the container", "Documents/../../outside/ota/active", nullptr, nullptr, {}, "leaves it or its file system"},
        {"a tmpfs at Documents/ota", "Documents/ota/active", nullptr, "Documents/ota", Mount::Kind::Tmpfs, "leaves it or its file system"},
        {"a tmpfs inside the item", "Documents/ota/active", nullptr, "Documents/ota/active/assets", Mount::Kind::Tmpfs, "is on another file system"},
        {"a bind mount inside the item", "Documents/ota/active", nullptr, "Documents/ota/active/assets", Mount::Kind::Bind, "is on another file system"},
    };
    for (const auto& mode : kResolutionModes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(mode.name) + ", " + c.name);
            SandboxScope sandbox;
            // The outside folder sits beside the container and holds what a link there leads to.
            const auto outside = sandbox.container().parent_path() / "outside";
            // The real folder at Documents/ota/active, whatever spelling c.item uses to reach it.
            const auto active = sandbox.container() / "Documents/ota/active";
            // outside/ota/active is what a Documents link or a climbing ".." would reach.
            // outside/Documents/ota/active is the source the mount rows use.
            writeFile(outside / "ota/active/index.bundle", "outside");
            writeFile(outside / "Documents/ota/active/index.bundle", "outside");
            if (c.linked) {
                // The parents are created first, then the leaf is cleared away, so the link
                // replaces whatever the sandbox already put there.
                fs::create_directories(sandbox.container() / c.linked);
                fs::remove_all(sandbox.container() / c.linked);
                fs::create_directory_symlink(outside, sandbox.container() / c.linked);
            }
            std::optional<Mount> mount;
            if (c.mounted) {
                mount.emplace(c.mountKind, sandbox.container() / c.mounted, outside / "Documents/ota/active");
                // A row whose mount cannot be made here is reported and skipped, not failed.
                if (!mount->error().empty()) {
                    std::cout << "row skipped: " << mount->error() << "\n";
                    continue;
                }
            }
            // With a link on the way, writing under active would go through it into the outside
            // folder, so the tree is filled only when no link exists.
            if (!c.linked) {
                writeFile(active / "index.bundle", "bundle");
                writeFile(active / "assets/image.png", "png");
            }

            // The item is passed as spelled in the row, so ".." cases reach the removal
            // unresolved.
            const auto removed = removeWith(mode, sandbox.container() / c.item);
            if (c.refusal) {
                ASSERT_FALSE(removed);
                EXPECT_NE(removed.error().message.find(c.refusal), std::string::npos) << removed.error().message;
                // The error quotes the item as it was given, ".." included.
                EXPECT_NE(removed.error().message.find((sandbox.container() / c.item).string()), std::string::npos);
            } else {
                ASSERT_TRUE(removed) << removed.error().message;
                EXPECT_FALSE(fs::exists(fs::symlink_status(active)));
            }
            // Whether the removal went through or was refused, the outside folder is left
            // untouched.
            EXPECT_TRUE(fileHolds(outside / "ota/active/index.bundle", "outside"));
            EXPECT_TRUE(fileHolds(outside / "Documents/ota/active/index.bundle", "outside"));
            // Every mount row is refused, so the file written under active, inside the mount or
            // below it, must still be there.
            if (mount) {
                EXPECT_TRUE(fileHolds(active / "assets/image.png", "png"));
            }
        }
    }
}

// Outside the sandbox, a mount below the item still stops the removal, and the error names the
// mount point.
TEST(FileManagerRemoval, OutsideTheContainerNoMountBelowTheItemIsCrossed)
{
    using Mount = testing_support::ScopedMount;
    for (const auto& mode : kResolutionModes) {
        for (const auto kind : {Mount::Kind::Tmpfs, Mount::Kind::Bind}) {
            SCOPED_TRACE(std::string(mode.name) + (kind == Mount::Kind::Bind ? ", a bind mount" : ", a tmpfs"));
            TempDir dir;
            const auto active = dir.path() / "ota/active";
            fs::create_directories(dir.path() / "source");
            Mount mount(kind, active / "deep/mounted", dir.path() / "source");
            // GTEST_SKIP ends the whole test here, not just this iteration.
            if (!mount.error().empty())
                GTEST_SKIP() << mount.error();
            writeFile(active / "deep/mounted/kept.txt", "kept");

            const auto removed = removeWith(mode, active);
            ASSERT_FALSE(removed);
            EXPECT_NE(removed.error().message.find((active / "deep/mounted").string() + " is on another file system"),
                      std::string::npos)
                << removed.error().message;
            EXPECT_TRUE(fileHolds(active / "deep/mounted/kept.txt", "kept"));
        }
    }
}

// Lowers the soft limit on open descriptors for one test.
class DescriptorLimit {
public:
    // Only the soft limit is lowered; the saved limits, hard limit included, are put back by the
    // destructor.
    explicit DescriptorLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit saved_{};
};

TEST(FileManagerRemoval, ATreeFarDeeperThanTheDescriptorLimitGoesCompletely)
{
    // 1100 levels against a soft limit of 32 descriptors means removal cannot keep one descriptor
    // open per level.
    constexpr int kDepth = 1100;
    for (const auto& mode : kResolutionModes) {
        SCOPED_TRACE(mode.name);
        TempDir dir;
        const auto active = dir.path() / "ota/active";
        testing_support::makeFolderChain(active, kDepth);
        // A three-folder branch under active/d/d gives the tree more than one path to descend.
        testing_support::makeFolderChain(active / "d/d/side", 3);
        writeFile(dir.path() / "ota/keep.txt", "sibling");

        // The limit is set only after the tree is built. RLIMIT_NOFILE applies to the whole
        // process, so the removal thread is bound by it too.
        const DescriptorLimit limit(32);
        const auto removed = removeWith(mode, active);
        ASSERT_TRUE(removed) << removed.error().message;
        EXPECT_FALSE(fs::exists(fs::symlink_status(active)));
        EXPECT_TRUE(fileHolds(dir.path() / "ota/keep.txt", "sibling"));
    }
}
