#pragma once

// React Native's factory: creates the root view factory and, through it, the runtime, and puts
// the root view into a window. It holds its delegate weakly; the app keeps the delegate alive.
// While the new architecture or Fabric is on, constructing it installs it as the process-wide
// component view factory's third-party component provider (held weakly there, so it lapses with
// the factory). It answers the runtime's questions for module providers, modules it sets up
// itself, and the modules requiring main-queue set-up. Main thread, except those answers.

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"
#include "platform/react/RCTDefaultReactNativeFactoryDelegate.h"
#include "platform/react/RCTRootViewFactory.h"
#include "platform/react/RCTTurboModuleManagerDelegate.h"
#include "platform/react/fabric/RCTComponentViewFactoryComponentProvider.h"

#include <memory>
#include <string_view>

namespace uikit {
class UIWindow;
}

namespace react {

class RCTReactNativeFactory : public foundation::Object,
                              public RCTTurboModuleManagerDelegate,
                              public RCTComponentViewFactoryComponentProvider {
public:
    explicit RCTReactNativeFactory(const std::shared_ptr<RCTDefaultReactNativeFactoryDelegate>& delegate);
    ~RCTReactNativeFactory() override;

    std::shared_ptr<RCTDefaultReactNativeFactoryDelegate> delegate() const { return delegate_.lock(); }

    // Creates the root view for moduleName with no initial properties (which creates and starts
    // the runtime), asks the delegate for a root view controller, puts the root view into it,
    // makes it the window's root view controller and makes the window key and visible. The
    // factory must be owned by a shared_ptr.
    void startReactNativeWithModuleNameInWindowLaunchOptions(std::string_view moduleName,
                                                             const std::shared_ptr<uikit::UIWindow>& window,
                                                             const foundation::DictionaryRef& launchOptions);

    // Created on first use with createRootViewFactory(). The factory must be owned by a shared_ptr.
    RCTRootViewFactory& rootViewFactory();

    // The component map for the renderer: the delegate's, else the delegate's dependency
    // provider's, else an empty map.
    const RCTComponentViewClassMap& thirdPartyFabricComponents() const override;

    // RCTTurboModuleManagerDelegate: the delegate's answers; none without a delegate.
    std::shared_ptr<foundation::Object> getModuleProvider(const char* name) override;
    std::shared_ptr<foundation::Object> getModuleInstanceFromClass(const foundation::Class& moduleClass) override;
    const RCTStringList& unstableModulesRequiringMainQueueSetup() override;

protected:
    // The root view factory that start uses; the module framework makes its own kind.
    virtual std::shared_ptr<RCTRootViewFactory> createRootViewFactory();
    // The configuration React Native gives its root view factory: a bundle-URL block that holds
    // the delegate weakly (none once it is gone), no source-URL block, the delegate's
    // loadSourceForBridge:onProgress:onComplete:, and the delegate's architecture switch.
    RCTRootViewFactoryConfiguration defaultRootViewFactoryConfiguration() const;
    // This factory as the runtime's module delegate (weak).
    std::weak_ptr<RCTTurboModuleManagerDelegate> turboModuleManagerDelegate();

private:
    class ComponentProviderInstallation;

    std::weak_ptr<RCTDefaultReactNativeFactoryDelegate> delegate_;
    std::shared_ptr<RCTRootViewFactory> rootViewFactory_;
    std::shared_ptr<ComponentProviderInstallation> componentProvider_;
};

} // namespace react
