#pragma once

// Generated lists of the app's module class names by the protocol they conform to. Each list is
// set on its first request and is the platform's one shared empty list in this app.

#include "platform/react/RCTDependencyProvider.h"

namespace app {

class RCTModulesConformingToProtocolsProvider {
public:
    static const react::RCTStringList& imageURLLoaderClassNames();
    static const react::RCTStringList& imageDataDecoderClassNames();
    static const react::RCTStringList& URLRequestHandlerClassNames();

    RCTModulesConformingToProtocolsProvider() = delete;
};

} // namespace app
