#pragma once

// The image package: the image view with its memory and disk cache.

#include "platform/modules/Module.h"

namespace packages {

class ImageModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "ImageModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeImage",
                {"prefetch", "blurhash", "thumbhash", "clearMemoryCache", "clearDiskCache", "cachePath"},
                {}};
    }
};

} // namespace packages
