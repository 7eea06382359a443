/*
 * Builds and caches the networking module's URL request handlers by running its provider against
 * the registry given to setModuleRegistry.
 */
#include "platform/react/RCTNetworking.h"

namespace react {
namespace {

std::shared_ptr<foundation::Object> makeDefault()
{
    // A null provider: URLRequestHandlers on this instance always yields an empty list.
    return std::make_shared<RCTNetworking>(nullptr);
}

} // namespace

const foundation::Class& RCTNetworking::classObject()
{
    static const foundation::Class cls("RCTNetworking", nullptr, &makeDefault);
    return cls;
}

RCTNetworking::RCTNetworking(RCTModulesProvider handlersProvider) : handlersProvider_(std::move(handlersProvider)) {}

void RCTNetworking::setModuleRegistry(std::weak_ptr<RCTTurboModuleManager> registry)
{
    std::lock_guard lock(mutex_);
    registry_ = std::move(registry);
}

std::vector<std::shared_ptr<foundation::Object>> RCTNetworking::URLRequestHandlers()
{
    std::lock_guard lock(mutex_);
    // The first call caches whatever it gets, including an empty list when no registry is alive
    // yet or there is no provider; later setModuleRegistry calls do not refill it.
    if (!handlers_) {
        auto registry = registry_.lock();
        handlers_ = (registry && handlersProvider_) ? handlersProvider_(*registry) : std::vector<std::shared_ptr<foundation::Object>>{};
    }
    return *handlers_;
}

} // namespace react
