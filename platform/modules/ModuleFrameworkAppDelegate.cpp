/*
 * Forwards six application life-cycle callbacks to SubscriberManager's static methods of the same
 * names, returning their results unchanged, and stores the React Native factory bound to it.
 * respondsToSelector claims exactly those six selectors and defers every other one to the
 * UIApplicationDelegate base. None of the forwarders reads the stored factory; the bind call
 * replaces it and the header's accessor reads it.
 */
#include "platform/modules/ModuleFrameworkAppDelegate.h"

#include "platform/modules/SubscriberManager.h"

namespace modules {

bool ModuleFrameworkAppDelegate::respondsToSelector(std::string_view selector) const
{
    namespace s = uikit::selectors;
    // The six selectors here match the six overrides below. Any caller that checks this method
    // before calling would pass over a forwarder added without its selector.
    return selector == s::didFinishLaunching || selector == s::openURL || selector == s::continueUserActivity
        || selector == s::didRegisterForRemoteNotifications || selector == s::didFailToRegisterForRemoteNotifications
        || selector == s::handleEventsForBackgroundURLSession || uikit::UIApplicationDelegate::respondsToSelector(selector);
}

bool ModuleFrameworkAppDelegate::applicationDidFinishLaunchingWithOptions(uikit::UIApplication& application,
                                                                         const foundation::DictionaryRef& launchOptions)
{
    return SubscriberManager::applicationDidFinishLaunchingWithOptions(application, launchOptions);
}

bool ModuleFrameworkAppDelegate::applicationOpenURLOptions(uikit::UIApplication& application, const foundation::URL& url,
                                                          const foundation::DictionaryRef& options)
{
    return SubscriberManager::applicationOpenURLOptions(application, url, options);
}

bool ModuleFrameworkAppDelegate::applicationContinueUserActivityRestorationHandler(
    uikit::UIApplication& application, const std::shared_ptr<foundation::NSUserActivity>& activity,
    uikit::RestorationHandler restorationHandler)
{
    // The handler is moved on, so this delegate keeps no copy and the manager alone decides when
    // it is called.
    return SubscriberManager::applicationContinueUserActivityRestorationHandler(application, activity,
                                                                                std::move(restorationHandler));
}

void ModuleFrameworkAppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    uikit::UIApplication& application, const std::vector<std::uint8_t>& deviceToken)
{
    SubscriberManager::applicationDidRegisterForRemoteNotificationsWithDeviceToken(application, deviceToken);
}

void ModuleFrameworkAppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(
    uikit::UIApplication& application, const foundation::Error& error)
{
    SubscriberManager::applicationDidFailToRegisterForRemoteNotificationsWithError(application, error);
}

void ModuleFrameworkAppDelegate::applicationHandleEventsForBackgroundURLSessionCompletionHandler(
    uikit::UIApplication& application, const std::string& identifier, std::function<void()> completionHandler)
{
    // Moved on like the restoration handler above, so the completion's only holder from here is
    // the manager.
    SubscriberManager::applicationHandleEventsForBackgroundURLSessionCompletionHandler(application, identifier,
                                                                                      std::move(completionHandler));
}

void ModuleFrameworkAppDelegate::bindReactNativeFactory(std::shared_ptr<react::RCTReactNativeFactory> factory)
{
    // The previous factory, if any, loses this owner here.
    factory_ = std::move(factory);
}

} // namespace modules
