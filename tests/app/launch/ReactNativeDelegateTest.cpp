/*
 * Tests how app::ReactNativeDelegate chooses the JavaScript bundle and keeps a crash counter in
 * user defaults. A Device sets up a sandboxed container that may hold a downloaded bundle under
 * Documents/ota/active and an embedded main.jsbundle. classify sorts the URL that bundleURL
 * returns into none, downloaded or embedded. Time is simulated: passTime advances DispatchClock
 * and polls the main queue so the delayed "stable" reset can run. The cases cover counter
 * thresholds, deletion of the download on a crash loop, resets after kStabilityDelay, repeated
 * launches, symbolic links and bridges that carry their own URL.
 */
#include "app/launch/ReactNativeDelegate.h"

#include "TestSupport.h"
#include "platform/foundation/DispatchClock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/react/RCTBridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::LogCapture;
using testing_support::SandboxScope;
using testing_support::writeFile;
namespace fs = std::filesystem;

const std::string kStableLine = "[OTA] App stable \u2014 crash counter reset";
// The exact line logged when the stored counter is 3.
const std::string kCrashLoopAtThree = "[OTA] Crash loop detected (3 crashes). Deleting OTA bundle.";

enum class Downloaded { None, Empty, Usable, Folder };
enum class Answer { None, Embedded, Downloaded };

// Advancing the clock alone runs nothing; poll runs the main-queue work that has come due, which
// is how the stability reset fires.
void passTime(foundation::DispatchClock::duration by)
{
    foundation::DispatchClock::advanceForTesting(by);
    foundation::MainQueue::main().poll();
}

// A simulated device for one app: its container, its app bundle, its log, and the bundles in them.
class Device {
public:
    // Passing twice the delay runs any pending reset while this device's sandbox still exists, so
    // it cannot write into the next case's store.
    ~Device()
    {
        // Resets still pending belong to this device's store; run them before it goes away.
        passTime(app::kStabilityDelay * 2);
    }

    fs::path activeFolder() const { return sandbox_.documents() / "ota" / "active"; }
    fs::path downloadedBundle() const { return activeFolder() / "index.bundle"; }
    fs::path embeddedBundle() const { return sandbox_.appBundle() / "main.jsbundle"; }

    void placeDownloaded(Downloaded kind) const
    {
        switch (kind) {
        case Downloaded::None:
            break;
        case Downloaded::Empty:
            writeFile(downloadedBundle(), "");
            break;
        case Downloaded::Usable:
            writeFile(downloadedBundle(), "globalThis.ota = true;");
            writeFile(activeFolder() / "assets" / "logo.png", "png");
            break;
        case Downloaded::Folder:
            // A directory with a child at the bundle's path; the cases table expects it to be
            // selected, judged by its size.
            fs::create_directories(downloadedBundle() / "inside");
            break;
        }
    }
    void placeEmbedded() const { writeFile(embeddedBundle(), "globalThis.embedded = true;"); }

    static foundation::UserDefaults& defaults() { return foundation::UserDefaults::standardUserDefaults(); }
    // nullopt when the key was never written.
    static std::optional<std::int64_t> counter() { return defaults().objectForKey(app::kCrashCounterKey); }
    // ASSERT_TRUE in a void helper aborts only the helper, not the calling test.
    static void setCounter(std::int64_t value) { ASSERT_TRUE(defaults().setIntegerForKey(value, app::kCrashCounterKey)); }

    Answer classify(const app::ReactNativeDelegate::BundleLocation& location) const
    {
        if (!location)
            return Answer::None;
        // Any URL other than the downloaded bundle's must be the embedded one, otherwise the
        // EXPECT_EQ below fails.
        if (*location == foundation::URL::fileURLWithPath(downloadedBundle()))
            return Answer::Downloaded;
        EXPECT_EQ(*location, foundation::URL::fileURLWithPath(embeddedBundle()));
        return Answer::Embedded;
    }

    std::vector<std::string> log() const { return log_.lines(); }

private:
    SandboxScope sandbox_;
    LogCapture log_;
};

