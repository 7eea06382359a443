/*
 * Declares a final module named NativeApplication with four operation names ending in Async and an
 * empty event list; Module's constructors are inherited unchanged.
 */
#pragma once

// The application information package.

#include "platform/modules/Module.h"

namespace packages {

class ApplicationModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "ApplicationModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeApplication", {"getIosIdForVendorAsync", "getInstallationTimeAsync", "getIosApplicationReleaseTypeAsync", "getIosPushNotificationServiceEnvironmentAsync"}, {}};
    }
};

} // namespace packages
