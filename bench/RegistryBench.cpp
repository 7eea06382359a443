// The dependency provider's registries after their build, beside a plain acquire load of an atomic
// pointer; through the provider object, beside that load behind one virtual call. Each benchmark
// also counts the allocations its loop makes, which must be none.

#include "BenchRatio.h"
#include "app/generated/RCTAppDependencyProvider.h"
#include "app/generated/RCTModuleProviders.h"
#include "app/generated/RCTModulesConformingToProtocolsProvider.h"
#include "app/generated/RCTUnstableModulesRequiringMainQueueSetupProvider.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Counts every call of the replaced global operator new below, from any code in the program;
// measure reads it before and after a loop.
std::atomic<std::size_t> allocations{0};

} // namespace

// A request for zero bytes asks malloc for one, so a successful call never hands back a null
// pointer; a failed malloc throws as the standard operator new does.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Memory from the operator new above comes from malloc, so both forms of delete hand it back to
// free.
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    std::free(p);
}

[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using app::RCTModuleProviders;
using app::RCTModulesConformingToProtocolsProvider;
using app::RCTUnstableModulesRequiringMainQueueSetupProvider;

// The call before the first read of the counter lets a registry build its list, and allocate for
// it, outside the count. The right side of the assignment is evaluated first, so the counter's own
// map entry is not counted. "allocs" is the total over all iterations, so any value above 0 means
// some iteration allocated.
template <typename Call>
void measure(benchmark::State& state, Call call)
{
    call(); // the build happens before the loop
    const std::size_t before = allocations.load(std::memory_order_relaxed);
    for (auto _ : state)
        benchmark::DoNotOptimize(call());
    state.counters["allocs"] = static_cast<double>(allocations.load(std::memory_order_relaxed) - before);
}

void BM_Baseline_AtomicPointerLoad(benchmark::State& state)
{
    // A static, so every run of this benchmark loads the same pointer; it holds the empty string
    // list and is never stored to, which makes the load the floor the registry accessors are
    // compared with.
    static std::atomic<const react::RCTStringList*> stored{&react::RCTEmptyStringList()};
    measure(state, [] { return stored.load(std::memory_order_acquire); });
}

void BM_ModuleProviders(benchmark::State& state)
{
    // Each accessor returns a reference; taking its address gives a pointer, the same kind of
    // result the baseline returns.
    measure(state, [] { return &RCTModuleProviders::moduleProviders(); });
}
void BM_ImageURLLoaderClassNames(benchmark::State& state)
{
    measure(state, [] { return &RCTModulesConformingToProtocolsProvider::imageURLLoaderClassNames(); });
}
void BM_ImageDataDecoderClassNames(benchmark::State& state)
{
    measure(state, [] { return &RCTModulesConformingToProtocolsProvider::imageDataDecoderClassNames(); });
}
void BM_URLRequestHandlerClassNames(benchmark::State& state)
{
    measure(state, [] { return &RCTModulesConformingToProtocolsProvider::URLRequestHandlerClassNames(); });
}
void BM_MainQueueModules(benchmark::State& state)
{
    measure(state, [] { return &RCTUnstableModulesRequiringMainQueueSetupProvider::modules(); });
}

// The baseline for calls through the provider: the atomic load behind one virtual call.
class LoadBehindVirtualCall {
public:
    virtual ~LoadBehindVirtualCall() = default;
    // Pure virtual, so a call through a base pointer has to be dispatched unless the optimiser
    // knows the dynamic type.
    virtual const react::RCTStringList* load() const = 0;
};
class AtomicLoad : public LoadBehindVirtualCall {
public:
    // Out of line, as the provider's operations are: the call stays a call.
    [[gnu::noinline]] const react::RCTStringList* load() const override { return stored_.load(std::memory_order_acquire); }

private:
    // Holds the empty string list, as the plain baseline does, so the two baselines differ only by
    // the call.
    std::atomic<const react::RCTStringList*> stored_{&react::RCTEmptyStringList()};
};

// Hides the object's dynamic type from the optimiser, as a caller holding the protocol would.
template <typename T>
const T* opaque(const T* object)
{
    // DoNotOptimize makes the optimiser treat the pointer as possibly changed, so it cannot learn
    // the dynamic type and turn the virtual call into a direct one.
    benchmark::DoNotOptimize(object);
    return object;
}

void BM_Baseline_AtomicLoadBehindVirtualCall(benchmark::State& state)
{
    // A static, so the object outlives the benchmark runs that use it.
    static const AtomicLoad load;
    const LoadBehindVirtualCall* object = opaque<LoadBehindVirtualCall>(&load);
    measure(state, [object] { return object->load(); });
}

const react::RCTDependencyProvider* provider()
{
    // Built on the first call and shared by all five provider benchmarks.
    static const app::RCTAppDependencyProvider instance;
    return opaque<react::RCTDependencyProvider>(&instance);
}

void BM_Provider_ModuleProviders(benchmark::State& state)
{
    const auto* p = provider();
    measure(state, [p] { return &p->moduleProviders(); });
}
void BM_Provider_ImageURLLoaderClassNames(benchmark::State& state)
{
    const auto* p = provider();
    measure(state, [p] { return &p->imageURLLoaderClassNames(); });
}
void BM_Provider_ImageDataDecoderClassNames(benchmark::State& state)
{
    const auto* p = provider();
    measure(state, [p] { return &p->imageDataDecoderClassNames(); });
}
void BM_Provider_URLRequestHandlerClassNames(benchmark::State& state)
{
    const auto* p = provider();
    measure(state, [p] { return &p->URLRequestHandlerClassNames(); });
}
void BM_Provider_MainQueueModules(benchmark::State& state)
{
    const auto* p = provider();
    measure(state, [p] { return &p->unstableModulesRequiringMainQueueSetup(); });
}

BENCHMARK(BM_Baseline_AtomicPointerLoad);
BENCHMARK(BM_ModuleProviders);
BENCHMARK(BM_ImageURLLoaderClassNames);
BENCHMARK(BM_ImageDataDecoderClassNames);
BENCHMARK(BM_URLRequestHandlerClassNames);
BENCHMARK(BM_MainQueueModules);
BENCHMARK(BM_Baseline_AtomicLoadBehindVirtualCall);
BENCHMARK(BM_Provider_ModuleProviders);
BENCHMARK(BM_Provider_ImageURLLoaderClassNames);
BENCHMARK(BM_Provider_ImageDataDecoderClassNames);
BENCHMARK(BM_Provider_URLRequestHandlerClassNames);
BENCHMARK(BM_Provider_MainQueueModules);

} // namespace

