#pragma once

// React Native's networking module (RCTNetworking), as far as it consumes the app's list of URL
// request handler class names: the first time it needs its handlers it calls its provider once and
// keeps what it yields; React Native's built-in handlers follow. Thread-safe.

#include "platform/foundation/Class.h"
#include "platform/foundation/Object.h"
#include "platform/react/RCTImageLoader.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace react {

// Protocol RCTURLRequestHandler.
class RCTURLRequestHandler {
public:
    virtual ~RCTURLRequestHandler() = default;
};

class RCTNetworking : public foundation::Object, public RCTModuleRegistryAware {
public:
    // Registered as a core module; its plain set-up has providers that yield nothing.
    static const foundation::Class& classObject();

    explicit RCTNetworking(RCTModulesProvider handlersProvider);

    std::vector<std::shared_ptr<foundation::Object>> URLRequestHandlers();
    void setModuleRegistry(std::weak_ptr<RCTTurboModuleManager> registry) override;
    std::vector<std::string> builtInHandlerNames() const { return {"RCTHTTPRequestHandler", "RCTFileRequestHandler", "RCTDataRequestHandler"}; }

private:
    std::mutex mutex_;
    std::weak_ptr<RCTTurboModuleManager> registry_;
    RCTModulesProvider handlersProvider_;
    std::optional<std::vector<std::shared_ptr<foundation::Object>>> handlers_;
};

} // namespace react
