#pragma once

// Generated lists of the app's module class names by the protocol they conform to. Each list is
// set on its first request and is the platform's one shared empty list in this app.

#include "platform/react/RCTDependencyProvider.h"

namespace app {

class RCTModulesConformingToProtocolsProvider {
public:
    // Inline, so that a call after the first is the guard test and one load. The app adds no
    // loaders, decoders or handlers: each list is the platform's shared empty list.
    static const react::RCTStringList& imageURLLoaderClassNames()
    {
        static const react::RCTStringList& classNames = react::RCTEmptyStringList();
        return classNames;
    }
    static const react::RCTStringList& imageDataDecoderClassNames()
    {
        static const react::RCTStringList& classNames = react::RCTEmptyStringList();
        return classNames;
    }
    static const react::RCTStringList& URLRequestHandlerClassNames()
    {
        static const react::RCTStringList& classNames = react::RCTEmptyStringList();
        return classNames;
    }

    RCTModulesConformingToProtocolsProvider() = delete;
};

} // namespace app
