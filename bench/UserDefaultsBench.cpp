// What the settings store costs a launch: opening it and reading the crash counter, for a store
// already on disk, for one not made yet, and the first write that makes it.

#include "TestSupport.h"
#include "platform/foundation/UserDefaults.h"

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;
constexpr char kKey[] = "ota_consecutive_crashes";

void BM_OpenAndRead_ExistingStore(benchmark::State& state)
{
    testing_support::TempDir dir;
    const auto file = dir.path() / "store.sqlite";
    (void)(*foundation::UserDefaults::open(file))->setIntegerForKey(1, kKey);
    for (auto _ : state) {
        auto store = foundation::UserDefaults::open(file);
        benchmark::DoNotOptimize((*store)->integerForKey(kKey));
    }
}
BENCHMARK(BM_OpenAndRead_ExistingStore);

void BM_OpenAndRead_MissingStore(benchmark::State& state)
{
    testing_support::TempDir dir;
    for (auto _ : state) {
        auto store = foundation::UserDefaults::open(dir.path() / "store.sqlite");
        benchmark::DoNotOptimize((*store)->integerForKey(kKey));
    }
}
BENCHMARK(BM_OpenAndRead_MissingStore);

void BM_FirstWrite_CreatesTheStore(benchmark::State& state)
{
    testing_support::TempDir dir;
    int round = 0;
    for (auto _ : state) {
        const auto file = dir.path() / ("store" + std::to_string(++round) + ".sqlite");
        auto store = foundation::UserDefaults::open(file);
        benchmark::DoNotOptimize((*store)->setIntegerForKey(1, kKey));
    }
}
BENCHMARK(BM_FirstWrite_CreatesTheStore)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
