/*
 * Hands out module objects and the TurboModules the JavaScript side calls, each made once per name
 * and kept in two maps under one mutex. A name is tried in the global class table first, and only
 * then through the delegate's module provider. Set-up runs with the lock released, so two threads
 * may build the same module; remember and the final try_emplace keep whichever was stored first.
 */
#include "platform/react/RCTTurboModuleManager.h"

#include "platform/react/RCTLog.h"
#include "platform/react/RCTModuleClasses.h"

#include <string>

namespace react {

RCTTurboModuleManager::RCTTurboModuleManager(std::weak_ptr<RCTTurboModuleManagerDelegate> delegate)
    : delegate_(std::move(delegate))
{
}

std::shared_ptr<foundation::Object> RCTTurboModuleManager::moduleForName(std::string_view name)
{
    {
        std::lock_guard lock(mutex_);
        if (auto found = modules_.find(name); found != modules_.end())
            return found->second;
    }
    // The lock is already dropped here, so a module that calls back into this registry while it is
    // being set up cannot deadlock on mutex_.
    const auto registration = RCTModuleRegistrationNamed(name);
    if (!registration)
        return nullptr;
    // A failed set-up gives nullptr, which remember does not keep, so a later call for the name
    // tries again.
    return remember(name, setUpModule(*registration->moduleClass));
}

std::shared_ptr<TurboModule> RCTTurboModuleManager::turboModuleForName(std::string_view name)
{
    {
        std::lock_guard lock(mutex_);
        if (auto found = turboModules_.find(name); found != turboModules_.end())
            return found->second;
    }

    std::shared_ptr<foundation::Object> module = moduleForName(name);
    std::shared_ptr<foundation::Object> asked = module;
    if (!module) {
        auto delegate = delegate_.lock();
        const std::string cName(name);
        auto provider = delegate ? delegate->getModuleProvider(cName.c_str()) : nullptr;
        if (!provider)
            return nullptr;
        // Example: a provider of this kind for "Foo" is not asked itself; a new instance of its
        // moduleClass() is set up and kept as module "Foo", so moduleIsInitialized("Foo") turns
        // true.
        if (auto* declared = dynamic_cast<RCTTurboModule*>(provider.get())) {
            // A provider that is itself a module class: a module of its own, set up as usual.
            module = remember(name, setUpModule(declared->moduleClass()));
            asked = module;
        } else {
            asked = provider;
        }
    }

    std::shared_ptr<TurboModule> turboModule;
    auto* source = asked ? dynamic_cast<RCTTurboModuleSource*>(asked.get()) : nullptr;
    // The object must both implement the interface and report that it answers getTurboModule:.
    // Failing that, only a real module gets a bare TurboModule carrying its name, and a plain
    // provider gets none.
    if (source && asked->respondsToSelector(kGetTurboModuleSelector))
        turboModule = source->getTurboModule(ObjCTurboModuleInitParams{std::string(name), asked});
    else if (module)
        turboModule = std::make_shared<TurboModule>(std::string(name)); // a plain native module
    // Nothing is cached on failure, so the next lookup of the name tries again.
    if (!turboModule) {
        RCTLogError("TurboModule " + std::string(name) + " could not be created");
        return nullptr;
    }

    // Another thread may have stored a TurboModule for this name meanwhile; try_emplace keeps that
    // one and drops the one just made.
    std::lock_guard lock(mutex_);
    return turboModules_.try_emplace(std::string(name), std::move(turboModule)).first->second;
}

bool RCTTurboModuleManager::moduleIsInitialized(std::string_view name) const
{
    std::lock_guard lock(mutex_);
    return modules_.find(name) != modules_.end();
}

std::shared_ptr<foundation::Object> RCTTurboModuleManager::setUpModule(const foundation::Class& moduleClass)
{
    auto delegate = delegate_.lock();
    // The delegate may supply its own instance; the class's factory is used only when it declines
    // or is gone.
    auto module = delegate ? delegate->getModuleInstanceFromClass(moduleClass) : nullptr;
    if (!module)
        module = moduleClass.createInstance();
    if (!module) {
        RCTLogError("Module class " + moduleClass.name() + " cannot be created");
        return nullptr;
    }
    // shared_from_this requires the manager to be owned by a shared_ptr whenever a module is set
    // up.
    if (auto* aware = dynamic_cast<RCTModuleRegistryAware*>(module.get()))
        aware->setModuleRegistry(std::static_pointer_cast<RCTTurboModuleManager>(shared_from_this()));
    return module;
}

std::shared_ptr<foundation::Object> RCTTurboModuleManager::remember(std::string_view name,
                                                                    std::shared_ptr<foundation::Object> module)
{
    if (!module)
        return nullptr;
    std::lock_guard lock(mutex_);
    // Two threads may set up the same module at once; everyone gets the first one kept.
    return modules_.try_emplace(std::string(name), std::move(module)).first->second;
}

} // namespace react
