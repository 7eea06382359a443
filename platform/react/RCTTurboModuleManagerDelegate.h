#pragma once

// What a runtime instance asks of the object that created it (React Native's factory): module
// providers, modules it sets up itself, and the modules that need main-queue set-up. Asked from
// whichever thread the instance runs on.

#include "platform/foundation/Class.h"
#include "platform/foundation/Object.h"
#include "platform/react/RCTDependencyProvider.h"

#include <memory>

namespace react {

class RCTTurboModuleManagerDelegate {
public:
    virtual ~RCTTurboModuleManagerDelegate() = default;

    // A module provider by module name (UTF-8); nullptr when there is none.
    virtual std::shared_ptr<foundation::Object> getModuleProvider(const char* name) = 0;
    // A module the delegate sets up itself for moduleClass; nullptr leaves the ordinary set-up.
    virtual std::shared_ptr<foundation::Object> getModuleInstanceFromClass(const foundation::Class& moduleClass) = 0;
    // Asked at every instance start while enableMainQueueModulesOnIOS is on.
    virtual const RCTStringList& unstableModulesRequiringMainQueueSetup() = 0;
};

} // namespace react
