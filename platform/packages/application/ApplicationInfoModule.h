/*
 * Declares a final module named NativeAppInfo that lists four value names, from vendorIdentifier
 * to pushEnvironment, and no events, and inherits Module's constructors.
 */
#pragma once

// The application information package.

#include "platform/modules/Module.h"

namespace packages {

class ApplicationInfoModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "ApplicationInfoModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeAppInfo", {"vendorIdentifier", "installTime", "releaseType", "pushEnvironment"}, {}};
    }
};

} // namespace packages
