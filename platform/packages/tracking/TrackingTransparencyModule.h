/*
 * Declares the module registered as NativeTrackingTransparency, listing getPermissionsAsync,
 * requestPermissionsAsync and getAdvertisingId as methods, with its last list empty.
 */
#pragma once

// The tracking permission package.

#include "platform/modules/Module.h"

namespace packages {

class TrackingTransparencyModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "TrackingTransparencyModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeTrackingTransparency", {"getPermissionsAsync", "requestPermissionsAsync", "getAdvertisingId"}, {}};
    }
};

} // namespace packages
