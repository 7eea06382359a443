#pragma once

// The in-app browser package: browser sessions and web authentication.

#include "platform/modules/Module.h"

namespace packages {

class InAppBrowserModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "InAppBrowserModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeInAppBrowser",
                {"openBrowser", "closeBrowser", "openAuthSession", "closeAuthSession", "warmUp", "coolDown"},
                {}};
    }
};

} // namespace packages
