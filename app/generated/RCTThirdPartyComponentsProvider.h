#pragma once

// The app's table of third-party component views: component name to view class, for the
// renderer's component-view registry.

#include "platform/react/RCTComponentViewClassMap.h"

namespace app {

class RCTThirdPartyComponentsProvider {
public:
    // Built on the first call from any thread, then never changed or destroyed; every call returns
    // the same map. A row whose class is not in the program is left out.
    static const react::RCTComponentViewClassMap& thirdPartyFabricComponents();
};

} // namespace app
