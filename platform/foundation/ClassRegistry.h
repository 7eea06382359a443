#pragma once

// Lookup of classes by their run-time name, as NSClassFromString does. The classes a program carries
// are constant data the linker gathers into one section (FOUNDATION_REGISTER_CLASS): nothing runs for
// them before main, and the first lookup indexes them, so every class is known before any class-load
// hook (FOUNDATION_CLASS_LOAD_HOOK) runs. A class object itself is built on its first lookup. Classes
// registered at run time (tests) lie over the linked ones. A library that registers classes is
// linked as a whole archive (shell_link_class_image in CMake), or the linker would leave out the
// objects nothing else refers to. Lookups may come from any thread.

#include "platform/foundation/Class.h"

#include <atomic>
#include <functional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace foundation {

// One class as the linker gathers it: its name, and the function that returns its class object.
struct ClassDescriptor {
    std::string_view name;
    const Class& (*classObject)();
};

class ClassRegistry {
public:
    static ClassRegistry& shared();

    // A second class under a registered name is a programming error and stops the process; so is a
    // name the linked classes carry twice, found when they are first indexed.
    void registerClass(const Class& cls);
    // For tests that stand up a class of their own under a name and take it away again; a linked
    // class taken away comes back when it is registered again.
    void unregisterClass(const Class& cls);
    const Class* classNamed(std::string_view name) const;

private:
    ClassRegistry() = default;

    // The linked classes, sorted by name on the first call.
    std::span<const ClassDescriptor* const> linkedClasses() const;
    const ClassDescriptor* linkedClassNamed(std::string_view name) const;

    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    mutable std::shared_mutex mutex_;
    // Run-time registrations by name; nullptr marks a linked class taken away.
    std::unordered_map<std::string, const Class*, Hash, std::equal_to<>> overlay_;
    std::atomic<bool> overlaid_{false}; // !overlay_.empty(), read without the lock
};

// nullptr when no class bears that name.
const Class* NSClassFromString(std::string_view name);
const std::string& NSStringFromClass(const Class& cls);

// Returns cls, after checking that it bears the name it is linked under; stops the process if not.
const Class& checkedLinkedClass(const Class& cls, std::string_view name);

struct ClassLoadHook {
    explicit ClassLoadHook(void (*hook)()) { hook(); }
};

} // namespace foundation

#define FOUNDATION_CONCAT_INNER(a, b) a##b
#define FOUNDATION_CONCAT(a, b) FOUNDATION_CONCAT_INNER(a, b)

// Adds the class that classExpression yields, under className (its name()), to the program's linked
// classes. classExpression is evaluated once, on the first lookup of the class. The section's entries
// are the only writable part: the first lookup of any class sorts them in place.
#define FOUNDATION_REGISTER_CLASS(className, classExpression)                                             \
    static constexpr ::foundation::ClassDescriptor FOUNDATION_CONCAT(classDescriptor_, __LINE__){         \
        className, []() -> const ::foundation::Class& {                                                   \
            static const ::foundation::Class& linked =                                                    \
                ::foundation::checkedLinkedClass(classExpression, className);                             \
            return linked;                                                                                \
        }};                                                                                               \
    [[gnu::section("shell_classes"), gnu::used, gnu::retain]] static const ::foundation::ClassDescriptor* \
        FOUNDATION_CONCAT(classEntry_, __LINE__) = &FOUNDATION_CONCAT(classDescriptor_, __LINE__)

// Runs hook() before main. The linked classes are data, so every class of the program is found by
// then; the priority keeps hooks ahead of the other static initialisers, as class loading is.
#define FOUNDATION_CLASS_LOAD_HOOK(hook)                                                           \
    __attribute__((init_priority(2000))) static const ::foundation::ClassLoadHook FOUNDATION_CONCAT( \
        classLoadHook_, __LINE__) { hook }
