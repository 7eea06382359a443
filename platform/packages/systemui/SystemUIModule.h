#pragma once

// The system UI package: the root view's background colour.

#include "platform/modules/Module.h"

namespace packages {

class SystemUIModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "SystemUIModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeSystemUI", {"backgroundColour", "setBackgroundColour"}, {}};
    }
};

} // namespace packages
