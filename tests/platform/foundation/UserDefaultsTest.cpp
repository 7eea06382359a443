/*
 * Tests foundation::UserDefaults, a key-to-integer store kept in an SQLite file. The tests check
 * that values survive reopening and a SIGKILL, and that concurrent writers lose nothing. They
 * check how the write-ahead log is emptied, and how open treats damaged, foreign-schema,
 * non-regular, missing or empty files and stray logs or journals, moving them aside under numbered
 * names. The standardUserDefaults tests drive the shared instance through Sandbox settings,
 * checking its file name and its in-memory fallback. Several tests fork so that a child can die
 * without closing its store, and LogCapture checks that each path logs exactly one line or none.
 */
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/UserDefaultsFile.h"

#include "tests/support/StoreFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using foundation::UserDefaults;
using testing_support::counterRow;
using testing_support::foreignLog;
using testing_support::kLongestIdentifier;
using testing_support::kOwnTable;
using testing_support::leaveHotJournal;
using testing_support::LogCapture;
using testing_support::makeDatabase;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Returns the opened store, or records a non-fatal failure with the error message and returns
// null. ADD_FAILURE is used because gtest's fatal ASSERTs only work in functions returning void.
std::unique_ptr<UserDefaults> openOrFail(const std::filesystem::path& file)
{
    auto opened = UserDefaults::open(file);
    if (!opened) {
        ADD_FAILURE() << opened.error().message;
        return nullptr;
    }
    // The result holds the store in a unique_ptr, which is moved out.
    return std::move(*opened);
}

namespace fs = std::filesystem;

// The key most tests write, kept in one place for the tests below.
constexpr char kCounterKey[] = "ota_consecutive_crashes";

// Every file in folder by name, with its contents.
std::map<std::string, std::string> filesIn(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = readFile(entry.path());
    return files;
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
    // Covers both int64 extremes, the empty key, and a key with spaces and non-ASCII bytes, so no
    // step between write and reload may truncate or special-case them.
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
        // This store is destroyed at the end of the inner block, so the reopen below reads only
        // what reached the file.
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
        // objectForKey tells a missing key (nullopt) from a stored zero, while integerForKey gives
        // 0 for both, as the removed and never-written keys show.
        EXPECT_EQ(reopened->objectForKey(c.key), c.value);
        EXPECT_EQ(reopened->integerForKey(c.key), c.value);
    }
    EXPECT_EQ(reopened->integerForKey("overwritten"), 100);
    EXPECT_EQ(reopened->objectForKey("removed"), std::nullopt);
    EXPECT_EQ(reopened->integerForKey("removed"), 0);
    EXPECT_EQ(reopened->objectForKey("never written"), std::nullopt);
    EXPECT_EQ(reopened->integerForKey("never written"), 0);
    // Removing a key that was never there still counts as success.
    EXPECT_TRUE(reopened->removeObjectForKey("never written"));
    // Longer than any row the store loads: refused, never saved under another key.
    EXPECT_FALSE(reopened->setIntegerForKey(1, std::string(1 << 17, 'k')));
    // The refused write must leave other rows as they were, here the stored zero.
    EXPECT_EQ(reopened->integerForKey("zero"), 0);
}

