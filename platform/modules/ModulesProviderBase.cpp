/*
 * Supplies the empty manifest base class and finds the app's manifest by class name through the
 * runtime class registry. Lookup first tries the name qualified by the main bundle's CFBundleName,
 * then the bare name, and falls back to a new base instance. Each found class is instantiated
 * fresh.
 */
#include "platform/modules/ModulesProviderBase.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/ClassRegistry.h"

namespace modules {

namespace {

std::shared_ptr<ModulesProviderBase> instanceOfProviderClass(std::string_view className)
{
    const foundation::Class* cls = foundation::NSClassFromString(className);
    // A class found by name but not derived from the base is treated as absent, so the lookup
    // moves on.
    if (!cls || !cls->isSubclassOfClass(ModulesProviderBase::classObject()))
        return nullptr;
    return std::dynamic_pointer_cast<ModulesProviderBase>(cls->createInstance());
}

// The text of the Info.plist's CFBundleName, when the main bundle has a non-empty Info.plist that
// holds one.
std::optional<std::string> bundleName()
{
    const auto& info = foundation::Bundle::mainBundle().infoDictionary();
    if (!info || !info->is_object() || info->empty())
        return std::nullopt;
    const auto name = info->find("CFBundleName");
    if (name == info->end() || name->is_null())
        return std::nullopt;
    // A non-string value is used as its JSON text rather than rejected.
    return name->is_string() ? name->get<std::string>() : name->dump();
}

} // namespace

FOUNDATION_REGISTER_CLASS("ModulesProviderBase", ModulesProviderBase::classObject());

const foundation::Class& ModulesProviderBase::classObject()
{
    static const foundation::Class cls("ModulesProviderBase", nullptr, &foundation::makeInstance<ModulesProviderBase>);
    return cls;
}

std::vector<ModuleEntry> ModulesProviderBase::moduleEntries() const
{
    return {};
}

std::vector<const foundation::Class*> ModulesProviderBase::subscriberClasses() const
{
    return {};
}

const std::vector<ReactDelegateHandlerEntry>& emptyReactDelegateHandlerEntries()
{
    // Allocated once and never freed, so the returned reference stays valid even during static
    // destruction.
    static const auto* const empty = new std::vector<ReactDelegateHandlerEntry>;
    return *empty;
}

const std::vector<ReactDelegateHandlerEntry>& ModulesProviderBase::reactDelegateHandlerEntries() const
{
    return emptyReactDelegateHandlerEntries();
}

SigningEntitlements ModulesProviderBase::signingEntitlements() const
{
    return {};
}

std::shared_ptr<ModulesProviderBase> modulesProviderNamed(std::string_view name)
{
    if (auto qualified = bundleName()) {
        // With CFBundleName "Shop" and name "AppModulesProvider", this asks for
        // "Shop.AppModulesProvider".
        if (auto provider = instanceOfProviderClass(*qualified + "." + std::string(name)))
            return provider;
    }
    if (auto provider = instanceOfProviderClass(name))
        return provider;
    return std::make_shared<ModulesProviderBase>();
}

} // namespace modules
