#include "platform/foundation/UserDefaults.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <limits>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using foundation::UserDefaults;
using testing_support::LogCapture;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

std::unique_ptr<UserDefaults> openOrFail(const std::filesystem::path& file)
{
    auto opened = UserDefaults::open(file);
    if (!opened) {
        ADD_FAILURE() << opened.error().message;
        return nullptr;
    }
    return std::move(*opened);
}

} // namespace

TEST(UserDefaults, KeepsValuesAcrossReopen)
{
    TempDir dir;
    const auto file = dir.path() / "store.sqlite";
    struct Case {
        const char* key;
        std::int64_t value;
    };
    const Case cases[] = {
        {"zero", 0},
        {"positive", 3},
        {"negative", -7},
        {"largest", std::numeric_limits<std::int64_t>::max()},
        {"smallest", std::numeric_limits<std::int64_t>::min()},
        {"", 11},
        {"key with spaces and \xC3\xBC", 12},
    };
    {
        auto defaults = openOrFail(file);
        ASSERT_TRUE(defaults);
        for (const auto& c : cases)
            ASSERT_TRUE(defaults->setIntegerForKey(c.value, c.key));
        ASSERT_TRUE(defaults->setIntegerForKey(99, "overwritten"));
        ASSERT_TRUE(defaults->setIntegerForKey(100, "overwritten"));
        ASSERT_TRUE(defaults->setIntegerForKey(5, "removed"));
        ASSERT_TRUE(defaults->removeObjectForKey("removed"));
    }
    auto reopened = openOrFail(file);
    ASSERT_TRUE(reopened);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(reopened->objectForKey(c.key), c.value);
        EXPECT_EQ(reopened->integerForKey(c.key), c.value);
    }
    EXPECT_EQ(reopened->integerForKey("overwritten"), 100);
    EXPECT_EQ(reopened->objectForKey("removed"), std::nullopt);
    EXPECT_EQ(reopened->integerForKey("removed"), 0);
    EXPECT_EQ(reopened->objectForKey("never written"), std::nullopt);
    EXPECT_EQ(reopened->integerForKey("never written"), 0);
    EXPECT_TRUE(reopened->removeObjectForKey("never written"));
}

TEST(UserDefaults, AWriteSurvivesTheProcessBeingKilledRightAfterIt)
{
    TempDir dir;
    const auto file = dir.path() / "store.sqlite";
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto opened = UserDefaults::open(file);
        if (!opened || !(*opened)->setIntegerForKey(2, "ota_consecutive_crashes"))
            ::_exit(1);
        ::raise(SIGKILL);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    auto reopened = openOrFail(file);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->objectForKey("ota_consecutive_crashes"), 2);
}

// A process that does not close its store (the standard one never does) leaves its changes in the
// write-ahead log. The next process that only reads moves them into the database and empties the
// log; one that writes keeps its log, so that a launch that writes pays no checkpoint.
TEST(UserDefaults, AReaderEmptiesTheLogAnEarlierWriterLeft)
{
    struct Case {
        const char* name;
        bool writes;
        bool logEmptied;
    };
    for (const Case c : {Case{"reads only", false, true}, Case{"also writes", true, false}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir.path() / "store.sqlite";
        const auto log = dir.path() / "store.sqlite-wal";
        ASSERT_TRUE(openOrFail(file)->setIntegerForKey(1, "made"));
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            auto opened = UserDefaults::open(file);
            ::_exit(opened && (*opened)->setIntegerForKey(2, "ota_consecutive_crashes") ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        ASSERT_GT(std::filesystem::file_size(log), 0u);

        auto reader = openOrFail(file);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->objectForKey("ota_consecutive_crashes"), 2);
        if (c.writes) {
            ASSERT_TRUE(reader->setIntegerForKey(3, "written"));
        }
        reader->emptyInheritedLog();
        EXPECT_EQ(std::filesystem::file_size(log) == 0, c.logEmptied);

        // What the log held is in the database: a second connection, which has only the database
        // and the emptied log to read, finds it.
        auto second = openOrFail(file);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->objectForKey("made"), 1);
        EXPECT_EQ(second->objectForKey("ota_consecutive_crashes"), 2);
        EXPECT_EQ(second->objectForKey("written"), c.writes ? std::optional<std::int64_t>(3) : std::nullopt);
    }
}

