// The settings store on the real program when what lies at its path is hostile: something that is
// not a regular file, an identifier that would put the store elsewhere, and a store the app may
// read but not write. None of these may hang the launch or change a byte that is not the app's.

#include "OrdinaryUser.h"
#include "ShellRun.h"
#include "StoreFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;
using testing_support::AsOrdinaryUser;
using testing_support::Container;
using testing_support::countOccurrences;
using testing_support::fileURL;
using testing_support::kCounterKey;
using testing_support::kLongestIdentifier;
using testing_support::kRunTimeout;
using testing_support::nextBundleEvent;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;
namespace fs = std::filesystem;

const std::string kFailedCounterWrite = std::string("cannot save \"") + kCounterKey + "\"";

// Everything under root, as kind and contents, links unfollowed: what a run must leave as it was.
std::map<std::string, std::string> snapshot(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto status = entry.symlink_status();
        std::string& seen = files[entry.path().string()];
        if (fs::is_symlink(status))
            seen = "link to " + fs::read_symlink(entry.path()).string();
        else if (fs::is_regular_file(status))
            seen = "file of " + std::to_string(fs::file_size(entry.path())) + " bytes, hash " +
                   std::to_string(std::hash<std::string>{}(readFile(entry.path())));
        else
            seen = "kind " + std::to_string(static_cast<int>(status.type()));
    }
    return files;
}

// A SQLite file in rollback-journal or WAL mode with the counter at value, closed cleanly (no
// -wal or -shm left beside it).
void writeStore(const fs::path& file, std::int64_t value, bool wal)
{
    fs::create_directories(file.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const std::string sql = std::string(wal ? "PRAGMA journal_mode=WAL;" : "PRAGMA journal_mode=DELETE;") +
                            "CREATE TABLE defaults (key TEXT PRIMARY KEY, value INTEGER);"
                            "INSERT INTO defaults VALUES ('" + kCounterKey + "', " + std::to_string(value) + ");";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(StoreFault, WhatIsNotARegularFileIsNeverOpenedNorMoved)
{
    enum class End { RunFor, Quit, Terminate };
    struct Case {
        const char* name;
        std::function<void(const Container&, const fs::path& outside)> place;
        End end = End::RunFor;
        bool asOrdinaryUser = false;
    };
    auto fifo = [](const Container& container, const fs::path&) {
        ASSERT_EQ(::mkfifo(container.store().c_str(), 0644), 0);
    };
    const Case cases[] = {
        {"a FIFO, ended by --run-for", fifo, End::RunFor},
        {"a FIFO, ended by quit", fifo, End::Quit},
        {"a FIFO, ended by SIGTERM", fifo, End::Terminate},
        {"a folder", [](const Container& container, const fs::path&) { writeFile(container.store() / "inside", "kept"); }},
        {"a link that loops on itself",
         [](const Container& container, const fs::path&) { fs::create_symlink(container.store().filename(), container.store()); }},
        {"a link to a missing file outside",
         [](const Container& container, const fs::path& outside) { fs::create_symlink(outside / "missing.sqlite", container.store()); }},
        {"a file the app may not read",
         [](const Container& container, const fs::path&) {
             writeFile(container.store(), "private\n");
             fs::permissions(container.store(), fs::perms::none);
         },
         End::RunFor, true},
    };
    AsOrdinaryUser user;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asOrdinaryUser && !user.available()) {
            std::printf("[  SKIPPED ] %s: running as root without setpriv\n", c.name);
            continue;
        }
        Container container;
        TempDir outside;
        container.placeDownloadedBundle();
        fs::create_directories(container.preferences());
        c.place(container, outside.path());
        if (c.asOrdinaryUser) {
            user.handOver(container.path());
            if (user.asRoot()) {
                ASSERT_EQ(::lchown(container.store().c_str(), 0, 0), 0);
            }
        }
        const auto before = snapshot(container.preferences());

        const std::vector<std::string> more = {"--run-for", c.end == End::RunFor ? "0" : "600"};
        auto app = c.asOrdinaryUser ? user.launch(container, more) : container.launch(more);
        const auto event = nextBundleEvent(*app);
        ASSERT_TRUE(event.is_object()) << app->standardError();
        // Kept in memory, the counter reads 0: the download is chosen.
        EXPECT_EQ(event["url"], fileURL(container.downloadedBundle()));
        if (c.end == End::Quit)
            app->write("quit\n");
        else if (c.end == End::Terminate)
            app->kill(SIGTERM);
        EXPECT_EQ(app->wait(kRunTimeout), 0) << app->standardError();

        const std::string& log = app->standardError();
        EXPECT_EQ(countOccurrences(log, "UserDefaults:"), 1u) << log;
        EXPECT_THAT(log, HasSubstr("UserDefaults: " + container.store().string() + " cannot be opened ("));
        EXPECT_THAT(log, HasSubstr("keeping user defaults in memory only"));
        EXPECT_EQ(snapshot(container.preferences()), before);
        EXPECT_TRUE(fs::is_empty(outside.path()));
    }
}

