/*
 * Declares a final module named NativeAppConstants whose definition lists the single operation
 * webViewUserAgent and no events; its constructors come from Module.
 */
#pragma once

// The app constants package.

#include "platform/modules/Module.h"

namespace packages {

class AppConstantsModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "AppConstantsModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeAppConstants", {"webViewUserAgent"}, {}};
    }
};

} // namespace packages
