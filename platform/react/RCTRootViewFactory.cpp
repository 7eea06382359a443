/*
 * Creates root views and, with the first one, the runtime: an RCTHost when the configuration
 * enables the new architecture, otherwise an RCTBridge with this factory as its bridge delegate.
 * Bundle-URL and source-loading requests go to the configuration's blocks when they are set.
 * Otherwise they fall back to bundleURL and to loading from the bridge's URL. A shared_ptr must
 * own the factory before its first view is made.
 */
#include "platform/react/RCTRootViewFactory.h"

#include "platform/react/RCTRootView.h"

namespace react {

RCTRootViewFactory::RCTRootViewFactory(RCTRootViewFactoryConfiguration configuration,
                                       std::weak_ptr<RCTTurboModuleManagerDelegate> turboModuleManagerDelegate)
    : configuration_(std::move(configuration)), turboModuleManagerDelegate_(std::move(turboModuleManagerDelegate))
{
}

std::optional<foundation::URL> RCTRootViewFactory::bundleURL()
{
    // With no block there is no URL.
    return configuration_.bundleURLBlock ? configuration_.bundleURLBlock() : std::nullopt;
}

std::shared_ptr<uikit::UIView> RCTRootViewFactory::viewWithModuleNameInitialPropertiesLaunchOptions(
    std::string_view moduleName, const foundation::DictionaryRef& initialProperties,
    [[maybe_unused]] const foundation::DictionaryRef& launchOptions)
{
    createRuntimeIfNeeded();
    std::shared_ptr<uikit::UIView> rootView = std::make_shared<RCTRootView>(std::string(moduleName), initialProperties);
    // didCreateRootView sees the view only after the runtime exists.
    didCreateRootView(rootView);
    return rootView;
}

std::optional<foundation::URL> RCTRootViewFactory::sourceURLForBridge(RCTBridge& bridge)
{
    if (configuration_.sourceURLForBridge)
        return configuration_.sourceURLForBridge(bridge);
    // With no source-URL block, as in the React Native factory's configuration, the bundle URL
    // answers.
    return bundleURL();
}

void RCTRootViewFactory::loadSourceForBridgeOnProgressOnComplete(RCTBridge& bridge, const RCTSourceLoadProgressBlock& onProgress,
                                                                 const RCTSourceLoadBlock& onComplete)
{
    if (configuration_.loadSourceForBridge) {
        configuration_.loadSourceForBridge(bridge, onProgress, onComplete);
        return;
    }
    onComplete(RCTJavaScriptLoader::loadBundleAtURL(bridge.bundleURL()));
}

void RCTRootViewFactory::createRuntimeIfNeeded()
{
    // Either runtime being present ends the call, so later views share the first runtime.
    if (reactHost_ || bridge_)
        return;
    auto self = std::static_pointer_cast<RCTRootViewFactory>(shared_from_this());
    if (configuration_.newArchEnabled) {
        reactHost_ = std::make_shared<RCTHost>(turboModuleManagerDelegate_);
        // Weak: the host must not keep its root view factory alive.
        reactHost_->setBundleURLProvider([weak = std::weak_ptr<RCTRootViewFactory>(self)]() -> std::optional<foundation::URL> {
            auto factory = weak.lock();
            return factory ? factory->bundleURL() : std::nullopt;
        });
        // hostWillStart runs before start, while the host can still be configured.
        hostWillStart(*reactHost_);
        reactHost_->start();
    } else {
        // The bridge holds this factory only weakly as its delegate, so it does not keep the
        // factory alive.
        bridge_ = std::make_shared<RCTBridge>(std::weak_ptr<RCTBridgeDelegate>(self), turboModuleManagerDelegate_);
        bridge_->setUp();
    }
}

} // namespace react
