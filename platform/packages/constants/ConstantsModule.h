/*
 * Declares a final module named AppConstants, listing only getWebViewUserAgentAsync and no events,
 * with the constructors it inherits from Module.
 */
#pragma once

// The app constants package.

#include "platform/modules/Module.h"

namespace packages {

class ConstantsModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "ConstantsModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"AppConstants", {"getWebViewUserAgentAsync"}, {}};
    }
};

} // namespace packages
