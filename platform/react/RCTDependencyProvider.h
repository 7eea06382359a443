#pragma once

// The app's answers to React Native about the native pieces it wires in. React Native asks while
// the runtime starts and when a module, loader or component is first needed, from any thread. The
// answers are process-wide objects that live until the process ends: callers keep references.

#include "platform/react/RCTComponentViewClassMap.h"
#include "platform/foundation/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace react {

using RCTStringList = std::vector<std::string>;

struct RCTTransparentStringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// Module name to provider object (an object that answers "getTurboModule:").
using RCTModuleProviderMap = std::unordered_map<std::string, std::shared_ptr<foundation::Object>,
                                                RCTTransparentStringHash, std::equal_to<>>;

// The platform's one shared empty list.
const RCTStringList& RCTEmptyStringList();

class RCTDependencyProvider {
public:
    virtual ~RCTDependencyProvider() = default;
    virtual const RCTStringList& imageURLLoaderClassNames() const = 0;
    virtual const RCTStringList& imageDataDecoderClassNames() const = 0;
    virtual const RCTStringList& URLRequestHandlerClassNames() const = 0;
    virtual const RCTStringList& unstableModulesRequiringMainQueueSetup() const = 0;
    virtual const RCTComponentViewClassMap& thirdPartyFabricComponents() const = 0;
    virtual const RCTModuleProviderMap& moduleProviders() const = 0;
};

} // namespace react
