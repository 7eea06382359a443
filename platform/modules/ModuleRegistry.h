#pragma once

// The registry of the modules created for one application context, by module name. The context
// owns it; it refers to the context weakly, so registration notices when the context is gone.
// Registration runs on the thread that sets up the runtime's modules; lookups may come from any
// thread.

#include "platform/modules/Module.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace modules {

class AppContext;

class ModuleRegistry {
public:
    explicit ModuleRegistry(std::weak_ptr<AppContext> appContext) : appContext_(std::move(appContext)) {}
    ModuleRegistry(const ModuleRegistry&) = delete;
    ModuleRegistry& operator=(const ModuleRegistry&) = delete;

    // Creates each entry's module for the context and registers it, in entry order. An entry met
    // once the context is gone is skipped with an error line naming its class.
    void registerModules(const std::vector<ModuleEntry>& entries);

    // Registers under the definition's name, or the class's name when it gives none. A module of the
    // same name is replaced, unless its registration forbade that; then this one is dropped with a
    // log line.
    void registerModule(const foundation::Class& moduleClass, std::shared_ptr<Module> module,
                        ModuleDefinition definition, bool forbidReplacing = false);

    // nullptr for an unknown name.
    std::shared_ptr<Module> get(std::string_view name) const;
    // The registered names, sorted.
    std::vector<std::string> moduleNames() const;
    std::size_t size() const;

private:
    struct Holder {
        const foundation::Class* moduleClass;
        std::shared_ptr<Module> module;
        ModuleDefinition definition;
        bool forbidReplacing;
    };

    std::weak_ptr<AppContext> appContext_;
    mutable std::mutex mutex_;
    std::map<std::string, Holder, std::less<>> holders_;
};

} // namespace modules
