// The crash-loop guard and the defaults store on the real program, under the faults a device
// meets: launches killed early, launches that live past the stability delay, a reload inside it,
// links where the downloaded bundle should be, a damaged store and a removal that fails.

#include "OrdinaryUser.h"
#include "ShellRun.h"

#include "platform/foundation/UserDefaults.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;
using testing_support::AsOrdinaryUser;
using testing_support::ChildProcess;
using testing_support::Container;
using testing_support::countOccurrences;
using testing_support::fileURL;
using testing_support::kCrashLoopLine;
using testing_support::kEmbeddedURL;
using testing_support::kRunTimeout;
using testing_support::kStableLine;
using testing_support::nextBundleEvent;
namespace fs = std::filesystem;

// Launches, waits for the runtime's bundle line, then kills the process as a crash would.
nlohmann::json launchAndKill(const Container& container, std::string* log = nullptr)
{
    auto app = container.launch();
    auto event = nextBundleEvent(*app);
    app->kill(SIGKILL);
    EXPECT_EQ(app->wait(kRunTimeout), 128 + SIGKILL);
    if (log)
        *log = app->standardError();
    return event;
}

TEST(CrashLoop, LaunchByLaunchWithRealKills)
{
    struct Row {
        std::int64_t counterRead;
        bool downloaded;  // the answer: the downloaded bundle, else the embedded one
        bool loopLogged;
        std::int64_t counterAfter;
    };
    const Row rows[] = {
        {0, true, false, 1},
        {1, true, false, 2},
        {2, true, false, 3},
        {3, false, true, 0},
        {0, false, false, 0},  // the download is gone
    };
    Container container;
    container.placeDownloadedBundle();
    int launchNumber = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE("launch " + std::to_string(++launchNumber));
        EXPECT_EQ(container.readStore().counter.value_or(0), row.counterRead);
        std::string log;
        const auto event = launchAndKill(container, &log);
        ASSERT_TRUE(event.is_object()) << log;
        EXPECT_EQ(event["event"], "bundle-loaded");
        EXPECT_EQ(event["url"], row.downloaded ? fileURL(container.downloadedBundle()) : kEmbeddedURL);
        EXPECT_EQ(countOccurrences(log, kCrashLoopLine), row.loopLogged ? 1u : 0u) << log;
        const auto store = container.readStore();
        EXPECT_EQ(store.integrity, "ok");
        EXPECT_EQ(store.counter.value_or(0), row.counterAfter);
        EXPECT_EQ(fs::exists(container.active()), launchNumber < 4);
    }
}

TEST(CrashLoop, AThirdLaunchThatOutlivesTheDelayResetsTheCounter)
{
    Container container;
    container.placeDownloadedBundle();
    launchAndKill(container);
    launchAndKill(container);
    ASSERT_EQ(container.readStore().counter, 2);

    // The stable line comes ten seconds after the choice; --run-for ends the loop a second later.
    auto third = container.launch({"--run-for", "11"});
    EXPECT_EQ(nextBundleEvent(*third)["url"], fileURL(container.downloadedBundle()));
    EXPECT_EQ(container.readStore().counter, 3);
    ASSERT_EQ(third->wait(kRunTimeout), 0);
    EXPECT_EQ(countOccurrences(third->standardError(), kStableLine), 1u) << third->standardError();
    EXPECT_EQ(container.readStore().counter, 0);

    // The next launch counts from 0 again.
    std::string log;
    EXPECT_EQ(launchAndKill(container, &log)["url"], fileURL(container.downloadedBundle()));
    EXPECT_THAT(log, Not(HasSubstr(kCrashLoopLine)));
    EXPECT_EQ(container.readStore().counter, 1);
}

TEST(CrashLoop, AReloadInsideTheDelayChoosesAgainAndEachChoiceGetsItsReset)
{
    Container container;
    container.placeDownloadedBundle();
    // Both resets are due before the loop ends: the reload's a little after the launch's.
    auto app = container.launch({"--run-for", "12"});
    EXPECT_EQ(nextBundleEvent(*app)["url"], fileURL(container.downloadedBundle()));
    EXPECT_EQ(container.readStore().counter, 1);
    app->write("reload\n");
    EXPECT_EQ(nextBundleEvent(*app)["url"], fileURL(container.downloadedBundle()));
    EXPECT_EQ(container.readStore().counter, 2);
    ASSERT_EQ(app->wait(kRunTimeout), 0);
    EXPECT_EQ(countOccurrences(app->standardError(), kStableLine), 2u) << app->standardError();
    EXPECT_EQ(container.readStore().counter, 0);
}

TEST(CrashLoop, RemovalTakesLinksAwayButNeverWhatTheyPointTo)
{
    struct Case {
        const char* name;
        bool linkedFolder;  // "ota/active" itself is the link, else "ota/active/index.bundle"
    };
    for (const Case c : {Case{"ota/active links to a folder outside", true}, Case{"index.bundle links to a file outside", false}}) {
        SCOPED_TRACE(c.name);
        Container container;
        testing_support::TempDir outside;
        const auto target = outside.path() / "bundles";
        testing_support::writeFile(target / "index.bundle", "globalThis.outside = 1;\n");
        fs::create_directories(container.active().parent_path());
        if (c.linkedFolder) {
            fs::create_directory_symlink(target, container.active());
        } else {
            fs::create_directories(container.active());
            fs::create_symlink(target / "index.bundle", container.downloadedBundle());
        }
        container.setCounter(3);

        std::string log;
        EXPECT_EQ(launchAndKill(container, &log)["url"], kEmbeddedURL);
        EXPECT_THAT(log, HasSubstr(kCrashLoopLine));
        EXPECT_FALSE(fs::exists(fs::symlink_status(container.active())));
        EXPECT_EQ(testing_support::readFile(target / "index.bundle"), "globalThis.outside = 1;\n");
        EXPECT_EQ(container.readStore().counter, 0);
    }
}