TEST(UserDefaults, WritersOnSeveralThreadsLoseNothing)
{
    TempDir dir;
    const auto file = dir.path() / "store.sqlite";
    auto defaults = openOrFail(file);
    ASSERT_TRUE(defaults);
    constexpr int kThreads = 8;
    constexpr int kWrites = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < kWrites; ++i) {
                const std::string key = "thread" + std::to_string(t) + ".key" + std::to_string(i);
                EXPECT_TRUE(defaults->setIntegerForKey(t * 1000 + i, key));
                EXPECT_TRUE(defaults->setIntegerForKey(i, "shared"));
                EXPECT_EQ(defaults->integerForKey(key), t * 1000 + i);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    defaults.reset();

    auto reopened = openOrFail(file);
    ASSERT_TRUE(reopened);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kWrites; ++i)
            ASSERT_EQ(reopened->objectForKey("thread" + std::to_string(t) + ".key" + std::to_string(i)), t * 1000 + i);
    }
    EXPECT_EQ(reopened->integerForKey("shared"), kWrites - 1);
}

TEST(UserDefaults, ADamagedFileIsKeptAsideAndAFreshStoreStarts)
{
    TempDir dir;
    const auto file = dir.path() / "store.sqlite";
    const std::string garbage(4096, '\x5A');
    writeFile(file, garbage);
    writeFile(dir.path() / "store.sqlite-wal", "stale log");
    LogCapture log;

    auto defaults = openOrFail(file);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->objectForKey("ota_consecutive_crashes"), std::nullopt);
    ASSERT_TRUE(defaults->setIntegerForKey(1, "ota_consecutive_crashes"));

    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("not a database"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("store.sqlite.damaged-1"), std::string::npos) << lines[0];
    EXPECT_EQ(readFile(dir.path() / "store.sqlite.damaged-1"), garbage);
    EXPECT_EQ(readFile(dir.path() / "store.sqlite.damaged-1-wal"), "stale log");

    // A second damaged file never replaces the first one kept aside.
    defaults.reset();
    writeFile(file, "garbage again, and this is not a database either: " + garbage);
    std::filesystem::remove(dir.path() / "store.sqlite-wal");
    std::filesystem::remove(dir.path() / "store.sqlite-shm");
    auto again = openOrFail(file);
    ASSERT_TRUE(again);
    EXPECT_EQ(readFile(dir.path() / "store.sqlite.damaged-1"), garbage);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "store.sqlite.damaged-2"));
    EXPECT_EQ(again->objectForKey("ota_consecutive_crashes"), std::nullopt);
    ASSERT_TRUE(again->setIntegerForKey(4, "ota_consecutive_crashes"));
    again.reset();
    EXPECT_EQ(openOrFail(file)->integerForKey("ota_consecutive_crashes"), 4);
}

TEST(UserDefaults, WhatIsNotARegularFileIsNeitherOpenedNorMoved)
{
    struct Case {
        const char* name;
        void (*place)(const std::filesystem::path& file);
        const char* reason;
    };
    const Case cases[] = {
        {"a folder", [](const auto& file) { writeFile(file / "inside.txt", "kept"); }, "directory"},
        {"a FIFO, which would block a plain open", [](const auto& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); },
         "a FIFO"},
        {"a link to itself", [](const auto& file) { std::filesystem::create_symlink(file.filename(), file); }, "symbolic links"},
        {"a link to nothing", [](const auto& file) { std::filesystem::create_symlink("missing.sqlite", file); },
         "a link to nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir.path() / "store.sqlite";
        c.place(file);
        const auto type = std::filesystem::symlink_status(file).type();
        LogCapture log;

        auto opened = UserDefaults::open(file);
        ASSERT_FALSE(opened);
        EXPECT_NE(opened.error().message.find(c.reason), std::string::npos) << opened.error().message;
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), type);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path() / "store.sqlite.damaged-1")));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.sqlite"));
    }
}

TEST(UserDefaults, AMissingStoreReadsAsEmptyAndIsMadeWholeByTheFirstWrite)
{
    TempDir dir;
    const auto file = dir.path() / "store.sqlite";
    auto defaults = openOrFail(file);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->objectForKey("k"), std::nullopt);
    EXPECT_TRUE(defaults->removeObjectForKey("k"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    ASSERT_TRUE(defaults->setIntegerForKey(7, "k"));
    // A WAL store from the start (format versions 2 and 2), with no draft left beside it.
    const std::string header = readFile(file).substr(0, 20);
    EXPECT_EQ(header.substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(header[18], 2);
    EXPECT_EQ(header[19], 2);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".new-"), std::string::npos) << entry.path();
    ASSERT_TRUE(defaults->setIntegerForKey(8, "other"));

    // Another opener of the same missing store keeps the first one's file and adds to it.
    defaults.reset();
    auto reopened = openOrFail(file);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->objectForKey("k"), 7);
    EXPECT_EQ(reopened->objectForKey("other"), 8);
}

