#include "platform/foundation/ClassRegistry.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>

namespace foundation {

ClassRegistry& ClassRegistry::shared()
{
    // Never destroyed: registrations run before main and lookups may come while the process exits.
    static ClassRegistry* const registry = new ClassRegistry();
    return *registry;
}

void ClassRegistry::registerClass(const Class& cls)
{
    std::unique_lock lock(mutex_);
    const bool added = classes_.emplace(cls.name(), &cls).second;
    if (!added) {
        // Runs before main, possibly before any logging is set up: straight to stderr.
        const std::string message = "ClassRegistry: class registered twice: " + cls.name() + "\n";
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, message.data(), message.size());
        std::abort();
    }
}

void ClassRegistry::unregisterClass(const Class& cls)
{
    std::unique_lock lock(mutex_);
    const auto found = classes_.find(cls.name());
    if (found != classes_.end() && found->second == &cls)
        classes_.erase(found);
}

const Class* ClassRegistry::classNamed(std::string_view name) const
{
    std::shared_lock lock(mutex_);
    const auto found = classes_.find(name);
    return found == classes_.end() ? nullptr : found->second;
}

const Class* NSClassFromString(std::string_view name)
{
    return ClassRegistry::shared().classNamed(name);
}

const std::string& NSStringFromClass(const Class& cls)
{
    return cls.name();
}

} // namespace foundation
