#pragma once

// The app's table of third-party component views: component name to view class, for the
// renderer's component-view registry.

#include "platform/react/RCTComponentViewClassMap.h"

#include <cstddef>

namespace app {

class RCTThirdPartyComponentsProvider {
public:
    // Built on the first call from any thread, then never changed or destroyed; every call returns
    // the same map. A row whose class is not in the program is left out and logged.
    static const react::RCTComponentViewClassMap& thirdPartyFabricComponents()
    {
        // Defined here so that a call after the build is one guard test and one load. Never
        // destroyed: the renderer may still look components up while the process exits.
        static const react::RCTComponentViewClassMap* const map = buildThirdPartyFabricComponents();
        return *map;
    }

    // How many class lookups by name the builds have made so far: the table's size once built.
    static std::size_t classLookupsForTesting();

private:
    // All lookups of the table's classes by name, then the map in one step.
    static const react::RCTComponentViewClassMap* buildThirdPartyFabricComponents();
};

} // namespace app