TEST(ReactNativeDelegate, SelectsByCounterAndDownloadedBundle)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        std::optional<std::int64_t> stored;
        Downloaded downloaded;
        bool embedded;
        Answer answer;
        std::optional<std::int64_t> after;
        bool removed;
        std::vector<std::string> log;
    };
    // Download-selection rules traced by the cases. A non-empty download is chosen while the
    // counter is below 3, and choosing it increments the counter: 2 becomes 3 and -5 becomes -4.
    // At 3 or more with a non-empty download, the folder is deleted, the counter is set to 0 and
    // the embedded bundle is used; at the maximum int64 value no increment happens. With no
    // download or an empty one, the counter stays as stored.
    const Case cases[] = {
        {"first launch, nothing downloaded", std::nullopt, Downloaded::None, true, Answer::Embedded, std::nullopt, false, {}},
        {"usable download, no counter", std::nullopt, Downloaded::Usable, true, Answer::Downloaded, 1, false, {}},
        {"usable download, counter 2", 2, Downloaded::Usable, true, Answer::Downloaded, 3, false, {}},
        {"negative counter is below three", -5, Downloaded::Usable, true, Answer::Downloaded, -4, false, {}},
        {"crash loop at three", 3, Downloaded::Usable, true, Answer::Embedded, 0, true, {kCrashLoopAtThree}},
        {"crash loop at the integer's maximum, no increment", kMax, Downloaded::Usable, true, Answer::Embedded, 0, true,
         {"[OTA] Crash loop detected (9223372036854775807 crashes). Deleting OTA bundle."}},
        {"empty download leaves the counter alone", 1, Downloaded::Empty, true, Answer::Embedded, 1, false, {}},
        {"counter at three, download missing", 3, Downloaded::None, true, Answer::Embedded, 3, false, {}},
        {"counter at four, download empty", 4, Downloaded::Empty, true, Answer::Embedded, 4, false, {}},
        {"a folder at the bundle's path is judged by its size", 0, Downloaded::Folder, true, Answer::Downloaded, 1, false, {}},
        {"nothing at all", std::nullopt, Downloaded::None, false, Answer::None, std::nullopt, false, {}},
        {"crash loop without an embedded bundle", 3, Downloaded::Usable, false, Answer::None, 0, true, {kCrashLoopAtThree}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device;
        if (c.stored)
            device.setCounter(*c.stored);
        device.placeDownloaded(c.downloaded);
        if (c.embedded)
            device.placeEmbedded();

        app::ReactNativeDelegate delegate;
        EXPECT_EQ(device.classify(delegate.bundleURL()), c.answer);
        EXPECT_EQ(device.counter(), c.after);
        // ota/active should exist only if something was placed there and not deleted.
        EXPECT_EQ(fs::exists(device.activeFolder()), c.downloaded != Downloaded::None && !c.removed);
        EXPECT_EQ(device.log(), c.log);
    }
}

TEST(ReactNativeDelegate, StabilityResetComesTenSecondsAfterTheChoice)
{
    Device device;
    device.placeDownloaded(Downloaded::Usable);
    device.placeEmbedded();
    app::ReactNativeDelegate delegate;

    EXPECT_EQ(device.classify(delegate.bundleURL()), Answer::Downloaded);
    EXPECT_EQ(device.counter(), 1);
    // Real time passes too, so the first step stays well short of the deadline.
    passTime(app::kStabilityDelay - std::chrono::seconds(1));
    EXPECT_EQ(device.counter(), 1);
    EXPECT_THAT(device.log(), IsEmpty());

    passTime(std::chrono::seconds(1));
    EXPECT_EQ(device.counter(), 0);
    EXPECT_THAT(device.log(), ElementsAre(kStableLine));
}

TEST(ReactNativeDelegate, ReloadWithinTenSecondsChoosesAgainAndEachResetLogs)
{
    Device device;
    device.placeDownloaded(Downloaded::Usable);
    device.placeEmbedded();
    app::ReactNativeDelegate delegate;

    EXPECT_EQ(device.classify(delegate.bundleURL()), Answer::Downloaded);
    // The second choice at 4 s increments the counter to 2 and schedules its own reset. The first
    // reset fires at 10 s and clears both increments; the second fires at 14 s and logs again,
    // with the counter already 0.
    passTime(std::chrono::seconds(4));
    EXPECT_EQ(device.classify(delegate.bundleURL()), Answer::Downloaded);
    EXPECT_EQ(device.counter(), 2);

    // The first reset also clears the reload's increment.
    passTime(std::chrono::seconds(6));
    EXPECT_EQ(device.counter(), 0);
    EXPECT_THAT(device.log(), ElementsAre(kStableLine));
    passTime(std::chrono::seconds(4));
    EXPECT_EQ(device.counter(), 0);
    EXPECT_THAT(device.log(), ElementsAre(kStableLine, kStableLine));
}

