#pragma once

// Lookup of classes by their run-time name, as NSClassFromString does. Classes are registered
// from static initialisers that run before any class-load hook (see FOUNDATION_REGISTER_CLASS and
// FOUNDATION_CLASS_LOAD_HOOK), and so before main; a library that registers classes is linked as a
// whole archive (shell_link_class_image in CMake) so that the linker keeps those initialisers.
// Lookups may come from any thread.

#include "platform/foundation/Class.h"

#include <functional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace foundation {

class ClassRegistry {
public:
    static ClassRegistry& shared();

    // A second class under a registered name is a programming error and stops the process.
    void registerClass(const Class& cls);
    // For tests that stand up a class of their own under a name and take it away again.
    void unregisterClass(const Class& cls);
    const Class* classNamed(std::string_view name) const;

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    mutable std::shared_mutex mutex_;
    std::unordered_map<std::string, const Class*, Hash, std::equal_to<>> classes_;
};

// nullptr when no class bears that name.
const Class* NSClassFromString(std::string_view name);
const std::string& NSStringFromClass(const Class& cls);

struct ClassRegistration {
    explicit ClassRegistration(const Class& cls) { ClassRegistry::shared().registerClass(cls); }
};

struct ClassLoadHook {
    explicit ClassLoadHook(void (*hook)()) { hook(); }
};

} // namespace foundation

#define FOUNDATION_CONCAT_INNER(a, b) a##b
#define FOUNDATION_CONCAT(a, b) FOUNDATION_CONCAT_INNER(a, b)

// Registers a class before main. Priorities order these before the class-load hooks, as the
// object runtime registers every class of an image before it runs the image's load methods.
#define FOUNDATION_REGISTER_CLASS(classExpression)                                                   \
    __attribute__((init_priority(1000))) static const ::foundation::ClassRegistration FOUNDATION_CONCAT( \
        classRegistration_, __LINE__) { classExpression }

// Runs hook() before main, after every class of the program has been registered.
#define FOUNDATION_CLASS_LOAD_HOOK(hook)                                                           \
    __attribute__((init_priority(2000))) static const ::foundation::ClassLoadHook FOUNDATION_CONCAT( \
        classLoadHook_, __LINE__) { hook }
