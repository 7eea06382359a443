/*
 * Registers AppDelegate by name and runs the launch sequence and URL/activity routing that its
 * header describes. Launch stores the runtime delegate and factory through the virtual setters,
 * then sets the window through the virtual setter, then starts "main" in whatever getWindow()
 * returns. Each store must come before the step that reads it. The routing methods only combine
 * the answers of the subscribers and React Native's linking.
 */
#include "app/AppDelegate.h"

#include "app/generated/RCTAppDependencyProvider.h"
#include "app/launch/ReactNativeDelegate.h"
#include "platform/cloud/CloudServicesClient.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/modules/ModuleFrameworkFactory.h"
#include "platform/modules/SubscriberManager.h"
#include "platform/react/RCTLinkingManager.h"
#include "platform/uikit/UIScreen.h"

namespace app {

const foundation::Class& AppDelegate::classObject()
{
    // A root class with no superclass; the registry makes instances through
    // makeInstance<AppDelegate>. The static is built on the first call, including the call made by
    // the registration below.
    static const foundation::Class cls("AppDelegate", nullptr, &foundation::makeInstance<AppDelegate>);
    return cls;
}

// Registration runs during static initialization and calls classObject(), so the class object
// exists before any lookup by the name "AppDelegate".
FOUNDATION_REGISTER_CLASS("AppDelegate", AppDelegate::classObject());

AppDelegate::~AppDelegate()
{
    window_.reset();
    reactNativeDelegate_.reset();
    reactNativeFactory_.reset();
}

bool AppDelegate::respondsToSelector(std::string_view selector) const
{
    return selector == uikit::selectors::window || selector == "setWindow:"
        || modules::ModuleFrameworkAppDelegate::respondsToSelector(selector);
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(uikit::UIApplication& application,
                                                           const foundation::DictionaryRef& launchOptions)
{
    auto runtimeDelegate = std::make_shared<ReactNativeDelegate>();
    auto factory = std::make_shared<modules::ModuleFrameworkFactory>(runtimeDelegate);
    runtimeDelegate->setDependencyProvider(std::make_shared<RCTAppDependencyProvider>());

    // This stored pointer is what keeps the runtime delegate alive, because the factory holds it
    // only weakly. It must be stored before the local goes out of scope at the end of launch.
    setReactNativeDelegate(runtimeDelegate);
    setReactNativeFactory(factory);
    bindReactNativeFactory(factory);

    // The window is sized to the main screen's bounds. It must be stored before the start call
    // below, which reads it back through getWindow() and so sees any override.
    setWindowProperty(std::make_shared<uikit::UIWindow>(uikit::UIScreen::mainScreen().bounds()));

    cloud::CloudServicesClient::configure();

    factory->startReactNativeWithModuleNameInWindowLaunchOptions("main", getWindow(), launchOptions);

    // The launch result is the subscribers' answer alone; the factory's start returns nothing that
    // is used here.
    return modules::SubscriberManager::applicationDidFinishLaunchingWithOptions(application, launchOptions);
}

uikit::RestorationHandler makeForwardingRestorationHandler(uikit::RestorationHandler systemHandler)
{
    // One copy of the system's handler, shared by every holder of the forwarding handler and
    // released with the last of them.
    auto copy = std::make_shared<const uikit::RestorationHandler>(std::move(systemHandler));
    return [copy](const std::optional<uikit::RestorableObjects>& objects) {
        // An empty system handler turns every forwarded call into a no-op instead of a call
        // through an empty function.
        if (*copy)
            (*copy)(objects);
    };
}

bool AppDelegate::applicationOpenURLOptions(uikit::UIApplication& application, const foundation::URL& url,
                                            const foundation::DictionaryRef& options)
{
    // Short-circuits: when a subscriber returns true, linking never sees the URL.
    if (modules::SubscriberManager::applicationOpenURLOptions(application, url, options))
        return true;
    return react::RCTLinkingManager::applicationOpenURLOptions(application, url, options);
}

bool AppDelegate::applicationContinueUserActivityRestorationHandler(uikit::UIApplication& application,
                                                                     const std::shared_ptr<foundation::NSUserActivity>& userActivity,
                                                                     uikit::RestorationHandler restorationHandler)
{
    // Both consumers receive this same handler, so either of them can complete the restoration
    // through the one shared copy.
    const uikit::RestorationHandler forwarding = makeForwardingRestorationHandler(std::move(restorationHandler));
    const bool linking = react::RCTLinkingManager::applicationContinueUserActivityRestorationHandler(application, userActivity, forwarding);
    const bool subscribers = modules::SubscriberManager::applicationContinueUserActivityRestorationHandler(application, userActivity, forwarding);
    // Both results are taken into locals before they are combined, so a true from linking cannot
    // skip the subscribers' call the way a plain || would.
    return linking || subscribers;
}

} // namespace app
