#pragma once

// The module framework's base application delegate: forwards every life-cycle event to the
// registered subscribers through SubscriberManager and holds the React Native factory that the app
// binds to it. Its own launch, open-URL and continue-user-activity operations are the subscriber
// step alone.

#include "platform/react/RCTReactNativeFactory.h"
#include "platform/uikit/UIApplicationDelegate.h"

#include <memory>

namespace modules {

class ModuleFrameworkAppDelegate : public uikit::UIApplicationDelegate {
public:
    bool respondsToSelector(std::string_view selector) const override;

    bool applicationDidFinishLaunchingWithOptions(uikit::UIApplication& application,
                                                  const foundation::DictionaryRef& launchOptions) override;
    bool applicationOpenURLOptions(uikit::UIApplication& application, const foundation::URL& url,
                                   const foundation::DictionaryRef& options) override;
    bool applicationContinueUserActivityRestorationHandler(uikit::UIApplication& application,
                                                           const std::shared_ptr<foundation::NSUserActivity>& activity,
                                                           uikit::RestorationHandler restorationHandler) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(uikit::UIApplication& application,
                                                                    const std::vector<std::uint8_t>& deviceToken) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(uikit::UIApplication& application,
                                                                    const foundation::Error& error) override;
    void applicationHandleEventsForBackgroundURLSessionCompletionHandler(uikit::UIApplication& application,
                                                                         const std::string& identifier,
                                                                         std::function<void()> completionHandler) override;

    // The bind-factory hook: holds the factory strongly as its own, replacing any earlier one.
    void bindReactNativeFactory(std::shared_ptr<react::RCTReactNativeFactory> factory);
    const std::shared_ptr<react::RCTReactNativeFactory>& factory() const { return factory_; }

private:
    std::shared_ptr<react::RCTReactNativeFactory> factory_;
};

} // namespace modules
