#pragma once

// What the renderer's component-view registry asks of its third-party component provider.

#include "platform/react/RCTComponentViewClassMap.h"

namespace react {

class RCTComponentViewFactoryComponentProvider {
public:
    virtual ~RCTComponentViewFactoryComponentProvider() = default;
    virtual const RCTComponentViewClassMap& thirdPartyFabricComponents() const = 0;
};

} // namespace react
