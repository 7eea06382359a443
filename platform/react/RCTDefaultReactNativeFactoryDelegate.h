#pragma once

// React Native's default factory delegate: the object that answers the runtime's questions about
// the bundle and the app's native pieces. bundleURL and sourceURLForBridge are abstract: called
// here they raise NSException "RCTAppDelegate::bundleURL not implemented" and
// "RCTBridgeDelegate::sourceURLForBridge not implemented". Everything else has a default.

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/react/RCTDependencyProvider.h"
#include "platform/react/RCTJavaScriptLoader.h"

#include <functional>
#include <memory>
#include <optional>

namespace uikit {
class UIView;
class UIViewController;
} // namespace uikit

namespace react {

class RCTBridge;

class RCTDefaultReactNativeFactoryDelegate : public foundation::Object {
public:
    using BundleLocation = std::optional<foundation::URL>;

    virtual BundleLocation bundleURL();
    virtual BundleLocation sourceURLForBridge(RCTBridge& bridge);

    // Held strongly; replaces any earlier provider.
    void setDependencyProvider(std::shared_ptr<RCTDependencyProvider> provider) { dependencyProvider_ = std::move(provider); }
    const std::shared_ptr<RCTDependencyProvider>& dependencyProvider() const { return dependencyProvider_; }

    virtual std::shared_ptr<uikit::UIViewController> createRootViewController();
    virtual void setRootViewToRootViewController(std::shared_ptr<uikit::UIView> rootView,
                                                 uikit::UIViewController& rootViewController);

    // The architecture switch: the Info.plist key "RCTNewArchEnabled", on when absent.
    virtual bool newArchEnabled() const;
    virtual bool fabricEnabled() const { return newArchEnabled(); }

    // The dependency provider's answers, or empty ones when none is set.
    virtual const RCTComponentViewClassMap& thirdPartyFabricComponents() const;
    const RCTStringList& unstableModulesRequiringMainQueueSetup() const;
    // A module provider by module name (a UTF-8 C string); nullptr without a provider or entry.
    std::shared_ptr<foundation::Object> getModuleProvider(const char* name) const;

    // loadSourceForBridge:onProgress:onComplete:, the legacy bridge's load: sends
    // sourceURLForBridge: with the bridge, then reads that file with RCTJavaScriptLoader.
    void loadSourceForBridgeOnProgressOnComplete(RCTBridge& bridge, const RCTSourceLoadProgressBlock& onProgress,
                                                 const RCTSourceLoadBlock& onComplete);

private:
    std::shared_ptr<RCTDependencyProvider> dependencyProvider_;
};

} // namespace react