int main(int argc, char** argv)
{
    // Registry accessors are paired with the plain atomic load, and calls through the provider
    // with the load behind a virtual call, each pair with the factor 1.5.
    return bench::runWithRatios(argc, argv, {
        {"BM_ModuleProviders", "BM_Baseline_AtomicPointerLoad", 1.5},
        {"BM_ImageURLLoaderClassNames", "BM_Baseline_AtomicPointerLoad", 1.5},
        {"BM_ImageDataDecoderClassNames", "BM_Baseline_AtomicPointerLoad", 1.5},
        {"BM_URLRequestHandlerClassNames", "BM_Baseline_AtomicPointerLoad", 1.5},
        {"BM_MainQueueModules", "BM_Baseline_AtomicPointerLoad", 1.5},
        {"BM_Provider_ModuleProviders", "BM_Baseline_AtomicLoadBehindVirtualCall", 1.5},
        {"BM_Provider_ImageURLLoaderClassNames", "BM_Baseline_AtomicLoadBehindVirtualCall", 1.5},
        {"BM_Provider_ImageDataDecoderClassNames", "BM_Baseline_AtomicLoadBehindVirtualCall", 1.5},
        {"BM_Provider_URLRequestHandlerClassNames", "BM_Baseline_AtomicLoadBehindVirtualCall", 1.5},
        {"BM_Provider_MainQueueModules", "BM_Baseline_AtomicLoadBehindVirtualCall", 1.5},
    });
}
