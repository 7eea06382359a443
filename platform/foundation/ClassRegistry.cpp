#include "platform/foundation/ClassRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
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

// The index's order: shorter names first, so that most steps of a search compare two lengths.
bool precedes(std::string_view a, std::string_view b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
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
    // A function-local static: after the first call, a lookup pays one guard load, not call_once.
    static const std::span<const ClassDescriptor* const> sorted = [] {
        const std::span<const ClassDescriptor*> entries(__start_shell_classes, __stop_shell_classes);
        std::sort(entries.begin(), entries.end(),
                  [](const ClassDescriptor* a, const ClassDescriptor* b) { return precedes(a->name, b->name); });
        const auto twin = std::adjacent_find(entries.begin(), entries.end(),
                                             [](const auto* a, const auto* b) { return a->name == b->name; });
        if (twin != entries.end())
            fail("class registered twice: " + std::string((*twin)->name));
        return std::span<const ClassDescriptor* const>(entries);
    }();
    return sorted;
}

const ClassDescriptor* ClassRegistry::linkedClassNamed(std::string_view name) const
{
    const auto entries = linkedClasses();
    const auto found = std::lower_bound(entries.begin(), entries.end(), name,
                                        [](const ClassDescriptor* entry, std::string_view key) { return precedes(entry->name, key); });
    return found != entries.end() && (*found)->name == name ? *found : nullptr;
}

void ClassRegistry::registerClass(const Class& cls)
{
    const ClassDescriptor* linked = linkedClassNamed(cls.name());
    const Class* linkedClass = linked ? &linked->classObject() : nullptr;

    std::unique_lock lock(mutex_);
    const auto found = overlay_.find(cls.name());
    const Class* current = found != overlay_.end() ? found->second : linkedClass;
    if (current != nullptr)
        fail("class registered twice: " + cls.name());
    if (&cls == linkedClass)
        overlay_.erase(found);
    else
        overlay_.insert_or_assign(cls.name(), &cls);
    overlaid_.store(!overlay_.empty(), std::memory_order_release);
}

void ClassRegistry::unregisterClass(const Class& cls)
{
    const ClassDescriptor* linked = linkedClassNamed(cls.name());
    const Class* linkedClass = linked ? &linked->classObject() : nullptr;

    std::unique_lock lock(mutex_);
    const auto found = overlay_.find(cls.name());
    const Class* current = found != overlay_.end() ? found->second : linkedClass;
    if (current != &cls)
        return;
    if (linkedClass != nullptr)
        overlay_.insert_or_assign(cls.name(), nullptr);
    else
        overlay_.erase(found);
    overlaid_.store(!overlay_.empty(), std::memory_order_release);
}

const Class* ClassRegistry::classNamed(std::string_view name) const
{
    const ClassDescriptor* linked = linkedClassNamed(name);
    // Most programs never register a class at run time: their lookups take no lock.
    if (overlaid_.load(std::memory_order_acquire)) {
        std::shared_lock lock(mutex_);
        if (const auto found = overlay_.find(name); found != overlay_.end())
            return found->second;
    }
    return linked ? &linked->classObject() : nullptr;
}

const Class& checkedLinkedClass(const Class& cls, std::string_view name)
{
    if (cls.name() != name)
        fail("class " + cls.name() + " linked under the name " + std::string(name));
    return cls;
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
