// The property-list pre-scan counts each shared object at every reference but walks it once: a
// list whose objects are each referred to three times costs about what the same list with each
// referred to once does, far below the cost of the copies it counts.

#include "BenchRatio.h"
#include "PropertyListBytes.h"
#include "platform/foundation/PropertyList.h"

#include <string>
#include <vector>

namespace {

constexpr int kStrings = 12;
constexpr std::size_t kStringBytes = 330 << 10; // twelve of them: near the 4 MB file-size cap

// A top array referring `times` times to each of kStrings distinct strings.
std::string sharedStrings(int times)
{
    std::string top;
    for (int t = 0; t < times; ++t) {
        for (int i = 1; i <= kStrings; ++i)
            top.push_back(static_cast<char>(i));
    }
    std::vector<std::string> objects{testing_support::withLength('\xAF', static_cast<std::uint32_t>(top.size()), top)};
    for (int i = 0; i < kStrings; ++i)
        objects.push_back(testing_support::asciiText(kStringBytes));
    return testing_support::binaryPropertyList(objects);
}

void preScan(benchmark::State& state, const std::string& data)
{
    for (auto _ : state) {
        auto bound = foundation::propertyListNestingBound(data, foundation::kPropertyListMaxDepth);
        if (!bound)
            state.SkipWithError(bound.error().message.c_str());
        benchmark::DoNotOptimize(bound);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_PreScan_Unshared(benchmark::State& state)
{
    preScan(state, sharedStrings(1));
}

void BM_PreScan_SharedThreeTimes(benchmark::State& state)
{
    preScan(state, sharedStrings(3));
}

BENCHMARK(BM_PreScan_Unshared);
BENCHMARK(BM_PreScan_SharedThreeTimes);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, {
        {"BM_PreScan_SharedThreeTimes", "BM_PreScan_Unshared", 1.3},
    });
}
