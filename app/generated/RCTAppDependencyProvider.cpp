/*
 * Each override forwards to one generated registry's static accessor and returns that reference
 * unchanged. The provider therefore keeps no state, and every provider object yields the same
 * lists and maps. The first call to an accessor triggers that registry's one-time build.
 */
#include "app/generated/RCTAppDependencyProvider.h"

#include "app/generated/RCTModuleProviders.h"
#include "app/generated/RCTModulesConformingToProtocolsProvider.h"
#include "app/generated/RCTThirdPartyComponentsProvider.h"
#include "app/generated/RCTUnstableModulesRequiringMainQueueSetupProvider.h"

namespace app {

const react::RCTStringList& RCTAppDependencyProvider::imageURLLoaderClassNames() const
{
    return RCTModulesConformingToProtocolsProvider::imageURLLoaderClassNames();
}

const react::RCTStringList& RCTAppDependencyProvider::imageDataDecoderClassNames() const
{
    return RCTModulesConformingToProtocolsProvider::imageDataDecoderClassNames();
}

const react::RCTStringList& RCTAppDependencyProvider::URLRequestHandlerClassNames() const
{
    return RCTModulesConformingToProtocolsProvider::URLRequestHandlerClassNames();
}

const react::RCTStringList& RCTAppDependencyProvider::unstableModulesRequiringMainQueueSetup() const
{
    // The main-queue list comes from its provider's modules() accessor rather than from a
    // like-named method.
    return RCTUnstableModulesRequiringMainQueueSetupProvider::modules();
}

const react::RCTComponentViewClassMap& RCTAppDependencyProvider::thirdPartyFabricComponents() const
{
    return RCTThirdPartyComponentsProvider::thirdPartyFabricComponents();
}

const react::RCTModuleProviderMap& RCTAppDependencyProvider::moduleProviders() const
{
    // The first call here builds the module-provider map, logging any provider that fails.
    return RCTModuleProviders::moduleProviders();
}

} // namespace app
