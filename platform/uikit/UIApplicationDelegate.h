#pragma once

// The application delegate protocol. Every callback is optional: a caller asks
// respondsToSelector with the callback's selector before it sends it. The defaults here do nothing
// and answer false; a class that implements a callback overrides it and answers its selector.

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserActivity.h"
#include "platform/uikit/UIResponder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace uikit {

class UIApplication;
class UIWindow;

// Launch-option and URL-open-option keys (the platform's string constants).
inline constexpr std::string_view UIApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
inline constexpr std::string_view UIApplicationOpenURLOptionsSourceApplicationKey = "UIApplicationOpenURLOptionsSourceApplicationKey";

// An object that can restore state for a continued user activity.
class UIUserActivityRestoring : public foundation::Object {};

using RestorableObjects = std::vector<std::shared_ptr<UIUserActivityRestoring>>;
// Takes an optional list: no list and an empty list are different answers.
using RestorationHandler = std::function<void(const std::optional<RestorableObjects>&)>;

namespace selectors {
inline constexpr std::string_view didFinishLaunching = "application:didFinishLaunchingWithOptions:";
inline constexpr std::string_view openURL = "application:openURL:options:";
inline constexpr std::string_view continueUserActivity = "application:continueUserActivity:restorationHandler:";
inline constexpr std::string_view didRegisterForRemoteNotifications = "application:didRegisterForRemoteNotificationsWithDeviceToken:";
inline constexpr std::string_view didFailToRegisterForRemoteNotifications = "application:didFailToRegisterForRemoteNotificationsWithError:";
inline constexpr std::string_view handleEventsForBackgroundURLSession = "application:handleEventsForBackgroundURLSession:completionHandler:";
inline constexpr std::string_view window = "window";
} // namespace selectors

class UIApplicationDelegate : public UIResponder {
public:
    virtual bool applicationDidFinishLaunchingWithOptions(UIApplication&, const foundation::DictionaryRef&) { return false; }
    virtual bool applicationOpenURLOptions(UIApplication&, const foundation::URL&, const foundation::DictionaryRef&) { return false; }
    virtual bool applicationContinueUserActivityRestorationHandler(UIApplication&,
        const std::shared_ptr<foundation::NSUserActivity>&, RestorationHandler) { return false; }
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication&, const std::vector<std::uint8_t>&) {}
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(UIApplication&, const foundation::Error&) {}
    virtual void applicationHandleEventsForBackgroundURLSessionCompletionHandler(UIApplication&, const std::string&, std::function<void()>) {}

    // The delegate's window, if it has one (the getter `window`).
    virtual std::shared_ptr<UIWindow> window() const { return nullptr; }
};

} // namespace uikit
