#pragma once

// The process-wide list of application-delegate subscribers, filled at class loading (before
// main) and then only read, and the class-level operations that offer an application event to
// every subscriber that implements its callback, in registration order, with no early stop.

#include "platform/uikit/UIApplicationDelegate.h"

#include <memory>
#include <vector>

namespace modules {

// A subscriber: a UIApplicationDelegate whose callbacks are all optional, plus the framework's
// two hooks.
class ApplicationDelegateSubscriber : public uikit::UIApplicationDelegate {
public:
    // Receives the runtime's root view when it is created (selector "subscriberDidRegister" is the
    // other hook).
    virtual void didCreateRootView(const std::shared_ptr<uikit::UIView>&) {}
    virtual void subscriberDidRegister() {}
};

using Subscribers = std::vector<std::shared_ptr<ApplicationDelegateSubscriber>>;

class SubscriberManager {
public:
    // Appends; a subscriber that implements "subscriberDidRegister" is told.
    static void registerSubscriber(std::shared_ptr<ApplicationDelegateSubscriber> subscriber);
    // A copy of the list as it is now.
    static Subscribers subscribers();

    // Every subscriber that responds is sent the launch; answers are ignored; answers true.
    static bool applicationDidFinishLaunchingWithOptions(uikit::UIApplication& application,
                                                         const foundation::DictionaryRef& launchOptions);
    static bool applicationOpenURLOptions(uikit::UIApplication& application, const foundation::URL& url,
                                          const foundation::DictionaryRef& options);
    static bool applicationContinueUserActivityRestorationHandler(uikit::UIApplication& application,
                                                                  const std::shared_ptr<foundation::NSUserActivity>& activity,
                                                                  uikit::RestorationHandler restorationHandler);
    static void applicationDidRegisterForRemoteNotificationsWithDeviceToken(uikit::UIApplication& application,
                                                                           const std::vector<std::uint8_t>& deviceToken);
    static void applicationDidFailToRegisterForRemoteNotificationsWithError(uikit::UIApplication& application,
                                                                           const foundation::Error& error);
    static void applicationHandleEventsForBackgroundURLSessionCompletionHandler(uikit::UIApplication& application,
                                                                                const std::string& identifier,
                                                                                std::function<void()> completionHandler);
    static void didCreateRootView(const std::shared_ptr<uikit::UIView>& rootView);

    // The same operations over a given list, for the class-level ones and for tests.
    static bool didFinishLaunching(const Subscribers& subscribers, uikit::UIApplication& application,
                                   const foundation::DictionaryRef& launchOptions);
};

} // namespace modules
