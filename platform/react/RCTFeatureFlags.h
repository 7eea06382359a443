#pragma once

// React Native's feature flags that this runtime reads. Defaults are React Native's own; tests
// override them for a scope.

namespace react {

class ReactNativeFeatureFlags {
public:
    // Off by default: while off, the list of modules requiring main-queue set-up is never read.
    static bool enableMainQueueModulesOnIOS();
    static void overrideEnableMainQueueModulesOnIOSForTesting(bool enabled);
    static void dangerouslyResetForTesting();
};

} // namespace react
