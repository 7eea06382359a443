/*
 * Declares a final module named NativeNetwork with the operations networkState and ipAddress and
 * the one event onStateChange.
 */
#pragma once

// The network state package.

#include "platform/modules/Module.h"

namespace packages {

class NetworkModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "NetworkModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeNetwork", {"networkState", "ipAddress"}, {"onStateChange"}};
    }
};

} // namespace packages
