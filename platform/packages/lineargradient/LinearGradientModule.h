/*
 * Declares a final module whose definition gives only the name NativeLinearGradient, with empty
 * operation and event lists.
 */
#pragma once

// The linear-gradient view package.

#include "platform/modules/Module.h"

namespace packages {

class LinearGradientModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "LinearGradientModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeLinearGradient", {}, {}};
    }
};

} // namespace packages
