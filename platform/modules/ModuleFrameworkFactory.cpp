/*
 * Builds a React Native factory that insists on the framework's delegate type and produces the
 * framework's root view factory.
 */
#include "platform/modules/ModuleFrameworkFactory.h"

#include "platform/modules/ModuleFrameworkRootViewFactory.h"

#include "platform/foundation/Log.h"

#include <cstdlib>

namespace modules {

ModuleFrameworkFactory::ModuleFrameworkFactory(const std::shared_ptr<react::RCTDefaultReactNativeFactoryDelegate>& delegate)
    : react::RCTReactNativeFactory(delegate)
{
    // Checked once here so later code can rely on the delegate's kind; a null delegate also fails
    // the cast.
    if (!dynamic_cast<ModuleFrameworkFactoryDelegate*>(delegate.get())) {
        foundation::NSLog("ModuleFrameworkFactory needs a ModuleFrameworkFactoryDelegate as its delegate");
        std::abort();
    }
}

std::shared_ptr<react::RCTRootViewFactory> ModuleFrameworkFactory::createRootViewFactory()
{
    auto configuration = defaultRootViewFactoryConfiguration();
    std::weak_ptr<react::RCTDefaultReactNativeFactoryDelegate> weakDelegate = delegate();
    // The weak capture means a released delegate yields no bundle URL instead of being kept alive
    // by the block.
    configuration.bundleURLBlock = [weakDelegate]() -> std::optional<foundation::URL> {
        auto strongDelegate = weakDelegate.lock();
        return strongDelegate ? strongDelegate->bundleURL() : std::nullopt;
    };
    configuration.sourceURLForBridge = nullptr;
    return std::make_shared<ModuleFrameworkRootViewFactory>(std::move(configuration), turboModuleManagerDelegate());
}

} // namespace modules
