#pragma once

// React Native's image loader module (RCTImageLoader), as far as it consumes the app's class-name
// lists: the first time it needs its URL loaders (or its decoders) it calls the matching provider
// once and keeps the modules it yields, after which React Native's built-in ones follow. Thread-safe.

#include "platform/foundation/Class.h"
#include "platform/foundation/Object.h"
#include "platform/react/RCTTurboModuleManager.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace react {

// Protocols RCTImageURLLoader and RCTImageDataDecoder.
class RCTImageURLLoader {
public:
    virtual ~RCTImageURLLoader() = default;
};
class RCTImageDataDecoder {
public:
    virtual ~RCTImageDataDecoder() = default;
};

// The built-in loader and decoder that React Native always adds last.
inline constexpr std::string_view kBuiltInImageURLLoaderName = "RCTLocalAssetImageLoader";
inline constexpr std::string_view kBuiltInImageDataDecoderName = "RCTImageIODecoder";

// Yields modules from the module registry of the instance that set up the consumer.
using RCTModulesProvider = std::function<std::vector<std::shared_ptr<foundation::Object>>(RCTTurboModuleManager& registry)>;

class RCTImageLoader : public foundation::Object, public RCTModuleRegistryAware {
public:
    // Registered as a core module; its plain set-up has providers that yield nothing.
    static const foundation::Class& classObject();

    RCTImageLoader(RCTModulesProvider loadersProvider, RCTModulesProvider decodersProvider);

    // The app's loaders and decoders, from the providers, each asked once; none without a
    // registry. React Native's built-in ones come after them.
    std::vector<std::shared_ptr<foundation::Object>> imageURLLoaders();
    std::vector<std::shared_ptr<foundation::Object>> imageDataDecoders();
    std::vector<std::string> builtInLoaderNames() const { return {std::string(kBuiltInImageURLLoaderName)}; }
    std::vector<std::string> builtInDecoderNames() const { return {std::string(kBuiltInImageDataDecoderName)}; }

    void setModuleRegistry(std::weak_ptr<RCTTurboModuleManager> registry) override;

private:
    std::mutex mutex_;
    std::weak_ptr<RCTTurboModuleManager> registry_;
    RCTModulesProvider loadersProvider_;
    RCTModulesProvider decodersProvider_;
    std::optional<std::vector<std::shared_ptr<foundation::Object>>> loaders_;
    std::optional<std::vector<std::shared_ptr<foundation::Object>>> decoders_;
};

} // namespace react
