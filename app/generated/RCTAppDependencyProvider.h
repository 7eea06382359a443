#pragma once

// The app's dependency provider: stateless; each answer is the generated registry's own object,
// the same for every provider object. Safe from any thread.

#include "platform/react/RCTDependencyProvider.h"

namespace app {

class RCTAppDependencyProvider : public react::RCTDependencyProvider {
public:
    const react::RCTStringList& imageURLLoaderClassNames() const override;
    const react::RCTStringList& imageDataDecoderClassNames() const override;
    const react::RCTStringList& URLRequestHandlerClassNames() const override;
    const react::RCTStringList& unstableModulesRequiringMainQueueSetup() const override;
    const react::RCTComponentViewClassMap& thirdPartyFabricComponents() const override;
    const react::RCTModuleProviderMap& moduleProviders() const override;
};

} // namespace app