// The child writes, then kills itself with SIGKILL, so no destructor or exit handler runs. The
// parent finding the value shows that setIntegerForKey returns only after the value has reached
// the files a reopen reads.
TEST(UserDefaults, AWriteSurvivesTheProcessBeingKilledRightAfterIt)
{
    TempDir dir;
    const auto file = dir.path() / "store.sqlite";
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto opened = UserDefaults::open(file);
        // Exit code 1 marks a failed open or write and 2 a kill that did not happen. The parent
        // accepts only death by SIGKILL.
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
    // A reader that only reads must leave the log empty, while one that also writes keeps it.
    for (const Case c : {Case{"reads only", false, true}, Case{"also writes", true, false}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir.path() / "store.sqlite";
        const auto log = dir.path() / "store.sqlite-wal";
        // The parent makes the store first, so the child opens an existing one. The temporary from
        // openOrFail is destroyed at the end of this statement.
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
        // The log must hold something, or emptying it could not be observed.
        ASSERT_GT(std::filesystem::file_size(log), 0u);

        auto reader = openOrFail(file);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->objectForKey("ota_consecutive_crashes"), 2);
        if (c.writes) {
            ASSERT_TRUE(reader->setIntegerForKey(3, "written"));
        }
        // Called explicitly; per the cases, it empties the log only when this connection has not
        // written.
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

// Eight threads share one store. Each writes 200 keys of its own plus the shared key, and reads
// its own key back at once. Values are t * 1000 + i with i < 1000, so each is unique: thread 3's
// write 7 stores 3007.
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
    // Closing the store first makes the reopen read from the files rather than from this instance.
    defaults.reset();

    auto reopened = openOrFail(file);
    ASSERT_TRUE(reopened);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kWrites; ++i)
            ASSERT_EQ(reopened->objectForKey("thread" + std::to_string(t) + ".key" + std::to_string(i)), t * 1000 + i);
    }
    // Each thread's last write to shared is 199, so whatever order the threads end in, the final
    // value is kWrites - 1.
    EXPECT_EQ(reopened->integerForKey("shared"), kWrites - 1);
}

TEST(UserDefaults, ADamagedFileIsKeptAsideAndAFreshStoreStarts)
{
    TempDir dir;
    const auto file = dir.path() / "store.sqlite";
    // 4096 copies of one byte, with no SQLite header, beside a stale log.
    const std::string garbage(4096, '\x5A');
    writeFile(file, garbage);
    writeFile(dir.path() / "store.sqlite-wal", "stale log");
    LogCapture log;

    auto defaults = openOrFail(file);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->objectForKey("ota_consecutive_crashes"), std::nullopt);
    ASSERT_TRUE(defaults->setIntegerForKey(1, "ota_consecutive_crashes"));

    // Exactly one log line must name the path, the reason and the name the file was moved to.
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("not a database"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("store.sqlite.damaged-1"), std::string::npos) << lines[0];
    EXPECT_EQ(readFile(dir.path() / "store.sqlite.damaged-1"), garbage);
    // The stale log moves with the damaged file under the new name plus -wal, so it never flows
    // into the fresh store.
    EXPECT_EQ(readFile(dir.path() / "store.sqlite.damaged-1-wal"), "stale log");

    // A second damaged file never replaces the first one kept aside.
    defaults.reset();
    writeFile(file, "garbage again, and this is not a database either: " + garbage);
    // The fresh store's log and index are removed, so only the main file is damaged this time.
    std::filesystem::remove(dir.path() / "store.sqlite-wal");
    std::filesystem::remove(dir.path() / "store.sqlite-shm");
    auto again = openOrFail(file);
    ASSERT_TRUE(again);
    EXPECT_EQ(readFile(dir.path() / "store.sqlite.damaged-1"), garbage);
    // The number counts up: with damaged-1 present, the next goes to damaged-2.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "store.sqlite.damaged-2"));
    EXPECT_EQ(again->objectForKey("ota_consecutive_crashes"), std::nullopt);
    ASSERT_TRUE(again->setIntegerForKey(4, "ota_consecutive_crashes"));
    again.reset();
    EXPECT_EQ(openOrFail(file)->integerForKey("ota_consecutive_crashes"), 4);
}

// Each case puts something other than a regular file at the store's path. open must refuse with a
// message naming why, log nothing, leave the thing's type as it was, move nothing aside and create
// no link target.
TEST(UserDefaults, WhatIsNotARegularFileIsNeitherOpenedNorMoved)
{
    struct Case {
        const char* name;
        void (*place)(const std::filesystem::path& file);
        const char* reason;
    };
    // The self-link's reason matches the system's text for too many levels of symbolic links.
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
        // symlink_status reports the link itself rather than what it points to, so a link's type
        // is recorded as a link.
        const auto type = std::filesystem::symlink_status(file).type();
        LogCapture log;

        auto opened = UserDefaults::open(file);
        ASSERT_FALSE(opened);
        EXPECT_NE(opened.error().message.find(c.reason), std::string::npos) << opened.error().message;
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), type);
        // symlink_status again, so that even a dangling link moved to damaged-1 would count as
        // existing.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path() / "store.sqlite.damaged-1")));
        // For the link to nothing, open must not create the file the link points at.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.sqlite"));
    }
}

