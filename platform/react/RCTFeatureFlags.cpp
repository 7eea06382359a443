/*
 * Keeps the one flag in an atomic so that tests can override it while other threads read it.
 * Release stores pair with acquire loads, and the reset returns the flag to its default.
 */
#include "platform/react/RCTFeatureFlags.h"

#include <atomic>

namespace react {
namespace {

// React Native's default and every release-level override keep it off.
constexpr bool kEnableMainQueueModulesOnIOSDefault = false;
std::atomic<bool> enableMainQueueModulesOnIOSValue{kEnableMainQueueModulesOnIOSDefault};

} // namespace

bool ReactNativeFeatureFlags::enableMainQueueModulesOnIOS()
{
    return enableMainQueueModulesOnIOSValue.load(std::memory_order_acquire);
}

void ReactNativeFeatureFlags::overrideEnableMainQueueModulesOnIOSForTesting(bool enabled)
{
    enableMainQueueModulesOnIOSValue.store(enabled, std::memory_order_release);
}

void ReactNativeFeatureFlags::dangerouslyResetForTesting()
{
    // Restores the constant default, not any earlier override.
    enableMainQueueModulesOnIOSValue.store(kEnableMainQueueModulesOnIOSDefault, std::memory_order_release);
}

} // namespace react
