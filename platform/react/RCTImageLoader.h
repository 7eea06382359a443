#pragma once

// React Native's image loader module (RCTImageLoader), as far as it consumes the app's class-name
// lists: the first time it needs its URL loaders (or its decoders) it calls the matching provider
// once and keeps the modules it yields, after which React Native's built-in ones follow. Thread-safe.

#include "platform/foundation/Object.h"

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

using RCTModulesProvider = std::function<std::vector<std::shared_ptr<foundation::Object>>()>;

class RCTImageLoader : public foundation::Object {
public:
    RCTImageLoader(RCTModulesProvider loadersProvider, RCTModulesProvider decodersProvider);

    // The app's loaders (from the provider, asked once), then the built-in one's name.
    std::vector<std::shared_ptr<foundation::Object>> imageURLLoaders();
    std::vector<std::shared_ptr<foundation::Object>> imageDataDecoders();
    std::vector<std::string> builtInLoaderNames() const { return {std::string(kBuiltInImageURLLoaderName)}; }
    std::vector<std::string> builtInDecoderNames() const { return {std::string(kBuiltInImageDataDecoderName)}; }

private:
    std::mutex mutex_;
    RCTModulesProvider loadersProvider_;
    RCTModulesProvider decodersProvider_;
    std::optional<std::vector<std::shared_ptr<foundation::Object>>> loaders_;
    std::optional<std::vector<std::shared_ptr<foundation::Object>>> decoders_;
};

} // namespace react
