/*
 * Declares a final module named NativeDevice whose definition lists deviceType and uptime and no
 * events; it inherits Module's constructors.
 */
#pragma once

// The device information package.

#include "platform/modules/Module.h"

namespace packages {

class DeviceModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "DeviceModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeDevice", {"deviceType", "uptime"}, {}};
    }
};

} // namespace packages
