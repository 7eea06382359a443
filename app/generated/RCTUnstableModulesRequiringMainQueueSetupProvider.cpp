/*
 * Allocates the six-name list once; the header's static pointer keeps it for the process.
 */
#include "app/generated/RCTUnstableModulesRequiringMainQueueSetupProvider.h"

namespace app {

const react::RCTStringList* RCTUnstableModulesRequiringMainQueueSetupProvider::makeModules()
{
    return new react::RCTStringList{
        "AccessibilityManager", "Appearance", "AppState", "DeviceInfo", "PlatformConstants", "StatusBarManager",
    };
}

} // namespace app
