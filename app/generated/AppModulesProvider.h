#pragma once

// The app's module manifest, generated: the native modules, application-delegate subscribers,
// react-delegate handlers and code-signing entitlements that this app wires into the module
// framework. The framework finds it by its class name "AppModulesProvider"; the app never calls
// it. It holds nothing; every answer is built when asked, from any thread.

#include "platform/modules/ModulesProviderBase.h"

namespace app {

class AppModulesProvider final : public modules::ModulesProviderBase {
public:
    static const foundation::Class& classObject();

    std::vector<modules::ModuleEntry> moduleEntries() const override;
    std::vector<const foundation::Class*> subscriberClasses() const override;
    const std::vector<modules::ReactDelegateHandlerEntry>& reactDelegateHandlerEntries() const override;
    modules::SigningEntitlements signingEntitlements() const override;
};

} // namespace app
