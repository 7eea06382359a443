#pragma once

// Generated list of React Native core modules that must be set up on the main queue: a constant,
// "AccessibilityManager", "Appearance", "AppState", "DeviceInfo", "PlatformConstants",
// "StatusBarManager", in that order.

#include "platform/react/RCTDependencyProvider.h"

namespace app {

class RCTUnstableModulesRequiringMainQueueSetupProvider {
public:
    static const react::RCTStringList& modules();

    RCTUnstableModulesRequiringMainQueueSetupProvider() = delete;
};

} // namespace app
