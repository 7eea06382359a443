/*
 * Builds an application context from a named manifest's signing entitlements and derives its
 * shared directories from the app-group containers. The module registry is created lazily under a
 * mutex, and useManifest registers a manifest's modules through it.
 */
#include "platform/modules/AppContext.h"

#include "platform/foundation/FileManager.h"

namespace modules {

namespace {

AppContext::Config defaultConfig(const SigningEntitlements& entitlements)
{
    AppContext::Config config;
    // Only the container URLs are kept and the group names are dropped; groups without a container
    // were already skipped.
    for (auto& [group, container] : appGroupContainers(entitlements))
        config.sharedDirectories.push_back(std::move(container));
    return config;
}

} // namespace

std::vector<std::pair<std::string, foundation::URL>> appGroupContainers(const SigningEntitlements& entitlements)
{
    std::vector<std::pair<std::string, foundation::URL>> containers;
    // Without an app-groups entitlement, the list is empty and the configuration has no shared
    // directories.
    if (!entitlements.appGroups)
        return containers;
    const auto& fileManager = foundation::FileManager::defaultManager();
    for (const auto& group : *entitlements.appGroups) {
        if (auto container = fileManager.containerURLForSecurityApplicationGroupIdentifier(group))
            containers.emplace_back(group, std::move(*container));
    }
    return containers;
}

std::shared_ptr<AppContext> AppContext::create(std::string_view providerName)
{
    auto entitlements = modulesProviderNamed(providerName)->signingEntitlements();
    return std::make_shared<AppContext>(std::move(entitlements));
}

// defaultConfig reads the member entitlements_, not the moved-from parameter; this works because
// entitlements_ is declared before config_ and so is initialised first.
AppContext::AppContext(SigningEntitlements entitlements)
    : entitlements_(std::move(entitlements)), config_(defaultConfig(entitlements_))
{
}

std::shared_ptr<ModuleRegistry> AppContext::moduleRegistry()
{
    // The lock makes concurrent first calls create a single registry. shared_from_this requires
    // that a shared_ptr already owns this context.
    std::lock_guard lock(registryMutex_);
    if (!moduleRegistry_)
        moduleRegistry_ = std::make_shared<ModuleRegistry>(std::static_pointer_cast<AppContext>(shared_from_this()));
    return moduleRegistry_;
}

void AppContext::useManifest(std::string_view providerName)
{
    auto provider = modulesProviderNamed(providerName);
    // The registry is held here, not through this context, which may be released while modules are
    // created.
    auto registry = moduleRegistry();
    registry->registerModules(provider->moduleEntries());
}

} // namespace modules