// A missing store reads as empty, and removing from it succeeds without making any file. Only the
// first write makes one.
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
    // std::string(..., 16) keeps the magic string's trailing NUL. Bytes 18 and 19 of an SQLite
    // header are the write and read format versions.
    EXPECT_EQ(header.substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(header[18], 2);
    EXPECT_EQ(header[19], 2);
    // A draft made while creating the store would carry .new- in its name, and none may remain.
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

// Both stores are opened while the file is still missing, so either may create it. The second must
// add to the first's file rather than replace it.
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

// A zero-byte file counts as a store not yet made: nothing is logged and nothing is set aside.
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

// The parent path component is a regular file, so no store can be made there. The error must name
// the path.
TEST(UserDefaults, OpeningWhereNoFileCanBeMadeIsAnError)
{
    TempDir dir;
    writeFile(dir.path() / "not-a-folder", "x");
    auto opened = UserDefaults::open(dir.path() / "not-a-folder" / "store.sqlite");
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().message.find("not-a-folder/store.sqlite"), std::string::npos) << opened.error().message;
}

// The standard store's file is Library/Preferences/<identifier>.sqlite inside the sandbox
// container, and the same instance comes back while the sandbox stays.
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

// With no bundle identifier to name the file, the store is called defaults.sqlite.
TEST(StandardUserDefaults, IsNamedDefaultsWithoutABundleIdentifier)
{
    TempDir dir;
    foundation::Sandbox::set({dir.path() / "container", dir.path() / "no-bundle"});
    EXPECT_EQ(UserDefaults::standardUserDefaults().file(), dir.path() / "container/Library/Preferences/defaults.sqlite");
    // Clears the process-wide sandbox so later tests do not inherit this folder.
    foundation::Sandbox::set({});
}

// Eight threads ask for the standard store at once, and all must receive the same address.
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

// A regular file sits where the Preferences folder should be, so no store file can be made. The
// standard store then keeps values in memory, reports an empty file() path and logs one line
// naming the folder and "in memory".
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

// With no container set, the standard store lives in memory and logs exactly one line.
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

// A log or journal at the store's name that belongs to no store (another database's, or one a
// damaged store left behind) is kept aside before a new store takes the name, and never flows in.
TEST(UserDefaults, ALogOrJournalWithoutItsStoreNeverFlowsIntoTheNewOne)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> place;
        const char* keptAs;  // where the store's own file and the strays go
        std::vector<const char*> strays;
    };
    const std::string garbage(4096, '\x5A');
    // A stray beside a missing or empty store goes to .stray-1, while one beside a damaged store
    // travels with it to .damaged-1.
    const Case cases[] = {
        {"another database's log beside a missing store",
         [](const fs::path& file) { writeFile(file.string() + "-wal", foreignLog(7)); }, "store.sqlite.stray-1", {"-wal"}},
        {"a hot journal beside a missing store",
         [](const fs::path& file) {
             // Leaves a hot journal beside the file, then removes the file so that only the
             // journal remains.
             leaveHotJournal(file, 3, 1);
             fs::remove(file);
         },
         "store.sqlite.stray-1", {"-journal"}},
        {"a hot journal beside a damaged store",
         [&garbage](const fs::path& file) {
             leaveHotJournal(file, 3, 1);
             writeFile(file, garbage);
         },
         "store.sqlite.damaged-1", {"-journal"}},
        {"a log and an index beside an empty file",
         [](const fs::path& file) {
             writeFile(file, "");
             writeFile(file.string() + "-wal", foreignLog(7));
             writeFile(file.string() + "-shm", std::string(32768, '\x01'));
         },
         "store.sqlite.stray-1", {"-wal", "-shm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir.path() / "store.sqlite";
        c.place(file);
        // Each stray's contents are read before open, to compare with what is kept aside
        // afterwards.
        std::map<std::string, std::string> strays;
        for (const char* suffix : c.strays)
            strays[suffix] = readFile(file.string() + suffix);
        LogCapture log;
        {
            auto defaults = openOrFail(file);
            ASSERT_TRUE(defaults);
            EXPECT_EQ(defaults->objectForKey(kCounterKey), std::nullopt);
            ASSERT_TRUE(defaults->setIntegerForKey(1, kCounterKey));
        }
        // Both reopens run before the log is read, so the one-line check below also shows that
        // reopening sets nothing further aside.
        for (int reopen = 0; reopen < 2; ++reopen)
            EXPECT_EQ(openOrFail(file)->objectForKey(kCounterKey), 1);
        for (const auto& [suffix, contents] : strays)
            EXPECT_EQ(readFile(dir.path() / (c.keptAs + suffix)), contents) << suffix;
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.keptAs), std::string::npos) << lines[0];
    }
}