TEST(CrashLoop, AFolderAtTheBundlePathIsJudgedByItsSize)
{
    Container container;
    fs::create_directories(container.downloadedBundle());
    struct stat info {};
    ASSERT_EQ(::lstat(container.downloadedBundle().c_str(), &info), 0);
    const bool usable = info.st_size > 0;  // what the file system reports for a folder

    auto app = container.launch();
    const auto event = nextBundleEvent(*app);
    app->kill(SIGKILL);
    app->wait(kRunTimeout);
    ASSERT_TRUE(event.is_object()) << app->standardError();
    if (usable) {
        // Chosen and counted; the runtime then cannot read a folder as its bundle.
        EXPECT_EQ(event["event"], "bundle-load-failed");
        EXPECT_EQ(container.readStore().counter, 1);
    } else {
        EXPECT_EQ(event["url"], kEmbeddedURL);
        EXPECT_EQ(container.readStore().counter, std::nullopt);
    }
}

TEST(CrashLoop, AFailedRemovalStillResetsTheCounterAndAnswersTheEmbeddedBundle)
{
    AsOrdinaryUser user;
    if (!user.available())
        GTEST_SKIP() << "running as root without setpriv: nothing here can make a removal fail";
    Container container;
    container.placeDownloadedBundle();
    container.setCounter(3);
    user.handOver(container.path());
    // "ota/active" belongs to root and admits no one else's changes: nothing in it can go.
    const auto active = container.active();
    if (user.asRoot()) {
        ASSERT_EQ(::chown(active.c_str(), 0, 0), 0);
        ASSERT_EQ(::chown(container.downloadedBundle().c_str(), 0, 0), 0);
    } else {
        fs::permissions(active, fs::perms::owner_write, fs::perm_options::remove);
    }

    for (const std::int64_t expected : {0, 1}) {
        SCOPED_TRACE("counter afterwards " + std::to_string(expected));
        auto app = user.launch(container);
        const auto event = nextBundleEvent(*app);
        app->kill(SIGKILL);
        app->wait(kRunTimeout);
        ASSERT_TRUE(event.is_object()) << app->standardError();
        // The crash loop answers the embedded bundle; the surviving download is chosen afresh next.
        EXPECT_EQ(event["url"], expected == 0 ? user.embeddedURL() : fileURL(container.downloadedBundle()));
        EXPECT_EQ(countOccurrences(app->standardError(), kCrashLoopLine), expected == 0 ? 1u : 0u) << app->standardError();
        EXPECT_TRUE(fs::exists(container.downloadedBundle()));
        EXPECT_EQ(container.readStore().counter, expected);
    }
    fs::permissions(active, fs::perms::owner_write, fs::perm_options::add);
}

// The store is never closed, so each launch that counts a choice leaves it in the write-ahead log.
// A launch that only reads empties that log as it ends, with nothing lost: the next launch then has
// no log index to rebuild.
TEST(Store, ALaunchThatOnlyReadsEmptiesTheLogOfEarlierLaunches)
{
    Container container;
    container.placeDownloadedBundle();
    launchAndKill(container);
    launchAndKill(container);
    const fs::path log = container.store().string() + "-wal";
    ASSERT_GT(fs::file_size(log), 0u);

    fs::remove_all(container.active());
    auto reader = container.launch({"--run-for", "0"});
    EXPECT_EQ(nextBundleEvent(*reader)["url"], kEmbeddedURL);
    ASSERT_EQ(reader->wait(kRunTimeout), 0) << reader->standardError();
    EXPECT_EQ(fs::file_size(log), 0u);
    const auto store = container.readStore();
    EXPECT_EQ(store.integrity, "ok");
    EXPECT_EQ(store.counter, 2);
}

TEST(DamagedStore, TheAppStartsOnAFreshStoreAndKeepsTheDamagedFileAside)
{
    // Only a file shown not to be a database is moved; StoreFaultTest covers what must stay.
    struct Case {
        const char* name;
        std::string contents;  // the bytes at the store's path
    };
    const Case cases[] = {
        {"not a database", "these are not the droids you are looking for\n"},
        {"a database header over garbage", std::string("SQLite format 3\0", 16) + std::string(4080, '\x5a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Container container;
        container.placeDownloadedBundle();
        testing_support::writeFile(container.store(), c.contents);

        auto app = container.launch();
        const auto event = nextBundleEvent(*app);
        app->kill(SIGKILL);
        app->wait(kRunTimeout);
        ASSERT_TRUE(event.is_object()) << app->standardError();
        EXPECT_EQ(event["url"], fileURL(container.downloadedBundle()));

        const std::string& log = app->standardError();
        EXPECT_EQ(countOccurrences(log, "UserDefaults:"), 1u) << log;
        EXPECT_THAT(log, HasSubstr("moved it aside to " + container.store().string() + ".damaged-1"));
        EXPECT_EQ(testing_support::readFile(container.store().string() + ".damaged-1"), c.contents);
        // The fresh store counted the choice.
        const auto store = container.readStore();
        EXPECT_EQ(store.integrity, "ok");
        EXPECT_EQ(store.counter, 1);
    }
}

} // namespace
