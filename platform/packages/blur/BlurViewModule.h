/*
 * Declares a final module whose definition carries the name NativeBlurView and two empty lists.
 */
#pragma once

// The blur view package.

#include "platform/modules/Module.h"

namespace packages {

class BlurViewModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "BlurViewModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeBlurView", {}, {}};
    }
};

} // namespace packages
