/*
 * Builds a single class object on first use, registers it by name, and answers the TurboModule
 * selector with a TurboModule bearing the requested module name.
 */
#include "platform/packages/webview/RNCWebViewModule.h"

#include "platform/foundation/ClassRegistry.h"

namespace packages {

const foundation::Class& RNCWebViewModule::classObject()
{
    // Constructed on first call, so the registration below never sees it unbuilt.
    static const foundation::Class cls("RNCWebViewModule", nullptr, &foundation::makeInstance<RNCWebViewModule>);
    return cls;
}

FOUNDATION_REGISTER_CLASS("RNCWebViewModule", RNCWebViewModule::classObject());

bool RNCWebViewModule::respondsToSelector(std::string_view selector) const
{
    return selector == react::kGetTurboModuleSelector || foundation::Object::respondsToSelector(selector);
}

std::shared_ptr<react::TurboModule> RNCWebViewModule::getTurboModule(const react::ObjCTurboModuleInitParams& params)
{
    return std::make_shared<react::TurboModule>(params.moduleName);
}

} // namespace packages
