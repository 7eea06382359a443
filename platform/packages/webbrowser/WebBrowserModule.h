#pragma once

// The in-app browser package: browser sessions and web authentication.

#include "platform/modules/Module.h"

namespace packages {

class WebBrowserModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "WebBrowserModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeWebBrowser", {"openBrowserAsync", "dismissBrowser", "openAuthSessionAsync", "dismissAuthSession", "warmUpAsync", "coolDownAsync"}, {}};
    }
};

} // namespace packages
