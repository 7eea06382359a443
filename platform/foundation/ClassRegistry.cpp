#include "platform/foundation/ClassRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <unistd.h>

// The bounds of the linked classes' section, set by the linker. Weak: a program may link no class.
extern "C" {
[[gnu::weak, gnu::visibility("hidden")]] extern const foundation::ClassDescriptor* __start_shell_classes[];
[[gnu::weak, gnu::visibility("hidden")]] extern const foundation::ClassDescriptor* __stop_shell_classes[];
}

namespace foundation {

namespace {

[[noreturn]] void fail(const std::string& message)
{
    // May run before main, before any logging is set up: straight to stderr.
    const std::string line = "ClassRegistry: " + message + "\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
    std::abort();
}

} // namespace

ClassRegistry& ClassRegistry::shared()
{
    // Never destroyed, and no allocation: the first lookup comes before main, and lookups may come
    // while the process exits.
    alignas(ClassRegistry) static unsigned char storage[sizeof(ClassRegistry)];
    static ClassRegistry* const registry = new (storage) ClassRegistry();
    return *registry;
}

std::span<const ClassDescriptor* const> ClassRegistry::linkedClasses() const
{
    const std::span<const ClassDescriptor*> entries(__start_shell_classes, __stop_shell_classes);
    std::call_once(indexed_, [entries] {
        const auto byName = [](const ClassDescriptor* a, const ClassDescriptor* b) { return a->name < b->name; };
        std::sort(entries.begin(), entries.end(), byName);
        const auto twin = std::adjacent_find(entries.begin(), entries.end(),
                                             [](const auto* a, const auto* b) { return a->name == b->name; });
        if (twin != entries.end())
            fail("class registered twice: " + std::string((*twin)->name));
    });
    return entries;
}

const ClassDescriptor* ClassRegistry::linkedClassNamed(std::string_view name) const
{
    const auto entries = linkedClasses();
    const auto found = std::lower_bound(entries.begin(), entries.end(), name,
                                        [](const ClassDescriptor* entry, std::string_view key) { return entry->name < key; });
    return found != entries.end() && (*found)->name == name ? *found : nullptr;
}

const Class& ClassRegistry::resolve(const ClassDescriptor& descriptor)
{
    const Class& cls = descriptor.classObject();
    if (cls.name() != descriptor.name)
        fail("class " + cls.name() + " linked under the name " + std::string(descriptor.name));
    return cls;
}

void ClassRegistry::registerClass(const Class& cls)
{
    const ClassDescriptor* linked = linkedClassNamed(cls.name());
    const Class* linkedClass = linked ? &resolve(*linked) : nullptr;

    std::unique_lock lock(mutex_);
    const auto found = overlay_.find(cls.name());
    const Class* current = found != overlay_.end() ? found->second : linkedClass;
    if (current != nullptr)
        fail("class registered twice: " + cls.name());
    if (&cls == linkedClass)
        overlay_.erase(found);
    else
        overlay_.insert_or_assign(cls.name(), &cls);
}

void ClassRegistry::unregisterClass(const Class& cls)
{
    const ClassDescriptor* linked = linkedClassNamed(cls.name());
    const Class* linkedClass = linked ? &resolve(*linked) : nullptr;

    std::unique_lock lock(mutex_);
    const auto found = overlay_.find(cls.name());
    const Class* current = found != overlay_.end() ? found->second : linkedClass;
    if (current != &cls)
        return;
    if (linkedClass != nullptr)
        overlay_.insert_or_assign(cls.name(), nullptr);
    else
        overlay_.erase(found);
}

const Class* ClassRegistry::classNamed(std::string_view name) const
{
    const ClassDescriptor* linked = linkedClassNamed(name);
    {
        std::shared_lock lock(mutex_);
        if (const auto found = overlay_.find(name); found != overlay_.end())
            return found->second;
    }
    return linked ? &resolve(*linked) : nullptr;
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
