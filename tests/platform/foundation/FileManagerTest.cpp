#include "platform/foundation/FileManager.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using foundation::FileManager;
using foundation::SearchPathDirectory;
using foundation::SearchPathDomainMask;
using foundation::URL;
using testing_support::SandboxScope;
using testing_support::TempDir;
using testing_support::writeFile;
namespace fs = std::filesystem;

TEST(FileManager, DocumentsFolderComesFromTheSandbox)
{
    auto& manager = FileManager::defaultManager();
    {
        SandboxScope sandbox;
        const auto urls = manager.URLsForDirectoryInDomains(SearchPathDirectory::Document, SearchPathDomainMask::User);
        ASSERT_EQ(urls.size(), 1u);
        EXPECT_EQ(urls[0].path(), sandbox.documents());
        EXPECT_TRUE(fs::is_directory(sandbox.documents()));
        EXPECT_TRUE(fs::is_directory(sandbox.container() / "Library/Preferences"));
    }
    EXPECT_TRUE(manager.URLsForDirectoryInDomains(SearchPathDirectory::Document, SearchPathDomainMask::User).empty());
}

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
    EXPECT_NE(missing.error().message.find((dir.path() / "missing").string()), std::string::npos);
    EXPECT_NE(missing.error().message.find("No such file"), std::string::npos);
}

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
    EXPECT_FALSE(fs::exists(fs::symlink_status(active)));
    EXPECT_TRUE(fs::exists(dir.path() / "ota/keep.txt"));
}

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
    for (const auto& url : {URL::fileURLWithPath(link), URL::fileURLWithPath(link.string() + "/")}) {
        SCOPED_TRACE(url.absoluteString());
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

    auto notAFile = manager.removeItemAtURL(URL::URLWithString("https://example.com/ota").value());
    ASSERT_FALSE(notAFile);
    EXPECT_NE(notAFile.error().message.find("https://example.com/ota"), std::string::npos);

    EXPECT_FALSE(manager.removeItemAtURL(URL::fileURLWithPath("/")));
    EXPECT_FALSE(manager.removeItemAtURL(URL::fileURLWithPath(dir.path() / "..")));
    EXPECT_TRUE(fs::exists(dir.path()));
}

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

    const std::string refused[] = {"group.missing", "group.file", "", ".", "..", "../AppGroups/group.com.example.shared",
                                   "a/b", std::string("group.com.example.shared\0x", 26)};
    for (const auto& id : refused) {
        SCOPED_TRACE(id);
        EXPECT_EQ(manager.containerURLForSecurityApplicationGroupIdentifier(id), std::nullopt);
    }
}
