/*
 * Keeps modules by name in a mutex-guarded sorted map. registerModules builds each manifest
 * entry's module against the weakly held context and hands it to registerModule, which decides
 * between inserting, replacing or dropping.
 */
#include "platform/modules/ModuleRegistry.h"

#include "platform/foundation/Log.h"
#include "platform/modules/AppContext.h"

namespace modules {

void ModuleRegistry::registerModules(const std::vector<ModuleEntry>& entries)
{
    for (const auto& entry : entries) {
        // Held only while this entry is created, so a context released meanwhile is noticed.
        auto appContext = appContext_.lock();
        if (!appContext) {
            foundation::NSLog("Error: cannot register module " + entry.moduleClass->name()
                              + ": the app context is no longer available");
            continue;
        }
        // The definition is read from the created module, so the registration name is only known
        // after creation.
        auto module = entry.conformance->create(appContext);
        auto definition = entry.conformance->definition(*module);
        registerModule(*entry.moduleClass, std::move(module), std::move(definition));
    }
}

void ModuleRegistry::registerModule(const foundation::Class& moduleClass, std::shared_ptr<Module> module,
                                    ModuleDefinition definition, bool forbidReplacing)
{
    // An empty definition name falls back to the class name; for example, a definition named
    // "Camera" and a class named "Camera" with no definition name compete for one slot.
    std::string name = definition.name.empty() ? moduleClass.name() : definition.name;
    std::shared_ptr<Module> replaced;  // released outside the lock
    {
        std::lock_guard lock(mutex_);
        auto existing = holders_.find(name);
        // Only the earlier holder's flag is checked. A protected module keeps its place, while the
        // new call's own flag guards it only against later registrations.
        if (existing != holders_.end() && existing->second.forbidReplacing) {
            foundation::NSLog("Module " + name + " is already registered and cannot be replaced; "
                              + moduleClass.name() + " is dropped");
            return;
        }
        Holder holder{&moduleClass, std::move(module), std::move(definition), forbidReplacing};
        if (existing != holders_.end()) {
            // Moved into the outer variable so any destruction of the old module runs after the
            // lock is released.
            replaced = std::move(existing->second.module);
            existing->second = std::move(holder);
        } else {
            holders_.emplace(std::move(name), std::move(holder));
        }
    }
}

std::shared_ptr<Module> ModuleRegistry::get(std::string_view name) const
{
    std::lock_guard lock(mutex_);
    auto found = holders_.find(name);
    return found == holders_.end() ? nullptr : found->second.module;
}

std::vector<std::string> ModuleRegistry::moduleNames() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    names.reserve(holders_.size());
    // The map's ordering makes this list sorted with no extra step.
    for (const auto& [name, holder] : holders_)
        names.push_back(name);
    return names;
}

std::size_t ModuleRegistry::size() const
{
    std::lock_guard lock(mutex_);
    return holders_.size();
}

} // namespace modules
