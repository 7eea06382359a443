#pragma once

// The notifications package: its ten modules and its subscriber, which hands the outcome of the
// app's registration for remote notifications (the device token as lowercase hex text, or the
// failure) to the package's push-token listeners.

#include "platform/foundation/Error.h"
#include "platform/modules/ApplicationDelegateSubscriber.h"
#include "platform/modules/Module.h"

#include <memory>
#include <string>

namespace packages {

#define NOTIFICATIONS_MODULE(ClassName)                                        \
    class ClassName final : public modules::Module {                          \
    public:                                                                    \
        static constexpr std::string_view kClassName = #ClassName;             \
        using Module::Module;                                                  \
        modules::ModuleDefinition definition() const override;               \
    }

NOTIFICATIONS_MODULE(BackgroundNotificationsModule);
NOTIFICATIONS_MODULE(BadgeCountModule);
NOTIFICATIONS_MODULE(NotificationCategoriesModule);
NOTIFICATIONS_MODULE(NotificationEventsModule);
NOTIFICATIONS_MODULE(ForegroundPresentationModule);
NOTIFICATIONS_MODULE(NotificationPermissionsModule);
NOTIFICATIONS_MODULE(PresentedNotificationsModule);
NOTIFICATIONS_MODULE(PushTokenModule);
NOTIFICATIONS_MODULE(LocalNotificationsModule);
NOTIFICATIONS_MODULE(PushRegistrationModule);

#undef NOTIFICATIONS_MODULE

class PushTokenListener {
public:
    virtual ~PushTokenListener() = default;
    virtual void onDidRegisterWithDeviceToken(const std::string& deviceToken) = 0;
    virtual void onDidFailToRegisterWithError(const foundation::Error& error) = 0;
};

// The listeners are held weakly: one that is gone is simply not called. From any thread; listeners
// are called on the thread that reports, outside the list's lock.
void addPushTokenListener(std::weak_ptr<PushTokenListener> listener);

class NotificationsSubscriber final : public modules::ApplicationDelegateSubscriber {
public:
    static constexpr std::string_view kClassName = "NotificationsSubscriber";
    static const foundation::Class& classObject() { return modules::subscriberClassObject<NotificationsSubscriber>(); }

    bool respondsToSelector(std::string_view selector) const override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(uikit::UIApplication& application,
                                                                    const std::vector<std::uint8_t>& deviceToken) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(uikit::UIApplication& application,
                                                                    const foundation::Error& error) override;
};

} // namespace packages