TEST(UserDefaults, TwoStoresMadeAtOnceOnOneMissingFileBothWrite)
{
    TempDir dir;
    const auto file = dir.path() / "store.sqlite";
    auto first = openOrFail(file);
    auto second = openOrFail(file);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->setIntegerForKey(1, "first"));
    ASSERT_TRUE(second->setIntegerForKey(2, "second"));
    first.reset();
    second.reset();
    auto reopened = openOrFail(file);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->objectForKey("first"), 1);
    EXPECT_EQ(reopened->objectForKey("second"), 2);
}

TEST(UserDefaults, AnEmptyFileIsAnEmptyStore)
{
    TempDir dir;
    const auto file = dir.path() / "store.sqlite";
    writeFile(file, "");
    LogCapture log;

    auto defaults = openOrFail(file);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->objectForKey("k"), std::nullopt);
    ASSERT_TRUE(defaults->setIntegerForKey(3, "k"));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "store.sqlite.damaged-1"));
}

TEST(UserDefaults, OpeningWhereNoFileCanBeMadeIsAnError)
{
    TempDir dir;
    writeFile(dir.path() / "not-a-folder", "x");
    auto opened = UserDefaults::open(dir.path() / "not-a-folder" / "store.sqlite");
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().message.find("not-a-folder/store.sqlite"), std::string::npos) << opened.error().message;
}

TEST(StandardUserDefaults, LivesInTheContainerUnderTheBundleIdentifier)
{
    testing_support::SandboxScope sandbox("com.example.first");
    auto& defaults = UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.file(), sandbox.container() / "Library/Preferences/com.example.first.sqlite");
    ASSERT_TRUE(defaults.setIntegerForKey(2, "ota_consecutive_crashes"));
    EXPECT_EQ(&UserDefaults::standardUserDefaults(), &defaults);

    // A new sandbox gives a new store; the values stay with the old one's file.
    testing_support::SandboxScope other("com.example.second");
    auto& fresh = UserDefaults::standardUserDefaults();
    EXPECT_EQ(fresh.file(), other.container() / "Library/Preferences/com.example.second.sqlite");
    EXPECT_EQ(fresh.objectForKey("ota_consecutive_crashes"), std::nullopt);
    EXPECT_EQ(openOrFail(sandbox.container() / "Library/Preferences/com.example.first.sqlite")
                  ->integerForKey("ota_consecutive_crashes"),
              2);
}

TEST(StandardUserDefaults, IsNamedDefaultsWithoutABundleIdentifier)
{
    TempDir dir;
    foundation::Sandbox::set({dir.path() / "container", dir.path() / "no-bundle"});
    EXPECT_EQ(UserDefaults::standardUserDefaults().file(), dir.path() / "container/Library/Preferences/defaults.sqlite");
    foundation::Sandbox::set({});
}

TEST(StandardUserDefaults, IsBuiltOnceWhenManyThreadsAskAtOnce)
{
    testing_support::SandboxScope sandbox;
    std::vector<const UserDefaults*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &UserDefaults::standardUserDefaults(); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(std::set<const UserDefaults*>(seen.begin(), seen.end()).size(), 1u);
}

TEST(StandardUserDefaults, FallsBackToMemoryWhenNoFileCanBeMade)
{
    testing_support::SandboxScope sandbox;
    const auto preferences = sandbox.container() / "Library/Preferences";
    std::filesystem::remove_all(preferences);
    writeFile(preferences, "a file where the folder should be");
    LogCapture log;

    auto& defaults = UserDefaults::standardUserDefaults();
    EXPECT_TRUE(defaults.file().empty());
    ASSERT_TRUE(defaults.setIntegerForKey(1, "ota_consecutive_crashes"));
    EXPECT_EQ(defaults.integerForKey("ota_consecutive_crashes"), 1);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(preferences.string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("in memory"), std::string::npos) << lines[0];
}

TEST(StandardUserDefaults, KeepsValuesInMemoryWithoutAContainer)
{
    foundation::Sandbox::set({});
    LogCapture log;
    auto& defaults = UserDefaults::standardUserDefaults();
    EXPECT_TRUE(defaults.file().empty());
    ASSERT_TRUE(defaults.setIntegerForKey(5, "k"));
    EXPECT_EQ(defaults.integerForKey("k"), 5);
    EXPECT_EQ(log.lines().size(), 1u);
    foundation::Sandbox::set({});
}
