#pragma once

// The fonts package: run-time font loading and rendering text to images.

#include "platform/modules/Module.h"

namespace packages {

class FontLoaderModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "FontLoaderModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeFontLoader", {"loadAsync", "getLoadedFonts"}, {}};
    }
};

class FontUtilsModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "FontUtilsModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeFontUtils", {"renderToImageAsync"}, {}};
    }
};

} // namespace packages
