#include "app/AppDelegate.h"

#include "app/generated/RCTAppDependencyProvider.h"
#include "app/launch/ReactNativeDelegate.h"
#include "platform/cloud/CloudServicesClient.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/modules/ModuleFrameworkFactory.h"
#include "platform/modules/SubscriberManager.h"
#include "platform/uikit/UIScreen.h"

namespace app {

const foundation::Class& AppDelegate::classObject()
{
    static const foundation::Class cls("AppDelegate", nullptr, &foundation::makeInstance<AppDelegate>);
    return cls;
}

FOUNDATION_REGISTER_CLASS(AppDelegate::classObject());

AppDelegate::~AppDelegate()
{
    window_.reset();
    reactNativeDelegate_.reset();
    reactNativeFactory_.reset();
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(uikit::UIApplication& application,
                                                           const foundation::DictionaryRef& launchOptions)
{
    auto runtimeDelegate = std::make_shared<ReactNativeDelegate>();
    auto factory = std::make_shared<modules::ModuleFrameworkFactory>(runtimeDelegate);
    runtimeDelegate->setDependencyProvider(std::make_shared<RCTAppDependencyProvider>());

    setReactNativeDelegate(runtimeDelegate);
    setReactNativeFactory(factory);
    bindReactNativeFactory(factory);

    setWindowProperty(std::make_shared<uikit::UIWindow>(uikit::UIScreen::mainScreen().bounds()));

    cloud::CloudServicesClient::configure();

    factory->startReactNativeWithModuleNameInWindowLaunchOptions("main", getWindow(), launchOptions);

    return modules::SubscriberManager::applicationDidFinishLaunchingWithOptions(application, launchOptions);
}

} // namespace app
