/*
 * Asks each provider for the app's image modules the first time they are wanted, using the
 * registry given to setModuleRegistry. The answer is cached under the mutex.
 */
#include "platform/react/RCTImageLoader.h"

namespace react {
namespace {

std::shared_ptr<foundation::Object> makeDefault()
{
    // The plain set-up has no providers, so both of its lists come out empty.
    return std::make_shared<RCTImageLoader>(nullptr, nullptr);
}

} // namespace

const foundation::Class& RCTImageLoader::classObject()
{
    static const foundation::Class cls("RCTImageLoader", nullptr, &makeDefault);
    return cls;
}

RCTImageLoader::RCTImageLoader(RCTModulesProvider loadersProvider, RCTModulesProvider decodersProvider)
    : loadersProvider_(std::move(loadersProvider)), decodersProvider_(std::move(decodersProvider))
{
}

void RCTImageLoader::setModuleRegistry(std::weak_ptr<RCTTurboModuleManager> registry)
{
    std::lock_guard lock(mutex_);
    registry_ = std::move(registry);
}

std::vector<std::shared_ptr<foundation::Object>> RCTImageLoader::imageURLLoaders()
{
    std::unique_lock lock(mutex_);
    if (!loaders_) {
        auto registry = registry_.lock();
        // Cached even when empty: a list asked for before a registry is set stays empty after the
        // registry arrives.
        loaders_ = (registry && loadersProvider_) ? loadersProvider_(*registry) : std::vector<std::shared_ptr<foundation::Object>>{};
    }
    // Returns a copy, so callers never touch the cached vector outside the lock.
    return *loaders_;
}

std::vector<std::shared_ptr<foundation::Object>> RCTImageLoader::imageDataDecoders()
{
    std::unique_lock lock(mutex_);
    if (!decoders_) {
        auto registry = registry_.lock();
        decoders_ = (registry && decodersProvider_) ? decodersProvider_(*registry) : std::vector<std::shared_ptr<foundation::Object>>{};
    }
    return *decoders_;
}

} // namespace react
