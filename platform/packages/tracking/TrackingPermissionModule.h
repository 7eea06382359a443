/*
 * Declares the module registered as NativeTrackingPermission, listing permission,
 * requestPermission and advertisingIdentifier as methods, with its last list empty.
 */
#pragma once

// The tracking permission package.

#include "platform/modules/Module.h"

namespace packages {

class TrackingPermissionModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "TrackingPermissionModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeTrackingPermission", {"permission", "requestPermission", "advertisingIdentifier"}, {}};
    }
};

} // namespace packages
