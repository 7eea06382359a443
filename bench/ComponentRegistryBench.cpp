// The component registry on the renderer's path: a lookup by name in the app's map, beside a
// dictionary keyed by string objects, and the registry call after its build, beside an atomic load.
// Also the class lookup the map is built from (NSClassFromString over the linked classes), beside a
// hash map keyed by name that holds the same classes.

#include "BenchRatio.h"
#include "app/generated/RCTThirdPartyComponentsProvider.h"
#include "platform/foundation/ClassRegistry.h"

#include <atomic>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using app::RCTThirdPartyComponentsProvider;

const std::vector<std::string_view>& presentNames()
{
    static const auto* const names = [] {
        auto* list = new std::vector<std::string_view>();
        for (const auto& entry : RCTThirdPartyComponentsProvider::thirdPartyFabricComponents())
            list->push_back(entry.first);
        return list;
    }();
    return *names;
}

// Names a renderer may ask for that the map lacks: React Native's own, other spellings, near misses.
const std::vector<std::string_view>& absentNames()
{
    static const std::vector<std::string_view> names = {
        "View", "Paragraph", "vectorcircle", "VectorCircles", "NativeStackHeaderSetuX", "EmbeddedWebViews",
        "AnimationPlayer", "NativeScreenNavContaine",
    };
    return names;
}

// A dictionary keyed by string objects: every lookup first makes a string of the name.
const std::unordered_map<std::string, const foundation::Class*>& stringKeyedMap()
{
    static const auto* const map = [] {
        auto* copy = new std::unordered_map<std::string, const foundation::Class*>();
        for (const auto& [name, cls] : RCTThirdPartyComponentsProvider::thirdPartyFabricComponents())
            copy->emplace(std::string(name), cls);
        return copy;
    }();
    return *map;
}

void lookUpInRegistry(benchmark::State& state, const std::vector<std::string_view>& names)
{
    const auto& map = RCTThirdPartyComponentsProvider::thirdPartyFabricComponents();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(names[i]));
        i = i + 1 == names.size() ? 0 : i + 1;
    }
}

void lookUpInStringKeyedMap(benchmark::State& state, const std::vector<std::string_view>& names)
{
    const auto& map = stringKeyedMap();
    std::size_t i = 0;
    for (auto _ : state) {
        auto found = map.find(std::string(names[i]));
        benchmark::DoNotOptimize(found == map.end() ? nullptr : found->second);
        i = i + 1 == names.size() ? 0 : i + 1;
    }
}

void BM_Registry_FindPresent(benchmark::State& state) { lookUpInRegistry(state, presentNames()); }
void BM_Baseline_StringKeyedFindPresent(benchmark::State& state) { lookUpInStringKeyedMap(state, presentNames()); }
void BM_Registry_FindAbsent(benchmark::State& state) { lookUpInRegistry(state, absentNames()); }
void BM_Baseline_StringKeyedFindAbsent(benchmark::State& state) { lookUpInStringKeyedMap(state, absentNames()); }

void BM_Registry_CallAfterBuild(benchmark::State& state)
{
    RCTThirdPartyComponentsProvider::thirdPartyFabricComponents();
    for (auto _ : state)
        benchmark::DoNotOptimize(&RCTThirdPartyComponentsProvider::thirdPartyFabricComponents());
}

// The runtime names of the map's classes, and names no class bears.
const std::vector<std::string_view>& presentClassNames()
{
    static const auto* const names = [] {
        auto* list = new std::vector<std::string_view>();
        for (const auto& entry : RCTThirdPartyComponentsProvider::thirdPartyFabricComponents())
            list->push_back(foundation::NSStringFromClass(*entry.second));
        return list;
    }();
    return *names;
}

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using ClassTable = std::unordered_map<std::string, const foundation::Class*, NameHash, std::equal_to<>>;

// A hash map of the same classes keyed by name, found without making a string.
const ClassTable& classTable()
{
    static const auto* const table = [] {
        auto* copy = new ClassTable();
        for (std::string_view name : presentClassNames())
            copy->emplace(std::string(name), foundation::NSClassFromString(name));
        return copy;
    }();
    return *table;
}

void lookUpClasses(benchmark::State& state, const std::vector<std::string_view>& names)
{
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(foundation::NSClassFromString(names[i]));
        i = i + 1 == names.size() ? 0 : i + 1;
    }
}

void lookUpInClassTable(benchmark::State& state, const std::vector<std::string_view>& names)
{
    const auto& table = classTable();
    std::size_t i = 0;
    for (auto _ : state) {
        auto found = table.find(names[i]);
        benchmark::DoNotOptimize(found == table.end() ? nullptr : found->second);
        i = i + 1 == names.size() ? 0 : i + 1;
    }
}

void BM_ClassFromString_Present(benchmark::State& state) { lookUpClasses(state, presentClassNames()); }
void BM_Baseline_ClassTableFindPresent(benchmark::State& state) { lookUpInClassTable(state, presentClassNames()); }
void BM_ClassFromString_Absent(benchmark::State& state) { lookUpClasses(state, absentNames()); }
void BM_Baseline_ClassTableFindAbsent(benchmark::State& state) { lookUpInClassTable(state, absentNames()); }

void BM_Baseline_AtomicPointerLoad(benchmark::State& state)
{
    static std::atomic<const react::RCTComponentViewClassMap*> stored{
        &RCTThirdPartyComponentsProvider::thirdPartyFabricComponents()};
    for (auto _ : state)
        benchmark::DoNotOptimize(stored.load(std::memory_order_acquire));
}

BENCHMARK(BM_Registry_FindPresent);
BENCHMARK(BM_Baseline_StringKeyedFindPresent);
BENCHMARK(BM_Registry_FindAbsent);
BENCHMARK(BM_Baseline_StringKeyedFindAbsent);
BENCHMARK(BM_Registry_CallAfterBuild);
BENCHMARK(BM_Baseline_AtomicPointerLoad);
BENCHMARK(BM_ClassFromString_Present);
BENCHMARK(BM_Baseline_ClassTableFindPresent);
BENCHMARK(BM_ClassFromString_Absent);
BENCHMARK(BM_Baseline_ClassTableFindAbsent);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, {
        {"BM_Registry_FindPresent", "BM_Baseline_StringKeyedFindPresent", 0.5},
        {"BM_Registry_FindAbsent", "BM_Baseline_StringKeyedFindAbsent", 0.5},
        {"BM_Registry_CallAfterBuild", "BM_Baseline_AtomicPointerLoad", 1.5},
        {"BM_ClassFromString_Present", "BM_Baseline_ClassTableFindPresent", 2.0},
        {"BM_ClassFromString_Absent", "BM_Baseline_ClassTableFindAbsent", 2.0},
    });
}
