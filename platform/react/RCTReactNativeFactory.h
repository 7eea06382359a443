#pragma once

// React Native's factory: creates the root view factory and, through it, the runtime, and puts
// the root view into a window. It holds its delegate weakly; the app keeps the delegate alive.
// Main thread only.

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"
#include "platform/react/RCTDefaultReactNativeFactoryDelegate.h"

#include <memory>
#include <string_view>

namespace uikit {
class UIWindow;
}

namespace react {

class RCTRootViewFactory;

class RCTReactNativeFactory : public foundation::Object {
public:
    explicit RCTReactNativeFactory(const std::shared_ptr<RCTDefaultReactNativeFactoryDelegate>& delegate);
    ~RCTReactNativeFactory() override;

    std::shared_ptr<RCTDefaultReactNativeFactoryDelegate> delegate() const { return delegate_.lock(); }

    // Creates the root view for moduleName with no initial properties (which creates and starts
    // the runtime), asks the delegate for a root view controller, puts the root view into it,
    // makes it the window's root view controller and makes the window key and visible.
    void startReactNativeWithModuleNameInWindowLaunchOptions(std::string_view moduleName,
                                                             const std::shared_ptr<uikit::UIWindow>& window,
                                                             const foundation::DictionaryRef& launchOptions);

    RCTRootViewFactory& rootViewFactory();

    // The component map for the renderer: the delegate's, else the delegate's dependency
    // provider's, else an empty map.
    const RCTComponentViewClassMap& thirdPartyFabricComponents() const;

protected:
    // The root view factory that start uses; the module framework makes its own kind.
    virtual std::unique_ptr<RCTRootViewFactory> createRootViewFactory();

private:
    std::weak_ptr<RCTDefaultReactNativeFactoryDelegate> delegate_;
    std::unique_ptr<RCTRootViewFactory> rootViewFactory_;
};

} // namespace react
