/*
 * Declares a final module named NativeKeepAwake with two operations, keepAwake and allowSleep, and
 * an empty event list.
 */
#pragma once

// The keep-awake package.

#include "platform/modules/Module.h"

namespace packages {

class KeepAwakeModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "KeepAwakeModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeKeepAwake", {"keepAwake", "allowSleep"}, {}};
    }
};

} // namespace packages
