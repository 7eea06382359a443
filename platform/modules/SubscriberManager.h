#pragma once

// The process-wide list of application-delegate subscribers and the class-level operations that
// offer application events to them. The list is filled at class loading, before main (the
// framework's own subscriber first, then one instance of each subscriber class of the app's
// manifest), and afterwards only read. Every operation works on a snapshot of the list taken when
// it starts, so reading is safe from any thread and a subscriber registered meanwhile is not seen.

#include "platform/modules/SubscriberList.h"

#include <memory>

namespace modules {

class SubscriberManager {
public:
    // Appends; a subscriber that implements "didRegisterSubscriber" is then told.
    static void registerSubscriber(std::shared_ptr<ApplicationDelegateSubscriber> subscriber);
    // The list as it is now.
    static SubscriberList subscribers();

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
};

} // namespace modules
