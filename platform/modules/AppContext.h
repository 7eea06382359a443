#pragma once

// The module framework's application context: one per module bridge of the runtime. It keeps the
// app's code-signing entitlements for its lifetime, the directories shared with the app's groups,
// and the registry of the modules created for it. The framework's bridge module owns it; modules
// refer to it weakly. Create it with make_shared (create() does): the registry refers back to it.

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/modules/ModuleRegistry.h"
#include "platform/modules/ModulesProviderBase.h"
#include "platform/modules/SigningEntitlements.h"

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace modules {

class AppContext : public foundation::Object {
public:
    struct Config {
        // The containers of the entitled app groups, in the entitlements' order.
        std::vector<foundation::URL> sharedDirectories;
    };

    // Created without a configuration, as the bridge module does: reads the named manifest's
    // entitlements and builds the default configuration from them.
    static std::shared_ptr<AppContext> create(std::string_view providerName = kAppModulesProviderName);

    explicit AppContext(SigningEntitlements entitlements);

    const SigningEntitlements& entitlements() const { return entitlements_; }
    const Config& config() const { return config_; }

    // Created on first use.
    std::shared_ptr<ModuleRegistry> moduleRegistry();
    // Creates and registers the modules of the named manifest.
    void useManifest(std::string_view providerName);

private:
    const SigningEntitlements entitlements_;
    const Config config_;
    std::mutex registryMutex_;
    std::shared_ptr<ModuleRegistry> moduleRegistry_;
};

// The container of each listed app group, in list order; groups without one are skipped.
std::vector<std::pair<std::string, foundation::URL>> appGroupContainers(const SigningEntitlements& entitlements);

} // namespace modules