// Info.plist of the sample bundle with another CFBundleIdentifier, written as a binary property
// list so that any byte fits.
void writeAppBundle(const fs::path& folder, const std::string& identifier)
{
    fs::copy(SAMPLE_APP_PATH, folder, fs::copy_options::recursive);
    const std::string xml = readFile(folder / "Info.plist");
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &root);
    ASSERT_NE(root, nullptr);
    plist_dict_set_item(root, "CFBundleIdentifier", plist_new_string(identifier.c_str()));
    char* binary = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &binary, &length);
    plist_free(root);
    writeFile(folder / "Info.plist", std::string(binary, length));
    std::free(binary);
}

TEST(StoreFault, AnIdentifierThatIsNotOneFileNameStopsTheLaunch)
{
    struct Case {
        const char* name;
        std::string identifier;  // "@" stands for the folder that holds the container
    };
    const Case cases[] = {
        {"up and out of the container", "../../../x"},
        {"an absolute path", "@/abs/path"},
        {"two components", "a/b"},
        {"the parent folder", ".."},
        {"a control byte", "com.example.\x1b[31mred"},
        {"a DEL byte", "com.example.\x7f"},
        {"longer than a file name may be", std::string(300, 'a')},
        {"a file name only without the store's extension", std::string(250, 'a')},
        {"a store name with no room for the files beside it", std::string(kLongestIdentifier + 1, 'a')},
    };
    for (const Case& c : cases) {
        for (const bool ownContainer : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (ownContainer ? ", with --container" : ", default container"));
            TempDir world;
            const fs::path home = world.path() / "home";
            const fs::path container = home / "container";
            std::string identifier = c.identifier;
            if (identifier.starts_with("@"))
                identifier = home.string() + identifier.substr(1);
            writeAppBundle(world.path() / "app", identifier);
            // What the faulty shell once changed: a foreign database and a foreign text file where
            // the identifier points.
            writeStore(home / "x.sqlite", 5, false);
            writeFile(home / "abs" / "path.sqlite", "someone else's notes\n");
            const auto before = snapshot(world.path());

            std::vector<std::string> arguments = {"--app", (world.path() / "app").string(), "--run-for", "0"};
            if (ownContainer)
                arguments.insert(arguments.end(), {"--container", container.string()});
            // The default container lies under XDG_DATA_HOME.
            ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
            testing_support::ChildProcess app(APP_SHELL_PATH, arguments);
            ::unsetenv("XDG_DATA_HOME");
            EXPECT_EQ(app.wait(kRunTimeout), 2);
            EXPECT_THAT(app.standardError(), HasSubstr("identifier cannot name a f"));
            EXPECT_THAT(app.standardError(), Not(HasSubstr("\x1b")));
            EXPECT_TRUE(app.stdoutLines().empty());
            // The container itself may have been made; nothing else.
            auto after = snapshot(world.path());
            std::erase_if(after, [&](const auto& entry) { return entry.first.starts_with(container.string()); });
            EXPECT_EQ(after, before);
        }
    }
}

