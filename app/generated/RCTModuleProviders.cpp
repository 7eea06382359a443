/*
 * Builds the module-name-to-provider map from a table of class names. Each class is looked up by
 * name and instantiated, and the instance is kept only when it answers the turbo-module selector.
 * A failing row is logged and skipped, so the map can be smaller than the table.
 */
#include "app/generated/RCTModuleProviders.h"

#include "platform/foundation/ClassRegistry.h"
#include "platform/react/RCTLog.h"
#include "platform/react/RCTTurboModule.h"

#include <string>

namespace app {
namespace {

// One row, whose module name and provider class name are the same string.
constexpr RCTModuleProviderEntry kModuleProviders[] = {
    {"EmbeddedWebViewModule", "EmbeddedWebViewModule"},
};

} // namespace

react::RCTModuleProviderMap RCTModuleProviders::buildModuleProviders(std::span<const RCTModuleProviderEntry> table)
{
    react::RCTModuleProviderMap providers;
    // The table size is an upper bound; rows that fail leave the map smaller than reserved.
    providers.reserve(table.size());
    for (const auto& [moduleName, providerClassName] : table) {
        const foundation::Class* providerClass = foundation::NSClassFromString(providerClassName);
        if (providerClass == nullptr) {
            RCTLogError("Module provider " + std::string(providerClassName) + " cannot be found in the runtime");
            continue;
        }
        auto provider = providerClass->createInstance();
        // Covers both an empty instance from createInstance() and one that does not answer the
        // selector, with the same message.
        if (!provider || !provider->respondsToSelector(react::kGetTurboModuleSelector)) {
            RCTLogError("Module provider " + std::string(providerClassName) + " does not conform to RCTModuleProvider");
            continue;
        }
        providers.emplace(std::string(moduleName), std::move(provider));
    }
    return providers;
}

react::RCTModuleProviderMap RCTModuleProviders::buildAppModuleProviders()
{
    // The fixed array converts to the span the general build takes.
    return buildModuleProviders(kModuleProviders);
}

} // namespace app
