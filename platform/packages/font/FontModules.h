/*
 * Declares two final modules that inherit Module's constructors: NativeFontLoader, listing load
 * and loadedFonts, and NativeFontImage, listing renderToImage. Neither definition names any event.
 */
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
        return {"NativeFontLoader", {"load", "loadedFonts"}, {}};
    }
};

class FontImageModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "FontImageModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeFontImage", {"renderToImage"}, {}};
    }
};

} // namespace packages
