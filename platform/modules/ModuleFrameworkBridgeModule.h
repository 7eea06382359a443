#pragma once

// The module framework's module in React Native's registry, set up eagerly when a runtime instance
// starts. Its creation creates the framework's application context (which reads the app's
// entitlements); when it is handed its instance's module registry (the bridge) it registers the
// manifest's modules in that context. One per runtime instance.

#include "platform/foundation/Object.h"
#include "platform/modules/AppContext.h"
#include "platform/react/RCTTurboModuleManager.h"

#include <memory>
#include <string_view>

namespace modules {

inline constexpr std::string_view kBridgeModuleName = "ModuleFrameworkBridge";

class ModuleFrameworkBridgeModule : public foundation::Object, public react::RCTModuleRegistryAware {
public:
    static const foundation::Class& classObject();

    ModuleFrameworkBridgeModule();

    void setModuleRegistry(std::weak_ptr<react::RCTTurboModuleManager> registry) override;

    const std::shared_ptr<AppContext>& appContext() const { return appContext_; }

private:
    std::shared_ptr<AppContext> appContext_;
};

} // namespace modules