// A read-only bind mount of folder over itself; unmounted at the end. Unavailable where the test
// may not mount.
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(fs::path folder) : folder_(std::move(folder))
    {
        if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return;
        mounted_ = true;
        readOnly_ = ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyMount()
    {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
    bool available() const { return readOnly_; }

private:
    fs::path folder_;
    bool mounted_ = false;
    bool readOnly_ = false;
};

TEST(StoreFault, AStoreTheAppMayNotWriteIsReadAndLeftAsItIs)
{
    enum class Lock { RootOwnedFile, RootOwnedFileInAppFolder, RootLeftItsLog, FolderNotWritable, ReadOnlyMount };
    struct Case {
        const char* name;
        bool wal;
        Lock lock;
        std::int64_t counter;
        bool hotJournal = false;   // a writer was cut off while writing 1: the file holds it uncommitted
        bool leadingSlashes = false;  // the command line names the container "//..."
    };
    const Case cases[] = {
        {"WAL store, 644 and root's, in root's folder, crash loop", true, Lock::RootOwnedFile, 5},
        {"WAL store, 644 and root's, in root's folder, counting", true, Lock::RootOwnedFile, 1},
        {"WAL store, 644 and root's, in the app's folder", true, Lock::RootOwnedFileInAppFolder, 5},
        {"WAL store whose last change is in the log root's run left", true, Lock::RootLeftItsLog, 2},
        {"rollback-journal store the app owns, in a folder it may not write", false, Lock::FolderNotWritable, 5},
        {"WAL store on a read-only mount", true, Lock::ReadOnlyMount, 5},
        {"rollback-journal store, root's, with a hot journal beside it", false, Lock::RootOwnedFile, 3, true},
        {"WAL store, root's, in a container named with a leading //", true, Lock::RootOwnedFile, 5, false, true},
    };
    AsOrdinaryUser user;
    if (!user.asRoot())
        GTEST_SKIP() << "needs root and setpriv, to give the store to root and run the app as another user";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Container container;
        container.placeDownloadedBundle();
        if (c.lock == Lock::RootLeftItsLog) {
            // A run as root counts one launch into the log and leaves it with its index.
            writeStore(container.store(), c.counter - 1, c.wal);
            auto rootRun = container.launch({"--run-for", "0"});
            ASSERT_EQ(rootRun->wait(kRunTimeout), 0) << rootRun->standardError();
            ASSERT_TRUE(fs::exists(container.store().string() + "-wal"));
        } else if (c.hotJournal) {
            testing_support::leaveHotJournal(container.store(), c.counter, 1);
        } else {
            writeStore(container.store(), c.counter, c.wal);
        }
        user.handOver(container.path());
        const bool rootOwned = c.lock == Lock::RootOwnedFile || c.lock == Lock::RootOwnedFileInAppFolder ||
                               c.lock == Lock::RootLeftItsLog;
        if (user.asRoot() && (c.lock == Lock::RootOwnedFile || c.lock == Lock::RootLeftItsLog || c.lock == Lock::FolderNotWritable)) {
            // Preferences is root's and closed to others.
            ASSERT_EQ(::chown(container.preferences().c_str(), 0, 0), 0);
            fs::permissions(container.preferences(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                         fs::perms::others_read | fs::perms::others_exec);
        }
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            const fs::path file = container.store().string() + suffix;
            if (!user.asRoot() || !rootOwned || !fs::exists(file))
                continue;
            ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
        }
        std::optional<ReadOnlyMount> mount;
        if (c.lock == Lock::ReadOnlyMount) {
            mount.emplace(container.preferences());
            if (!mount->available()) {
                std::printf("[  SKIPPED ] %s: no read-only bind mount here (%s)\n", c.name, std::strerror(errno));
                continue;
            }
        }
        const auto before = snapshot(container.preferences());

        auto app = user.launch(container, {"--run-for", "0"}, {}, {}, c.leadingSlashes ? "/" + container.path().string() : "");
        const auto event = nextBundleEvent(*app);
        EXPECT_EQ(app->wait(kRunTimeout), 0) << app->standardError();
        ASSERT_TRUE(event.is_object()) << app->standardError();
        const std::string& log = app->standardError();
        // The stored counter is read and counts as the rules say; its one write fails, logged once.
        const bool loop = c.counter >= 3;
        EXPECT_EQ(event["url"], loop ? user.embeddedURL() : fileURL(container.downloadedBundle()));
        EXPECT_EQ(countOccurrences(log, "[OTA] Crash loop detected (" + std::to_string(c.counter) + " crashes)"), loop ? 1u : 0u)
            << log;
        EXPECT_EQ(countOccurrences(log, kFailedCounterWrite), 1u) << log;
        EXPECT_THAT(log, HasSubstr("cannot be written"));
        EXPECT_THAT(log, Not(HasSubstr("moved it aside")));
        EXPECT_EQ(snapshot(container.preferences()), before);
        mount.reset();
        EXPECT_EQ(container.readStore().counter, c.counter);
    }
}

// One launch that ends at once, before any stability reset: its exit, what it chose and its log.
struct Launch {
    std::optional<int> status;
    std::string url;
    std::string log;
};

Launch launchOnce(const std::string& program, const std::vector<std::string>& arguments)
{
    testing_support::ChildProcess app(program, arguments);
    const auto event = nextBundleEvent(app);
    Launch launch;
    launch.status = app.wait(kRunTimeout);
    launch.log = app.standardError();
    if (event.is_object())
        launch.url = event.value("url", "");
    return launch;
}

