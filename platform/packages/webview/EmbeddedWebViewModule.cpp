/*
 * Builds a single class object for the module on first use and registers it under its own name. It
 * answers the TurboModule selector with a plain TurboModule named after the requested module.
 */
#include "platform/packages/webview/EmbeddedWebViewModule.h"

#include "platform/foundation/ClassRegistry.h"

namespace packages {

const foundation::Class& EmbeddedWebViewModule::classObject()
{
    // The static is constructed on first call, so registration below gets a fully built object
    // regardless of initialisation order.
    static const foundation::Class cls("EmbeddedWebViewModule", nullptr, &foundation::makeInstance<EmbeddedWebViewModule>);
    return cls;
}

FOUNDATION_REGISTER_CLASS("EmbeddedWebViewModule", EmbeddedWebViewModule::classObject());

bool EmbeddedWebViewModule::respondsToSelector(std::string_view selector) const
{
    return selector == react::kGetTurboModuleSelector || foundation::Object::respondsToSelector(selector);
}

std::shared_ptr<react::TurboModule> EmbeddedWebViewModule::getTurboModule(const react::ObjCTurboModuleInitParams& params)
{
    // Carries only params.moduleName; nothing else from params is used.
    return std::make_shared<react::TurboModule>(params.moduleName);
}

} // namespace packages
