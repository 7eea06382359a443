// Asks the generated registries for the first time from 16 threads released at once, then checks
// that every thread got the same objects and that each value was built once. Prints "ok" and
// exits 0, or names what differed and exits 1. Meant to run in a fresh process each time.

#include "app/generated/RCTModuleProviders.h"
#include "app/generated/RCTModulesConformingToProtocolsProvider.h"
#include "app/generated/RCTThirdPartyComponentsProvider.h"

#include <array>
#include <cstdio>
#include <latch>
#include <thread>

namespace {

constexpr std::size_t kThreads = 16;
constexpr std::size_t kComponentRows = 58;

struct Answers {
    const void* moduleProviders = nullptr;
    const void* moduleProvider = nullptr;  // the one provider object in the map
    const void* imageURLLoaders = nullptr;
    const void* imageDataDecoders = nullptr;
    const void* requestHandlers = nullptr;
    const void* components = nullptr;

    bool operator==(const Answers&) const = default;
};

} // namespace

int main()
{
    std::array<Answers, kThreads> answers;
    std::latch start(kThreads);
    std::array<std::thread, kThreads> threads;
    for (std::size_t i = 0; i < kThreads; ++i) {
        threads[i] = std::thread([&, i] {
            start.arrive_and_wait();
            Answers& mine = answers[i];
            // Threads take the registries in different orders, so that each is first asked by several.
            for (std::size_t step = 0; step < 3; ++step) {
                switch ((i + step) % 3) {
                case 0: {
                    const auto& providers = app::RCTModuleProviders::moduleProviders();
                    mine.moduleProviders = &providers;
                    mine.moduleProvider = providers.empty() ? nullptr : providers.begin()->second.get();
                    break;
                }
                case 1:
                    mine.imageURLLoaders = &app::RCTModulesConformingToProtocolsProvider::imageURLLoaderClassNames();
                    mine.imageDataDecoders = &app::RCTModulesConformingToProtocolsProvider::imageDataDecoderClassNames();
                    mine.requestHandlers = &app::RCTModulesConformingToProtocolsProvider::URLRequestHandlerClassNames();
                    break;
                default:
                    mine.components = &app::RCTThirdPartyComponentsProvider::thirdPartyFabricComponents();
                    break;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    for (std::size_t i = 1; i < kThreads; ++i) {
        if (!(answers[i] == answers[0])) {
            std::printf("thread %zu got other objects than thread 0\n", i);
            return 1;
        }
    }
    if (answers[0].moduleProvider == nullptr || app::RCTModuleProviders::moduleProviders().size() != 1) {
        std::printf("the module providers are not the one web-view provider\n");
        return 1;
    }
    if (answers[0].imageURLLoaders != &react::RCTEmptyStringList() || answers[0].imageDataDecoders != &react::RCTEmptyStringList() ||
        answers[0].requestHandlers != &react::RCTEmptyStringList()) {
        std::printf("a class-name list is not the shared empty list\n");
        return 1;
    }
    // One build looks each row's class up once; a second build would have doubled the count.
    if (app::RCTThirdPartyComponentsProvider::classLookupsForTesting() != kComponentRows) {
        std::printf("the component map was built %zu lookups' worth, not once\n",
                    app::RCTThirdPartyComponentsProvider::classLookupsForTesting());
        return 1;
    }
    std::printf("ok\n");
    return 0;
}
