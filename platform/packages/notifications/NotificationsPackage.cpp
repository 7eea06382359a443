/*
 * Gives each of the ten notification modules a name and two string lists. It also relays the
 * outcome of remote-notification registration from the application delegate to push-token
 * listeners. The listeners sit in one process-wide list of weak pointers: addPushTokenListener
 * appends to it, and each of the subscriber's two callbacks snapshots the live entries under the
 * list's lock and then calls them. A successful registration reaches listeners as the device token
 * in lowercase hex. A failure reaches them as the unchanged error.
 */
#include "platform/packages/notifications/NotificationsPackage.h"

#include <functional>
#include <mutex>
#include <vector>

namespace packages {

namespace {

// Weak entries mean registering never keeps a listener alive; a destroyed listener is skipped
// rather than called. Duplicate adds are not filtered, so a listener added twice is called twice.
class PushTokenListeners {
public:
    void add(std::weak_ptr<PushTokenListener> listener)
    {
        std::lock_guard lock(mutex_);
        // Dead entries are pruned on every add, so the vector does not grow with expired
        // listeners; entries that expire between adds stay until the next add.
        std::erase_if(listeners_, [](const auto& weak) { return weak.expired(); });
        listeners_.push_back(std::move(listener));
    }

    void notify(const std::function<void(PushTokenListener&)>& call)
    {
        // Live listeners are copied under the lock and called after it is released. A listener can
        // therefore call addPushTokenListener, which takes the same mutex, without deadlocking,
        // and each stays alive for its own call.
        std::vector<std::shared_ptr<PushTokenListener>> live;
        {
            std::lock_guard lock(mutex_);
            for (const auto& weak : listeners_) {
                if (auto listener = weak.lock())
                    live.push_back(std::move(listener));
            }
        }
        for (const auto& listener : live)
            call(*listener);
    }

private:
    std::mutex mutex_;
    std::vector<std::weak_ptr<PushTokenListener>> listeners_;
};

PushTokenListeners& pushTokenListeners()
{
    // Heap-allocated and never deleted, so it is never destroyed at exit; the function-local
    // static is initialised once even when first reached from several threads.
    static auto* const listeners = new PushTokenListeners;
    return *listeners;
}

// High nibble first, two characters per byte: {0x0A, 0xFF} gives "0aff", and an empty vector gives
// an empty string.
std::string hexText(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

} // namespace

modules::ModuleDefinition BackgroundNotificationsModule::definition() const
{
    return {"NativeBackgroundNotifications", {"registerTask", "unregisterTask"}, {}};
}

modules::ModuleDefinition BadgeCountModule::definition() const
{
    return {"NativeBadgeCount", {"badgeCount", "setBadgeCount"}, {}};
}

modules::ModuleDefinition NotificationCategoriesModule::definition() const
{
    return {"NativeNotificationCategories", {"categories", "setCategory", "removeCategory"}, {}};
}

modules::ModuleDefinition NotificationEventsModule::definition() const
{
    return {"NativeNotificationEvents",
            {"lastResponse", "clearLastResponse"},
            {"onNotification", "onResponse", "onResponseCleared"}};
}

modules::ModuleDefinition ForegroundPresentationModule::definition() const
{
    return {"NativeForegroundPresentation", {"answerPresentation"}, {"onPresentationAsked", "onPresentationTimeout"}};
}

modules::ModuleDefinition NotificationPermissionsModule::definition() const
{
    return {"NativeNotificationPermissions", {"permissions", "requestPermissions"}, {}};
}

modules::ModuleDefinition PresentedNotificationsModule::definition() const
{
    return {"NativePresentedNotifications", {"presented", "dismiss", "dismissAll"}, {}};
}

modules::ModuleDefinition PushTokenModule::definition() const
{
    return {"NativePushToken", {"pushToken", "unregister"}, {"onPushToken"}};
}

modules::ModuleDefinition LocalNotificationsModule::definition() const
{
    return {"NativeLocalNotifications", {"scheduled", "schedule", "cancel", "cancelAll", "nextTriggerDate"}, {}};
}

modules::ModuleDefinition PushRegistrationModule::definition() const
{
    return {"NativePushRegistration", {"installationIdentifier", "registrationInfo", "setRegistrationInfo"}, {}};
}

void addPushTokenListener(std::weak_ptr<PushTokenListener> listener)
{
    pushTokenListeners().add(std::move(listener));
}

// Claims the two registration callbacks on top of whatever the base class answers, so both reach
// this subscriber.
bool NotificationsSubscriber::respondsToSelector(std::string_view selector) const
{
    return selector == uikit::selectors::didRegisterForRemoteNotifications
        || selector == uikit::selectors::didFailToRegisterForRemoteNotifications
        || modules::ApplicationDelegateSubscriber::respondsToSelector(selector);
}

void NotificationsSubscriber::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    uikit::UIApplication&, const std::vector<std::uint8_t>& deviceToken)
{
    const std::string token = hexText(deviceToken);
    // notify returns only after every listener has run, so capturing the local token by reference
    // stays valid.
    pushTokenListeners().notify([&token](PushTokenListener& listener) { listener.onDidRegisterWithDeviceToken(token); });
}

void NotificationsSubscriber::applicationDidFailToRegisterForRemoteNotificationsWithError(uikit::UIApplication&,
                                                                                          const foundation::Error& error)
{
    pushTokenListeners().notify([&error](PushTokenListener& listener) { listener.onDidFailToRegisterWithError(error); });
}

} // namespace packages
