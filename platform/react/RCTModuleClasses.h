#pragma once

// React Native's global table of native module classes by module name (RCTRegisterModule). Filled
// from static initialisers before main, and by tests, then read by every module manager. A
// library that registers modules must be linked as a whole archive (shell_link_class_image).

#include "platform/foundation/Class.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace react {

struct RCTModuleRegistration {
    std::string moduleName;
    const foundation::Class* moduleClass = nullptr;
    // Created when a runtime instance starts, before its bundle loads.
    bool requiresEagerSetup = false;
};

// A second registration under a name replaces the first (a test standing in its own module).
void RCTRegisterModule(const foundation::Class& moduleClass, std::string_view moduleName, bool requiresEagerSetup = false);
// For tests that take their module away again.
void RCTUnregisterModule(std::string_view moduleName);
std::optional<RCTModuleRegistration> RCTModuleRegistrationNamed(std::string_view moduleName);
// Module names flagged for eager set-up, in registration order.
std::vector<std::string> RCTEagerModuleNames();

struct RCTModuleRegistrar {
    RCTModuleRegistrar(const foundation::Class& moduleClass, std::string_view moduleName, bool requiresEagerSetup = false)
    {
        RCTRegisterModule(moduleClass, moduleName, requiresEagerSetup);
    }
};

} // namespace react

#define RCT_CONCAT_INNER(a, b) a##b
#define RCT_CONCAT(a, b) RCT_CONCAT_INNER(a, b)

// Registers a module class under a name before main.
#define RCT_REGISTER_MODULE(classExpression, moduleName, requiresEagerSetup)                                \
    static const ::react::RCTModuleRegistrar RCT_CONCAT(rctModuleRegistrar_, __LINE__) {                \
        classExpression, moduleName, requiresEagerSetup                                                 \
    }
