#pragma once

// The runtime delegate: tells React Native which JavaScript bundle to run. It answers the bundle
// downloaded by an over-the-air update ("ota/active/index.bundle" under Documents) while that file
// is present, not empty and not under suspicion of a crash loop; otherwise the embedded bundle
// ("main.jsbundle"); otherwise no location.
//
// The crash-loop guard: each choice of the downloaded bundle adds one to the persisted counter
// "ota_consecutive_crashes" and schedules, ten seconds later on the main queue, a reset to zero. A
// process that ends first leaves its increment standing; once the counter stands at three when the
// downloaded bundle is found, that bundle's folder is deleted and the embedded bundle is used.

#include "platform/modules/ModuleFrameworkFactoryDelegate.h"

#include <chrono>
#include <cstdint>
#include <string_view>

namespace app {

inline constexpr std::string_view kCrashCounterKey = "ota_consecutive_crashes";
inline constexpr std::string_view kDownloadedBundlePath = "ota/active/index.bundle";
inline constexpr std::string_view kDownloadedBundleFolder = "ota/active";
inline constexpr std::int64_t kCrashLoopThreshold = 3;
inline constexpr std::chrono::seconds kStabilityDelay{10};

class ReactNativeDelegate : public modules::ModuleFrameworkFactoryDelegate {
public:
    // Runs the selection on every call: may change the crash counter, schedule a stability reset
    // and delete the folder "ota/active". Any thread; never blocks on the main queue.
    BundleLocation bundleURL() override;
    // The bridge's own URL when it has one, with no other effect; otherwise bundleURL().
    BundleLocation sourceURLForBridge(react::RCTBridge& bridge) override;
};

} // namespace app
