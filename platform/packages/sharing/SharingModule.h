/*
 * Declares the module registered as NativeSharing, with share as its only listed method.
 */
#pragma once

// The share sheet package.

#include "platform/modules/Module.h"

namespace packages {

class SharingModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "SharingModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeSharing", {"share"}, {}};
    }
};

} // namespace packages
