/*
 * Creates one application context per module instance. Once handed a module registry, it loads the
 * app's manifest into that context.
 */
#include "platform/modules/ModuleFrameworkBridgeModule.h"

namespace modules {

const foundation::Class& ModuleFrameworkBridgeModule::classObject()
{
    static const foundation::Class cls("ModuleFrameworkBridgeModule", nullptr,
                                       &foundation::makeInstance<ModuleFrameworkBridgeModule>);
    return cls;
}

ModuleFrameworkBridgeModule::ModuleFrameworkBridgeModule()
    : appContext_(AppContext::create())
{
}

void ModuleFrameworkBridgeModule::setModuleRegistry(std::weak_ptr<react::RCTTurboModuleManager>)
{
    // The registry argument is ignored; only the manifest name matters.
    appContext_->useManifest(kAppModulesProviderName);
}

} // namespace modules
