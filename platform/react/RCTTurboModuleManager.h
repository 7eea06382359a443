#pragma once

// A runtime instance's module registry (RCTTurboModuleManager). moduleForName creates a module on
// first use and keeps it for the life of the instance: first from the global table of module
// classes, else from a module provider that the delegate gives for the name. Safe from any thread;
// a module's set-up runs outside the registry's lock, and a race keeps the first module made.

#include "platform/foundation/Object.h"
#include "platform/react/RCTTurboModule.h"
#include "platform/react/RCTTurboModuleManagerDelegate.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace react {

class RCTTurboModuleManager;

// Modules that want to reach other modules of their instance implement this.
class RCTModuleRegistryAware {
public:
    virtual ~RCTModuleRegistryAware() = default;
    // Called once, right after set-up, before the module is handed out.
    virtual void setModuleRegistry(std::weak_ptr<RCTTurboModuleManager> registry) = 0;
};

class RCTTurboModuleManager : public foundation::Object {
public:
    explicit RCTTurboModuleManager(std::weak_ptr<RCTTurboModuleManagerDelegate> delegate);

    // The module object for a name, created on first use; nullptr when nothing knows the name.
    std::shared_ptr<foundation::Object> moduleForName(std::string_view name);
    // The JavaScript side's lookup: the module's TurboModule, made once per name. A name found
    // through a module provider that declares RCTTurboModule gets a module of the provider's
    // class set up here; any other provider is asked itself. nullptr when nothing knows the name.
    std::shared_ptr<TurboModule> turboModuleForName(std::string_view name);
    // True once a module of that name exists in this registry.
    bool moduleIsInitialized(std::string_view name) const;

private:
    std::shared_ptr<foundation::Object> setUpModule(const foundation::Class& moduleClass);
    std::shared_ptr<foundation::Object> remember(std::string_view name, std::shared_ptr<foundation::Object> module);

    std::weak_ptr<RCTTurboModuleManagerDelegate> delegate_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<foundation::Object>, std::less<>> modules_;
    std::map<std::string, std::shared_ptr<TurboModule>, std::less<>> turboModules_;
};

} // namespace react
