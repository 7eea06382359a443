#pragma once

// The module framework's manifest base class. The app's generated subclass, found by its class
// name, lists the app's modules, application-delegate subscribers, react-delegate handlers and its
// code-signing entitlements. The base answers an empty manifest.

#include "platform/foundation/Class.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace modules {

class AppContext;
class Module;
struct ModuleDefinition;

// What the framework needs of a module class: create an instance for an application context,
// and give that instance's definition.
struct ModuleConformance {
    std::shared_ptr<Module> (*create)(const std::shared_ptr<AppContext>& appContext);
};

struct ModuleEntry {
    const foundation::Class* moduleClass;
    const ModuleConformance* conformance;
};

struct ReactDelegateHandlerEntry {
    std::string packageName;
    const foundation::Class* handlerClass;
};

struct SigningEntitlements {
    // Absent and empty are different values.
    std::optional<std::vector<std::string>> appGroups;
};

class ModulesProviderBase : public foundation::Object {
public:
    static const foundation::Class& classObject();

    virtual std::vector<ModuleEntry> moduleEntries() const;
    virtual std::vector<const foundation::Class*> subscriberClasses() const;
    virtual const std::vector<ReactDelegateHandlerEntry>& reactDelegateHandlerEntries() const;
    virtual SigningEntitlements signingEntitlements() const;
};

// The framework's lookup of a manifest by class name: "<CFBundleName>.<name>", then the plain
// name, else the empty base manifest. A class that does not derive from the base is passed over.
std::shared_ptr<ModulesProviderBase> modulesProviderNamed(std::string_view name);

} // namespace modules