// Whatever lies at the store's place, the guard counts every launch and trips at the fourth: a log
// or journal without its store is kept aside, a store of another schema too, and under the longest
// identifier a damaged store is kept aside and a new one made whole. Nothing but the store, its log and what was kept aside stays.
TEST(StoreFault, TheGuardCountsToItsCrashLoopWhateverLiesAtTheStoresPlace)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path& store)> place;
        const char* keptAs;  // the suffix of what is kept aside, named in one line at the first launch
        std::string identifier = {};  // another app bundle's, for its store's name
    };
    const Case cases[] = {
        {"another database's log, holding 7, beside a missing store",
         [](const fs::path& store) { writeFile(store.string() + "-wal", testing_support::foreignLog(7)); }, ".stray-1"},
        {"a hot journal, holding 3, beside a damaged store",
         [](const fs::path& store) {
             testing_support::leaveHotJournal(store, 3, 0);
             writeFile(store, std::string(8192, '\x5A'));
         },
         ".damaged-1"},
        {"a value column of type TEXT",
         [](const fs::path& store) {
             testing_support::makeDatabase(store, "CREATE TABLE defaults (key TEXT PRIMARY KEY, value TEXT);");
         },
         ".damaged-1"},
        {"a trigger that drops every update",
         [](const fs::path& store) {
             testing_support::makeDatabase(store, std::string(testing_support::kOwnTable) + testing_support::counterRow(0) +
                                                      "CREATE TRIGGER keep BEFORE UPDATE ON defaults BEGIN SELECT RAISE(IGNORE); END;");
         },
         ".damaged-1"},
        {"a view over an endless recursive query",
         [](const fs::path& store) {
             testing_support::makeDatabase(store, "CREATE VIEW defaults AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                                  "SELECT 'k' || i AS key, i AS value FROM n;");
         },
         ".damaged-1"},
        {"a damaged store and its journal under the longest identifier that may name a store",
         [](const fs::path& store) {
             writeFile(store, "not a database");
             writeFile(store.string() + "-journal", "a journal of no store");
         },
         ".damaged-1", std::string(kLongestIdentifier, 'i')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Container container;
        TempDir appFolder;
        fs::path app = SAMPLE_APP_PATH;
        fs::path store = container.store();
        if (!c.identifier.empty()) {
            app = appFolder.path() / "app";
            writeAppBundle(app, c.identifier);
            store = container.preferences() / (c.identifier + ".sqlite");
        }
        container.placeDownloadedBundle();
        fs::create_directories(container.preferences());
        c.place(store);
        const std::vector<std::string> arguments = {"--container", container.path().string(), "--app", app.string(), "--run-for", "0"};

        for (int number = 1; number <= 4; ++number) {
            SCOPED_TRACE("launch " + std::to_string(number));
            const Launch launch = launchOnce(APP_SHELL_PATH, arguments);
            ASSERT_EQ(launch.status, 0) << launch.log;
            const bool loop = number == 4;
            EXPECT_EQ(launch.url, loop ? fileURL(app / "main.jsbundle") : fileURL(container.downloadedBundle())) << launch.log;
            EXPECT_EQ(countOccurrences(launch.log, testing_support::kCrashLoopLine), loop ? 1u : 0u) << launch.log;
            const bool keptNow = number == 1 && c.keptAs;
            EXPECT_EQ(countOccurrences(launch.log, "UserDefaults:"), keptNow ? 1u : 0u) << launch.log;
            if (keptNow) {
                EXPECT_THAT(launch.log, HasSubstr(store.filename().string() + c.keptAs));
            }
        }
        for (const auto& entry : fs::directory_iterator(container.preferences())) {
            const std::string name = entry.path().filename().string();
            const bool ours = name == store.filename().string() || name == store.filename().string() + "-wal" ||
                              name == store.filename().string() + "-shm";
            EXPECT_TRUE(ours || (c.keptAs && name.find(c.keptAs) != std::string::npos)) << name;
        }
    }
}

// Under a file-size limit of 0 the counter's write fails as a write: logged, and the launch goes
// on with the bundle it chose; no draft or half-made store is left.
TEST(StoreFault, AWriteOverTheFileSizeLimitIsLoggedAndTheLaunchGoesOn)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's runtime writes a file before main, which a file-size limit of 0 forbids";
#endif
    for (const bool storeMade : {false, true}) {
        SCOPED_TRACE(storeMade ? "a store from earlier launches" : "the first launch");
        Container container;
        container.placeDownloadedBundle();
        fs::create_directories(container.preferences());
        if (storeMade)
            container.setCounter(1);
        const auto before = snapshot(container.preferences());

        const Launch launch = launchOnce("/usr/bin/prlimit", {"--fsize=0", "--", APP_SHELL_PATH, "--container", container.path().string(),
                                                              "--app", SAMPLE_APP_PATH, "--run-for", "0"});
        ASSERT_EQ(launch.status, 0) << launch.log;
        EXPECT_EQ(launch.url, fileURL(container.downloadedBundle()));
        EXPECT_EQ(countOccurrences(launch.log, kFailedCounterWrite), 1u) << launch.log;
        auto after = snapshot(container.preferences());
        // SQLite may leave an empty log and an index beside the store it opened.
        std::erase_if(after, [&](const auto& entry) {
            return entry.first == container.store().string() + "-wal" || entry.first == container.store().string() + "-shm";
        });
        EXPECT_EQ(after, before);
        EXPECT_EQ(container.readStore().counter, storeMade ? std::optional<std::int64_t>(1) : std::nullopt);
    }
}

} // namespace