// Only the schema this store makes is used: any other is damage, kept aside for inspection while a
// fresh store keeps counting. Nothing in the file runs or hangs the read.
TEST(UserDefaults, AStoreOfAnySchemaButItsOwnIsSetAsideAndAFreshOneMade)
{
    struct Case {
        const char* name;
        std::string sql;
        const char* reason;
    };
    // Uses the store's own schema but inserts 20000 rows with 64-character keys ("key " plus 60
    // digits), so only its size can set it aside.
    std::string manyRows = std::string(kOwnTable) + "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                                    "INSERT INTO defaults SELECT printf('key %060d', i), i FROM n;";
    const Case cases[] = {
        {"a value column of type TEXT",
         "CREATE TABLE defaults (key TEXT PRIMARY KEY, value TEXT);" + counterRow(2), "schema"},
        {"other columns", "CREATE TABLE defaults (key TEXT PRIMARY KEY, value INTEGER, since INTEGER NOT NULL);", "schema"},
        {"no primary key", "CREATE TABLE defaults (key TEXT, value INTEGER);" + counterRow(2), "schema"},
        {"no row ids", "CREATE TABLE defaults (key TEXT PRIMARY KEY, value INTEGER) WITHOUT ROWID;", "schema"},
        {"a view", "CREATE VIEW defaults AS SELECT 'ota_consecutive_crashes' AS key, 2 AS value;", "schema"},
        {"a view over an endless recursive query",
         "CREATE VIEW defaults AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
         "SELECT 'k' || i AS key, i AS value FROM n;",
         "schema"},
        {"a trigger that drops every update",
         std::string(kOwnTable) + counterRow(2) +
             "CREATE TRIGGER keep BEFORE UPDATE ON defaults BEGIN SELECT RAISE(IGNORE); END;",
         "schema"},
        {"another table", std::string(kOwnTable) + counterRow(2) + "CREATE TABLE notes (text TEXT);", "schema"},
        {"another index", std::string(kOwnTable) + counterRow(2) + "CREATE INDEX byValue ON defaults (value);", "schema"},
        {"far larger than the store grows", manyRows, "larger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir.path() / "store.sqlite";
        makeDatabase(file, c.sql);
        const std::string original = readFile(file);
        LogCapture log;

        auto defaults = openOrFail(file);
        ASSERT_TRUE(defaults);
        EXPECT_EQ(defaults->objectForKey(kCounterKey), std::nullopt);
        // The endless view would yield k1 if it were read, so nullopt here shows that nothing in
        // the old file was queried.
        EXPECT_EQ(defaults->objectForKey("k1"), std::nullopt);
        ASSERT_TRUE(defaults->setIntegerForKey(1, kCounterKey));
        // The second write updates an existing row, which the trigger case would have silently
        // dropped.
        ASSERT_TRUE(defaults->setIntegerForKey(2, kCounterKey));
        defaults.reset();

        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("store.sqlite.damaged-1"), std::string::npos) << lines[0];
        // The damaged copy must match the file byte for byte. The reopen must use the fresh store
        // without a second log line.
        EXPECT_EQ(readFile(dir.path() / "store.sqlite.damaged-1"), original);
        EXPECT_EQ(openOrFail(file)->objectForKey(kCounterKey), 2);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

// Stores of the schema made here, whoever made them, are used as they stand, also one whose table
// was never made (its first write was cut off).
TEST(UserDefaults, AStoreOfItsOwnSchemaIsUsedWhoeverMadeIt)
{
    struct Case {
        const char* name;
        std::string sql;
        std::optional<std::int64_t> counter;
    };
    const Case cases[] = {
        {"rollback journal", std::string("PRAGMA journal_mode=DELETE;") + kOwnTable + counterRow(2), 2},
        {"write-ahead log", std::string("PRAGMA journal_mode=WAL;") + kOwnTable + counterRow(2), 2},
        {"no table yet", "CREATE TABLE made (a); DROP TABLE made;", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir.path() / "store.sqlite";
        makeDatabase(file, c.sql);
        LogCapture log;
        auto defaults = openOrFail(file);
        ASSERT_TRUE(defaults);
        EXPECT_EQ(defaults->objectForKey(kCounterKey), c.counter);
        ASSERT_TRUE(defaults->setIntegerForKey(3, kCounterKey));
        defaults.reset();
        EXPECT_EQ(openOrFail(file)->objectForKey(kCounterKey), 3);
        // The message reads lines()[0] only when the expectation fails, that is, when a line
        // exists.
        EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
    }
}

// Undoes detail::setUnnamedFilesAllowed(false) at the end of a test.
struct DraftsOnly {
    // Passing true forbids unnamed files, so the store must fall back to a named draft; the
    // destructor always allows them again.
    explicit DraftsOnly(bool on) { foundation::defaults_file::detail::setUnnamedFilesAllowed(!on); }
    ~DraftsOnly() { foundation::defaults_file::detail::setUnnamedFilesAllowed(true); }
};

// The first write makes the store whole, for the longest identifier that may name a store (one
// byte more and a store set aside with its journal would not fit), also where no unnamed file can
// be made and a named draft stands in (one a killed process left is cleared).
TEST(UserDefaults, TheFirstWriteWorksForTheLongestNameAndLeavesOnlyTheStore)
{
    // A process that has ended: its draft is stale.
    const pid_t ended = ::fork();
    ASSERT_NE(ended, -1);
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    char staleDraft[64];
    // Names a draft after a process that has already been reaped, in the form .userdefaults- plus
    // the pid as 8 hex digits plus an 8-digit field, so the draft belongs to no live process.
    std::snprintf(staleDraft, sizeof staleDraft, ".userdefaults-%08x-00000001.draft", static_cast<unsigned>(ended));

    for (const bool draftsOnly : {false, true}) {
        SCOPED_TRACE(draftsOnly ? "named draft" : "unnamed file");
        DraftsOnly mode(draftsOnly);
        TempDir dir;
        const std::string identifier(kLongestIdentifier, 'n');
        const auto name = UserDefaults::fileNameForBundleIdentifier(identifier).value_or("");
        // The name plus the longest suffix added beside it must come to exactly 255 bytes, the
        // usual limit for one file name.
        ASSERT_EQ(name.size() + foundation::defaults_file::kLongestNameBeside.size(), 255u);
        const auto file = dir.path() / name;
        if (draftsOnly)
            writeFile(dir.path() / staleDraft, "left by a killed process");

        auto defaults = openOrFail(file);
        ASSERT_TRUE(defaults);
        ASSERT_TRUE(defaults->setIntegerForKey(5, kCounterKey));
        const auto files = filesIn(dir.path());
        // Only the store may remain: the stale draft is cleared and this write leaves no draft. On
        // failure, the last name in sorted order is shown.
        ASSERT_EQ(files.size(), 1u) << files.rbegin()->first;
        EXPECT_EQ(files.begin()->first, name);
        ASSERT_TRUE(defaults->setIntegerForKey(6, kCounterKey));
        defaults.reset();
        EXPECT_EQ(openOrFail(file)->objectForKey(kCounterKey), 6);
    }
    // An identifier one byte longer gets no file name at all.
    EXPECT_FALSE(UserDefaults::fileNameForBundleIdentifier(std::string(kLongestIdentifier + 1, 'n')));
}

// Past the file-size limit the first write fails as a write: reported, the value kept for this
// run, and nothing left in the folder. (The process ignores SIGXFSZ, as the app does.)
TEST(UserDefaults, AFirstWriteOverTheFileSizeLimitFailsAndLeavesNothing)
{
    for (const bool draftsOnly : {false, true}) {
        SCOPED_TRACE(draftsOnly ? "named draft" : "unnamed file");
        TempDir dir;
        const auto file = dir.path() / "store.sqlite";
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // With SIGXFSZ ignored, going over the limit fails the write with EFBIG ("File too
            // large") instead of killing the child.
            std::signal(SIGXFSZ, SIG_IGN);
            // The zero limit is set after open, which makes no file for a missing store, so the
            // first write is the first to need bytes.
            const rlimit none{0, 0};
            foundation::defaults_file::detail::setUnnamedFilesAllowed(!draftsOnly);
            auto opened = UserDefaults::open(file);
            if (::setrlimit(RLIMIT_FSIZE, &none) != 0 || !opened)
                ::_exit(2);
            auto written = (*opened)->setIntegerForKey(1, kCounterKey);
            const bool failedAsAWrite = !written && written.error().message.find("File too large") != std::string::npos;
            ::_exit(failedAsAWrite && (*opened)->integerForKey(kCounterKey) == 1 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        // No store, draft or journal may be left behind.
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
}

namespace {

// Counts the sleeps of every SQLite connection opened while it lives (SQLite's busy handler sleeps
// while it waits for another connection).
class SleepCount {
public:
    // Copies the default VFS, renames the copy and replaces its xSleep with one that counts, then
    // registers the copy as the default. Connections opened after this use the copy.
    SleepCount()
    {
        system_ = sqlite3_vfs_find(nullptr);
        sleeps_ = 0;
        counting_ = *system_;
        counting_.zName = "sleep-counting";
        // A captureless lambda converts to the plain function pointer xSleep needs, so the count
        // and the real VFS must sit in static members it can reach.
        counting_.xSleep = [](sqlite3_vfs*, int microseconds) {
            ++sleeps_;
            return system_->xSleep(system_, microseconds);
        };
        sqlite3_vfs_register(&counting_, 1);
    }
    // Unregisters the copy and makes the original VFS the default again.
    ~SleepCount()
    {
        sqlite3_vfs_unregister(&counting_);
        sqlite3_vfs_register(system_, 1);
    }
    SleepCount(const SleepCount&) = delete;
    SleepCount& operator=(const SleepCount&) = delete;
    int sleeps() const { return sleeps_; }

private:
    // Static because the sleep lambda cannot capture; all instances share them.
    static inline sqlite3_vfs* system_ = nullptr;
    static inline int sleeps_ = 0;
    sqlite3_vfs counting_{};
};

} // namespace

// A long log is emptied after a write, but never by waiting for a reader in another connection:
// the write returns at once, and a later one empties the log once the reader is gone.
TEST(UserDefaults, EmptyingTheLogNeverWaitsForAReader)
{
    TempDir dir;
    const auto file = dir.path() / "store.sqlite";
    const auto log = file.string() + "-wal";
    ASSERT_TRUE(openOrFail(file)->setIntegerForKey(0, kCounterKey));
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &reader), SQLITE_OK);
    // With automatic checkpoints off, the raw connection's 60 updates all stay in the log. The
    // read transaction left open below then keeps the log from being reset.
    testing_support::execSql(reader, "PRAGMA wal_autocheckpoint=0");
    for (int i = 0; i < 60; ++i)
        testing_support::execSql(reader, "UPDATE defaults SET value = " + std::to_string(i));
    testing_support::execSql(reader, "BEGIN; SELECT value FROM defaults");

    // The reader was opened before counting began, so only connections opened after this point are
    // counted.
    SleepCount count;
    auto defaults = openOrFail(file);
    ASSERT_TRUE(defaults);
    ASSERT_TRUE(defaults->setIntegerForKey(1, kCounterKey));
    ASSERT_TRUE(defaults->setIntegerForKey(2, kCounterKey));
    // No busy-handler sleep means the store never waited for the reader.
    EXPECT_EQ(count.sleeps(), 0);
    // The reader still held the log, so it could not be emptied yet.
    EXPECT_GT(fs::file_size(log), 0u);

    testing_support::execSql(reader, "COMMIT");
    sqlite3_close(reader);
    // With the reader gone, the next write empties the log to 0 bytes, again without sleeping.
    ASSERT_TRUE(defaults->setIntegerForKey(3, kCounterKey));
    EXPECT_EQ(fs::file_size(log), 0u);
    EXPECT_EQ(count.sleeps(), 0);
}
