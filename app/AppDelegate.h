#pragma once

// The application delegate. At launch it assembles the runtime delegate, React Native's factory in
// the module framework's form and the dependency provider, creates the app's one window,
// configures the cloud services client and starts the runtime with the root component "main"; it
// holds the window, the runtime delegate and the factory for the life of the process. Opened URLs
// and continued user activities go to the subscribers and to React Native's linking component.
// Main thread only.

#include "platform/foundation/Class.h"
#include "platform/modules/ModuleFrameworkAppDelegate.h"
#include "platform/modules/ModuleFrameworkFactoryDelegate.h"
#include "platform/react/RCTReactNativeFactory.h"
#include "platform/uikit/UIWindow.h"

#include <memory>

namespace app {

// The restoration handler that both consumers of a user activity get: it passes each call on to one
// shared copy of the system's handler, with the list (or no list) unchanged, on the calling thread.
uikit::RestorationHandler makeForwardingRestorationHandler(uikit::RestorationHandler systemHandler);

class AppDelegate : public modules::ModuleFrameworkAppDelegate {
public:
    static const foundation::Class& classObject();

    // init: the three properties start empty.
    AppDelegate() = default;
    // Releases window, runtime delegate and factory in that order; the base then releases its own.
    ~AppDelegate() override;

    bool applicationDidFinishLaunchingWithOptions(uikit::UIApplication& application,
                                                  const foundation::DictionaryRef& launchOptions) override;
    // The subscribers first; React Native's linking only when none of them claims the URL.
    bool applicationOpenURLOptions(uikit::UIApplication& application, const foundation::URL& url,
                                   const foundation::DictionaryRef& options) override;
    // React Native's linking first, then always the subscribers; true if either handled it.
    bool applicationContinueUserActivityRestorationHandler(uikit::UIApplication& application,
                                                           const std::shared_ptr<foundation::NSUserActivity>& userActivity,
                                                           uikit::RestorationHandler restorationHandler) override;

    // Adds the window property's "window" and "setWindow:" to what the base answers.
    bool respondsToSelector(std::string_view selector) const override;

    // Seen by the platform as `window` / `setWindow:`.
    std::shared_ptr<uikit::UIWindow> window() const override { return getWindow(); }
    void setWindow(std::shared_ptr<uikit::UIWindow> window) { setWindowProperty(std::move(window)); }

protected:
    // The stored properties' accessors, in slot order: get and set of window, reactNativeDelegate
    // and reactNativeFactory. The launch goes through them, so a subclass sees each store.
    virtual std::shared_ptr<uikit::UIWindow> getWindow() const { return window_; }
    virtual void setWindowProperty(std::shared_ptr<uikit::UIWindow> window) { window_ = std::move(window); }
    virtual std::shared_ptr<modules::ModuleFrameworkFactoryDelegate> reactNativeDelegate() const { return reactNativeDelegate_; }
    virtual void setReactNativeDelegate(std::shared_ptr<modules::ModuleFrameworkFactoryDelegate> delegate) { reactNativeDelegate_ = std::move(delegate); }
    virtual std::shared_ptr<react::RCTReactNativeFactory> reactNativeFactory() const { return reactNativeFactory_; }
    virtual void setReactNativeFactory(std::shared_ptr<react::RCTReactNativeFactory> factory) { reactNativeFactory_ = std::move(factory); }

private:
    std::shared_ptr<uikit::UIWindow> window_;
    // The only owner of the runtime delegate: React Native's factory holds it weakly.
    std::shared_ptr<modules::ModuleFrameworkFactoryDelegate> reactNativeDelegate_;
    std::shared_ptr<react::RCTReactNativeFactory> reactNativeFactory_;
};

} // namespace app
