#pragma once

// React Native's factory in the module framework's form. Its root view factory asks the
// framework's react-delegate handlers first and then the delegate (held weakly) for the bundle
// URL, and offers each root view it creates to the subscribers' root-view hook. Main thread.

#include "platform/modules/ModuleFrameworkFactoryDelegate.h"
#include "platform/react/RCTReactNativeFactory.h"

#include <memory>

namespace modules {

class ModuleFrameworkFactory : public react::RCTReactNativeFactory {
public:
    // initWithDelegate:. A delegate that is not a ModuleFrameworkFactoryDelegate (or none) stops
    // the process.
    explicit ModuleFrameworkFactory(const std::shared_ptr<react::RCTDefaultReactNativeFactoryDelegate>& delegate);

protected:
    std::shared_ptr<react::RCTRootViewFactory> createRootViewFactory() override;
};

} // namespace modules
