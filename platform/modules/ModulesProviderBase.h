#pragma once

// The module framework's manifest base class. The app's generated subclass, found by its class
// name, lists the app's modules, application-delegate subscribers, react-delegate handlers and its
// code-signing entitlements. The base answers an empty manifest. The framework creates a fresh
// instance for each reading and releases it afterwards; answers may be asked for from any thread.

#include "platform/foundation/Class.h"
#include "platform/foundation/Object.h"
#include "platform/modules/Module.h"
#include "platform/modules/SigningEntitlements.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace modules {

// The class name under which the framework looks for the app's manifest.
inline constexpr std::string_view kAppModulesProviderName = "AppModulesProvider";

struct ReactDelegateHandlerEntry {
    std::string packageName;
    const foundation::Class* handlerClass;
};

// The one shared empty list of handler entries.
const std::vector<ReactDelegateHandlerEntry>& emptyReactDelegateHandlerEntries();

class ModulesProviderBase : public foundation::Object {
public:
    static const foundation::Class& classObject();

    // Each a new list owned by the caller.
    virtual std::vector<ModuleEntry> moduleEntries() const;
    virtual std::vector<const foundation::Class*> subscriberClasses() const;
    // The one shared empty list in the base.
    virtual const std::vector<ReactDelegateHandlerEntry>& reactDelegateHandlerEntries() const;
    // App groups absent in the base.
    virtual SigningEntitlements signingEntitlements() const;
};

// The framework's lookup of a manifest by class name: "<CFBundleName>.<name>", then the plain
// name, else the empty base manifest. A class that does not derive from the base is passed over.
// Logs nothing; never null.
std::shared_ptr<ModulesProviderBase> modulesProviderNamed(std::string_view name);

} // namespace modules
