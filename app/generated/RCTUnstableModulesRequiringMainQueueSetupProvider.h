#pragma once

// Generated list of React Native core modules that must be set up on the main queue: a constant,
// "AccessibilityManager", "Appearance", "AppState", "DeviceInfo", "PlatformConstants",
// "StatusBarManager", in that order.

#include "platform/react/RCTDependencyProvider.h"

namespace app {

class RCTUnstableModulesRequiringMainQueueSetupProvider {
public:
    // Inline, so that a call is the guard test and one load. Never destroyed; a std::vector
    // cannot be a constant of the program's data, so it is made on the first call.
    static const react::RCTStringList& modules()
    {
        static const react::RCTStringList* const modules = makeModules();
        return *modules;
    }

    RCTUnstableModulesRequiringMainQueueSetupProvider() = delete;

private:
    static const react::RCTStringList* makeModules();
};

} // namespace app
