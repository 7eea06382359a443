#pragma once

// A native module of the module framework: created for one application context, which it refers to
// weakly (the context owns its modules through its registry), and described to the JavaScript side
// by its definition. A module class declares kClassName and a constructor taking the context;
// moduleEntry<T>() gives the manifest's entry for it.

#include "platform/foundation/Class.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace modules {

class AppContext;

// What a module offers the JavaScript side. An empty name means the module's class name.
struct ModuleDefinition {
    std::string name;
    std::vector<std::string> functions;
    std::vector<std::string> events;
};

class Module : public foundation::Object {
public:
    explicit Module(std::weak_ptr<AppContext> appContext) : appContext_(std::move(appContext)) {}

    static const foundation::Class& classObject();

    virtual ModuleDefinition definition() const = 0;
    // Empty once the context is gone.
    std::shared_ptr<AppContext> appContext() const { return appContext_.lock(); }

private:
    std::weak_ptr<AppContext> appContext_;
};

// A module class's conformance to the framework's module protocol: the two operations the
// framework needs of the class.
struct ModuleConformance {
    std::shared_ptr<Module> (*create)(const std::shared_ptr<AppContext>& appContext);
    ModuleDefinition (*definition)(const Module& module);
};

struct ModuleEntry {
    const foundation::Class* moduleClass;
    const ModuleConformance* conformance;

    friend bool operator==(const ModuleEntry&, const ModuleEntry&) = default;
};

template <typename T>
const foundation::Class& moduleClassObject()
{
    // Modules are created only for a context, never with the plain initialiser.
    static const foundation::Class cls(std::string(T::kClassName), &Module::classObject());
    return cls;
}

template <typename T>
const ModuleConformance& moduleConformance()
{
    static constexpr ModuleConformance conformance{
        [](const std::shared_ptr<AppContext>& appContext) -> std::shared_ptr<Module> {
            return std::make_shared<T>(appContext);
        },
        [](const Module& module) { return module.definition(); },
    };
    return conformance;
}

template <typename T>
ModuleEntry moduleEntry()
{
    return {&moduleClassObject<T>(), &moduleConformance<T>()};
}

} // namespace modules
