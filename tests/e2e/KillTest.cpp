// Kills app-shell at random instants of its launch, again and again, with a usable downloaded
// bundle in place, and checks after every kill what a person would find on the device: a defaults
// store that opens cleanly, a crash counter that whole launches could have left, and a downloaded
// bundle that is gone only when that run logged the crash loop.
//
// The model: a launch that reads n < 3 writes n + 1 before its runtime loads the downloaded bundle;
// a launch that reads 3 logs the crash loop, removes "ota/active", then writes 0. A kill can land
// between any two of those steps, so after a kill the counter is n or n + 1 (n < 3), or 3 or 0 with
// the crash-loop line logged. The bundle is placed again after every removal, so the loop goes on.

#include "ShellRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testing_support::Container;
namespace fs = std::filesystem;

#ifdef SHELL_SANITIZED_BUILD
constexpr int kRuns = 100;  // each launch is several times slower under the sanitizers
#else
constexpr int kRuns = 240;
#endif
constexpr auto kIssueWindow = 15ms;
constexpr char kBundle[] = "globalThis.ota = 'kill test';\n";

enum Outcome {
    BeforeCounterWrite,
    CounterWritten,
    DownloadedBundleLoaded,
    LoopBeforeLine,
    LoopLineLogged,
    LoopFolderRemoved,
    LoopCounterReset,
    OutcomeCount,
};

constexpr std::array<const char*, OutcomeCount> kOutcomeNames = {
    "killed before the counter write",
    "counter written, bundle not yet loaded",
    "downloaded bundle loaded",
    "crash loop due, killed before its line",
    "crash-loop line logged, folder still there (whole or in part)",
    "folder removed, counter not yet reset",
    "counter reset to 0",
};

// The median time from spawn to the runtime's bundle line: the kill window must reach past the
// counter write also where a launch is slower than the 15 ms the window was first sized for.
std::chrono::microseconds medianLaunchTime()
{
    std::vector<std::chrono::microseconds> times;
    for (int i = 0; i < 5; ++i) {
        Container container;
        const auto start = std::chrono::steady_clock::now();
        auto app = container.launch();
        if (!testing_support::nextBundleEvent(*app).is_object())
            continue;
        times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start));
    }
    if (times.empty())
        return std::chrono::microseconds(kIssueWindow);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool bundleIntact(const Container& container)
{
    std::error_code error;
    return fs::is_regular_file(container.downloadedBundle(), error) && testing_support::readFile(container.downloadedBundle()) == kBundle;
}

// What lies in the preferences folder besides the store, its log and its index: a copy set aside,
// a draft, a half-made store. Empty after every kill.
std::vector<std::string> leftovers(const Container& container)
{
    const std::string store = container.store().filename().string();
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(container.preferences(), error)) {
        const std::string name = entry.path().filename().string();
        if (name != store && name != store + "-wal" && name != store + "-shm")
            found.push_back(name);
    }
    return found;
}

TEST(KillAtAnyInstant, StoreAndCounterStayConsistentAndOnlyTheCrashLoopRemovesTheBundle)
{
    Container container;
    container.placeDownloadedBundle(kBundle);
    const std::string downloadedURL = testing_support::fileURL(container.downloadedBundle());
    const std::string embeddedURL = testing_support::fileURL(fs::path(SAMPLE_APP_PATH) / "main.jsbundle");

    const auto window = std::max<std::chrono::microseconds>(kIssueWindow, medianLaunchTime() * 5 / 4);
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delays(0, window.count());
    SCOPED_TRACE("seed " + std::to_string(seed) + ", kill window " + std::to_string(window.count()) + " us");

    std::array<int, OutcomeCount> outcomes{};
    std::int64_t counter = 0;  // what whole launches so far have left
    int removals = 0;
    for (int run = 1; run <= kRuns && !testing::Test::HasFailure(); ++run) {
        const auto delay = std::chrono::microseconds(delays(random));
        SCOPED_TRACE("run " + std::to_string(run) + ", counter before " + std::to_string(counter) + ", kill after " +
                     std::to_string(delay.count()) + " us");
        auto app = container.launch();
        std::this_thread::sleep_for(delay);  // the random instant is what this test is about
        app->kill(SIGKILL);
        ASSERT_TRUE(app->wait(testing_support::kRunTimeout).has_value());
        const std::string& log = app->standardError();
        std::string loadedURL;
        for (const auto& line : app->stdoutLines()) {
            auto event = nlohmann::json::parse(line, nullptr, false);
            if (event.is_object() && event.value("event", "") == "bundle-loaded")
                loadedURL = event.value("url", "");
        }

        EXPECT_EQ(log.find("UserDefaults:"), std::string::npos) << log;
        const auto store = container.readStore();
        ASSERT_TRUE(store.opened) << store.error;
        ASSERT_EQ(store.integrity, "ok");
        const std::int64_t now = store.counter.value_or(0);
        const bool loopLogged = log.find(testing_support::kCrashLoopLine) != std::string::npos;

        if (counter < 3) {
            EXPECT_FALSE(loopLogged) << log;
            ASSERT_TRUE(now == counter || now == counter + 1) << "counter " << now;
            EXPECT_TRUE(bundleIntact(container)) << "the downloaded bundle changed without a crash-loop line";
            if (!loadedURL.empty()) {
                EXPECT_EQ(loadedURL, downloadedURL);
                EXPECT_EQ(now, counter + 1) << "the runtime loaded the download before its choice was counted";
            }
            ++outcomes[now == counter ? BeforeCounterWrite : loadedURL.empty() ? CounterWritten : DownloadedBundleLoaded];
        } else if (!loopLogged) {
            EXPECT_EQ(now, counter);
            EXPECT_TRUE(bundleIntact(container)) << "the downloaded bundle changed without a crash-loop line";
            EXPECT_TRUE(loadedURL.empty()) << loadedURL;
            ++outcomes[LoopBeforeLine];
        } else {
            ASSERT_TRUE(now == counter || now == 0) << "counter " << now;
            const bool folderGone = !fs::exists(fs::symlink_status(container.active()));
            if (now == 0) {
                EXPECT_TRUE(folderGone) << "the counter was reset before the removal ended";
            }
            if (!loadedURL.empty()) {
                EXPECT_EQ(loadedURL, embeddedURL);
                EXPECT_EQ(now, 0);
            }
            ++outcomes[now == 0 ? LoopCounterReset : folderGone ? LoopFolderRemoved : LoopLineLogged];
        }
        EXPECT_EQ(leftovers(container), std::vector<std::string>()) << "a kill left more than the store, or it was judged damaged";

        counter = now;
        if (!bundleIntact(container)) {
            ++removals;
            fs::remove_all(container.active());
            container.placeDownloadedBundle(kBundle);
        }
    }

    std::printf("kill window 0-%ld us, seed %u, %d runs, %d downloaded bundles removed and placed again\n",
                static_cast<long>(window.count()), seed, kRuns, removals);
    for (int i = 0; i < OutcomeCount; ++i)
        std::printf("  %4d  %s\n", outcomes[static_cast<std::size_t>(i)], kOutcomeNames[static_cast<std::size_t>(i)]);
    // Every kill point of the model must have been met for the run to prove much.
    EXPECT_GT(outcomes[BeforeCounterWrite], 0);
    EXPECT_GT(outcomes[DownloadedBundleLoaded], 0);
    EXPECT_GT(outcomes[LoopCounterReset], 0);
}

} // namespace
