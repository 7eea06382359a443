// The bundle question on the launch path, beside the system calls it cannot avoid.

#include "BenchRatio.h"
#include "TestSupport.h"
#include "app/launch/ReactNativeDelegate.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchClock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// A sandbox holding the embedded main.jsbundle and, when downloaded is true, a bundle at
// Documents/ota/active/index.bundle. The sandbox member is built before this body runs, so the
// files land inside it.
struct Device {
    explicit Device(bool downloaded)
    {
        testing_support::writeFile(sandbox.appBundle() / "main.jsbundle", "globalThis.main = 1;");
        if (downloaded)
            testing_support::writeFile(sandbox.documents() / "ota" / "active" / "index.bundle", "globalThis.ota = 1;");
    }
    // Advances the dispatch clock by twice kStabilityDelay and drains the main queue, so anything
    // queued for up to that long runs while the sandbox still exists; the sandbox member is
    // destroyed only after this body.
    ~Device()
    {
        foundation::DispatchClock::advanceForTesting(app::kStabilityDelay * 2);
        foundation::MainQueue::main().poll();
    }
    testing_support::SandboxScope sandbox;
};

// Times bundleURL when it picks the download, paired in main with the stat, read and write
// baseline below.
void BM_BundleURL_UsableDownload(benchmark::State& state)
{
    Device device(true);
    app::ReactNativeDelegate delegate;
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    for (auto _ : state) {
        // Keep below the crash-loop threshold, as a launch that survives would.
        (void)defaults.setIntegerForKey(0, app::kCrashCounterKey);
        benchmark::DoNotOptimize(delegate.bundleURL());
    }
}

// Each iteration does one stat of the downloaded file, one counter read and one counter write,
// plus the same reset write as the delegate loop.
void BM_Baseline_StatReadWriteWrite(benchmark::State& state)
{
    Device device(true);
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    const auto file = device.sandbox.documents() / "ota" / "active" / "index.bundle";
    struct stat info;
    for (auto _ : state) {
        (void)defaults.setIntegerForKey(0, app::kCrashCounterKey);
        benchmark::DoNotOptimize(::stat(file.c_str(), &info));
        const auto n = defaults.integerForKey(app::kCrashCounterKey);
        (void)defaults.setIntegerForKey(n + 1, app::kCrashCounterKey);
    }
}

void BM_BundleURL_NoDownload(benchmark::State& state)
{
    Device device(false);
    app::ReactNativeDelegate delegate;
    for (auto _ : state)
        benchmark::DoNotOptimize(delegate.bundleURL());
}

// Each iteration does a stat that fails on the absent download and a main-bundle lookup of
// main.jsbundle.
void BM_Baseline_MissingStatAndResourceLookup(benchmark::State& state)
{
    Device device(false);
    const auto file = device.sandbox.documents() / "ota" / "active" / "index.bundle";
    auto& bundle = foundation::Bundle::mainBundle();
    struct stat info;
    for (auto _ : state) {
        benchmark::DoNotOptimize(::stat(file.c_str(), &info));
        benchmark::DoNotOptimize(bundle.URLForResourceWithExtension("main", "jsbundle"));
    }
}

BENCHMARK(BM_BundleURL_UsableDownload);
BENCHMARK(BM_Baseline_StatReadWriteWrite);
BENCHMARK(BM_BundleURL_NoDownload);
BENCHMARK(BM_Baseline_MissingStatAndResourceLookup);

} // namespace

// The strings must match the BENCHMARK names exactly, since printRatios skips a target without
// printing anything when either name was not measured.
int main(int argc, char** argv)
{
    // Each iteration of the usable-download pair also resets the counter, so both sides carry one
    // extra write: the ratio compares the selection with one stat, one read and one write.
    return bench::runWithRatios(argc, argv, {
        {"BM_BundleURL_UsableDownload", "BM_Baseline_StatReadWriteWrite", 1.2},
        {"BM_BundleURL_NoDownload", "BM_Baseline_MissingStatAndResourceLookup", 1.2},
    });
}