TEST(ReactNativeDelegate, ThreeLaunchesThatDieEarlyMakeTheFourthDeleteTheDownload)
{
    Device device;
    device.placeDownloaded(Downloaded::Usable);
    device.placeEmbedded();
    // Three launches with no time passing raise the counter to 1, 2 and 3; the fourth launch sees
    // 3 and deletes the download.
    const std::int64_t expectedAfter[] = {1, 2, 3};
    for (std::int64_t after : expectedAfter) {
        SCOPED_TRACE(after);
        // Each launch is a new runtime delegate; no reset runs, as the process dies within ten seconds.
        app::ReactNativeDelegate launch;
        EXPECT_EQ(device.classify(launch.bundleURL()), Answer::Downloaded);
        EXPECT_EQ(device.counter(), after);
    }
    app::ReactNativeDelegate fourth;
    EXPECT_EQ(device.classify(fourth.bundleURL()), Answer::Embedded);
    EXPECT_EQ(device.counter(), 0);
    EXPECT_FALSE(fs::exists(device.activeFolder()));
    // Only ota/active is removed; its parent ota folder remains.
    EXPECT_TRUE(fs::exists(device.activeFolder().parent_path()));

    // With the download gone, the counter stays 0 and the embedded bundle is used.
    app::ReactNativeDelegate fifth;
    EXPECT_EQ(device.classify(fifth.bundleURL()), Answer::Embedded);
    EXPECT_EQ(device.counter(), 0);
    EXPECT_EQ(device.log().front(), kCrashLoopAtThree);
}

TEST(ReactNativeDelegate, ACounterLeftStandingCarriesOverToTheNextDownload)
{
    Device device;
    device.placeEmbedded();
    // A counter of 3 with no download keeps the value 3, as in the cases table, so the same
    // delegate deletes the next download that appears.
    device.setCounter(3);
    app::ReactNativeDelegate delegate;
    EXPECT_EQ(device.classify(delegate.bundleURL()), Answer::Embedded);

    // The next downloaded bundle to appear is removed at its first selection without being run.
    device.placeDownloaded(Downloaded::Usable);
    EXPECT_EQ(device.classify(delegate.bundleURL()), Answer::Embedded);
    EXPECT_FALSE(fs::exists(device.activeFolder()));
    EXPECT_EQ(device.counter(), 0);
}

TEST(ReactNativeDelegate, CrashLoopRemovalNeverFollowsLinksOutOfTheContainer)
{
    testing_support::TempDir outside;
    writeFile(outside.path() / "keep" / "index.bundle", "outside");
    writeFile(outside.path() / "keep.bundle", "outside");

    struct Case {
        const char* name;
        void (*place)(const Device&, const fs::path& outside);
    };
    // Each case places a symbolic link inside the container that points outside it, and a counter
    // of 3 triggers deletion. The link itself must go while the files it points to keep their
    // contents.
    const Case cases[] = {
        {"ota/active is a link to a folder outside",
         [](const Device& device, const fs::path& target) {
             fs::create_directories(device.activeFolder().parent_path());
             fs::create_directory_symlink(target / "keep", device.activeFolder());
         }},
        {"ota/active/index.bundle is a link to a file outside",
         [](const Device& device, const fs::path& target) {
             fs::create_directories(device.activeFolder());
             fs::create_symlink(target / "keep.bundle", device.downloadedBundle());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device;
        device.placeEmbedded();
        c.place(device, outside.path());
        device.setCounter(3);

        app::ReactNativeDelegate delegate;
        EXPECT_EQ(device.classify(delegate.bundleURL()), Answer::Embedded);
        // symlink_status does not follow the link, so this also fails if a dangling link is left
        // behind.
        EXPECT_FALSE(fs::exists(fs::symlink_status(device.activeFolder())));
        EXPECT_EQ(testing_support::readFile(outside.path() / "keep" / "index.bundle"), "outside");
        EXPECT_EQ(testing_support::readFile(outside.path() / "keep.bundle"), "outside");
    }
}

TEST(ReactNativeDelegate, SourceURLForBridgePrefersTheBridgesOwnURL)
{
    Device device;
    device.placeDownloaded(Downloaded::Usable);
    device.placeEmbedded();
    app::ReactNativeDelegate delegate;

    react::RCTBridge bridge;
    // URLWithString returns an optional, which value() unwraps.
    const auto own = foundation::URL::URLWithString("file:///elsewhere/bundle.js").value();
    bridge.setBundleURL(own);
    EXPECT_EQ(delegate.sourceURLForBridge(bridge), own);
    // The bridge's own URL is returned without making a choice, so the counter is never written.
    EXPECT_EQ(device.counter(), std::nullopt);

    react::RCTBridge empty;
    // A bridge without a URL falls back to the normal choice, which increments the counter.
    EXPECT_EQ(device.classify(delegate.sourceURLForBridge(empty)), Answer::Downloaded);
    EXPECT_EQ(device.counter(), 1);
}

} // namespace
