#pragma once

// Generated registry of module providers: module name -> provider object, built once on the first
// request from the module-provider table, then shared by every runtime instance until the process
// ends. Safe from any thread.

#include "platform/react/RCTDependencyProvider.h"

#include <span>
#include <string_view>

namespace app {

struct RCTModuleProviderEntry {
    std::string_view moduleName;
    std::string_view providerClassName;
};

class RCTModuleProviders {
public:
    // Inline, so that a call after the build is the guard test and one load.
    static const react::RCTModuleProviderMap& moduleProviders()
    {
        // Built once, never destroyed: runtime threads may still ask while the process exits.
        static const react::RCTModuleProviderMap* const providers = new react::RCTModuleProviderMap(buildAppModuleProviders());
        return *providers;
    }

    // The build behind moduleProviders(), over any table: a class that is not found, or whose
    // instance does not answer "getTurboModule:", is logged at error level and left out.
    static react::RCTModuleProviderMap buildModuleProviders(std::span<const RCTModuleProviderEntry> table);

    RCTModuleProviders() = delete;

private:
    // The build over the app's own table.
    static react::RCTModuleProviderMap buildAppModuleProviders();
};

} // namespace app
