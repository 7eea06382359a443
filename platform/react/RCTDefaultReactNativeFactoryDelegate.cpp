/*
 * Supplies the factory delegate's default answers. The two URL methods throw unless overridden,
 * and the root-view helpers make a plain controller and install the view in it. The
 * dependency-provider queries fall back to shared empty objects, and the source load ties the
 * bridge to the overridable sourceURLForBridge and the JavaScript loader.
 */
#include "platform/react/RCTDefaultReactNativeFactoryDelegate.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/uikit/UIView.h"

namespace react {

RCTDefaultReactNativeFactoryDelegate::BundleLocation RCTDefaultReactNativeFactoryDelegate::bundleURL()
{
    // Throws instead of answering nullopt, which would only surface later as the loader's no-URL
    // error.
    throw foundation::NSException("RCTAppDelegate::bundleURL not implemented",
                                  "the app's factory delegate must override bundleURL");
}

RCTDefaultReactNativeFactoryDelegate::BundleLocation RCTDefaultReactNativeFactoryDelegate::sourceURLForBridge(RCTBridge&)
{
    throw foundation::NSException("RCTBridgeDelegate::sourceURLForBridge not implemented",
                                  "the app's factory delegate must override sourceURLForBridge:");
}

std::shared_ptr<uikit::UIViewController> RCTDefaultReactNativeFactoryDelegate::createRootViewController()
{
    return std::make_shared<uikit::UIViewController>();
}

void RCTDefaultReactNativeFactoryDelegate::setRootViewToRootViewController(std::shared_ptr<uikit::UIView> rootView,
                                                                           uikit::UIViewController& rootViewController)
{
    rootViewController.setView(std::move(rootView));
}

bool RCTDefaultReactNativeFactoryDelegate::newArchEnabled() const
{
    return foundation::Bundle::mainBundle().boolForInfoDictionaryKey("RCTNewArchEnabled", true);
}

const RCTComponentViewClassMap& RCTDefaultReactNativeFactoryDelegate::thirdPartyFabricComponents() const
{
    // Both branches return objects that live until the process ends, so the returned reference
    // stays usable when there is no provider.
    return dependencyProvider_ ? dependencyProvider_->thirdPartyFabricComponents() : RCTComponentViewClassMap::emptyMap();
}

const RCTStringList& RCTDefaultReactNativeFactoryDelegate::unstableModulesRequiringMainQueueSetup() const
{
    return dependencyProvider_ ? dependencyProvider_->unstableModulesRequiringMainQueueSetup() : RCTEmptyStringList();
}

std::shared_ptr<foundation::Object> RCTDefaultReactNativeFactoryDelegate::getModuleProvider(const char* name) const
{
    // A null name returns early, because building a string_view from a null pointer is undefined.
    if (!dependencyProvider_ || name == nullptr)
        return nullptr;
    const auto& providers = dependencyProvider_->moduleProviders();
    // The map's transparent hash and equal_to<> let a string_view be looked up without building a
    // std::string.
    auto found = providers.find(std::string_view(name));
    return found == providers.end() ? nullptr : found->second;
}

void RCTDefaultReactNativeFactoryDelegate::loadSourceForBridgeOnProgressOnComplete(RCTBridge& bridge,
                                                                                  const RCTSourceLoadProgressBlock&,
                                                                                  const RCTSourceLoadBlock& onComplete)
{
    // Progress is ignored, and onComplete runs synchronously before this returns.
    // sourceURLForBridge is virtual, so a subclass's URL is used; with the default the exception
    // propagates and onComplete never runs.
    onComplete(RCTJavaScriptLoader::loadBundleAtURL(sourceURLForBridge(bridge)));
}

} // namespace react
