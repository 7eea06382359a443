#pragma once

// React Native's root view factory: creates the root view of a module and, with it, the runtime.
// While the new architecture is on it creates and starts an RCTHost whose bundle-URL provider is
// this factory's bundleURL(); otherwise it sets up a legacy RCTBridge, for which it is the bridge
// delegate. It creates the runtime once; later root views share it. Main thread.

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/react/RCTBridge.h"
#include "platform/react/RCTHost.h"
#include "platform/react/RCTJavaScriptLoader.h"
#include "platform/react/RCTTurboModuleManagerDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace uikit {
class UIView;
}

namespace react {

struct RCTRootViewFactoryConfiguration {
    // Answers the bundle location; an empty block answers none.
    std::function<std::optional<foundation::URL>()> bundleURLBlock;
    // Empty by default: the bridge then gets the factory's bundleURL().
    std::function<std::optional<foundation::URL>(RCTBridge&)> sourceURLForBridge;
    // Empty: the bridge's source is read from its URL with RCTJavaScriptLoader.
    std::function<void(RCTBridge&, const RCTSourceLoadProgressBlock&, const RCTSourceLoadBlock&)> loadSourceForBridge;
    // Bridgeless host when on, legacy bridge when off.
    bool newArchEnabled = true;
};

class RCTRootViewFactory : public foundation::Object, public RCTBridgeDelegate {
public:
    // The module delegate (React Native's factory) is held weakly.
    RCTRootViewFactory(RCTRootViewFactoryConfiguration configuration,
                       std::weak_ptr<RCTTurboModuleManagerDelegate> turboModuleManagerDelegate);

    // The configuration's block, or none without one.
    virtual std::optional<foundation::URL> bundleURL();

    // Creates the runtime on first use (which asks for the bundle and loads it), then the root
    // view of moduleName. The factory must be owned by a shared_ptr.
    std::shared_ptr<uikit::UIView> viewWithModuleNameInitialPropertiesLaunchOptions(
        std::string_view moduleName, const foundation::DictionaryRef& initialProperties,
        const foundation::DictionaryRef& launchOptions);

    const RCTRootViewFactoryConfiguration& configuration() const { return configuration_; }
    // nullptr until a root view has been created with the new architecture on.
    const std::shared_ptr<RCTHost>& reactHost() const { return reactHost_; }
    // nullptr until a root view has been created with the new architecture off.
    const std::shared_ptr<RCTBridge>& bridge() const { return bridge_; }

    // RCTBridgeDelegate: the configuration's source-URL block, else bundleURL().
    std::optional<foundation::URL> sourceURLForBridge(RCTBridge& bridge) override;
    void loadSourceForBridgeOnProgressOnComplete(RCTBridge& bridge, const RCTSourceLoadProgressBlock& onProgress,
                                                 const RCTSourceLoadBlock& onComplete) override;

protected:
    // After the host is created and its provider set, before it starts.
    virtual void hostWillStart(RCTHost&) {}
    // Each root view, before it is returned.
    virtual void didCreateRootView(const std::shared_ptr<uikit::UIView>&) {}

private:
    void createRuntimeIfNeeded();

    RCTRootViewFactoryConfiguration configuration_;
    std::weak_ptr<RCTTurboModuleManagerDelegate> turboModuleManagerDelegate_;
    std::shared_ptr<RCTHost> reactHost_;
    std::shared_ptr<RCTBridge> bridge_;
};

} // namespace react
