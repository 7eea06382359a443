/*
 * Declares a final module named NativeClipboard whose definition lists ten operations (a read,
 * write and has name for each of text, URL and image, plus pasteButtonAvailable) and the one event
 * onChange.
 */
#pragma once

// The clipboard package: text, URLs and images.

#include "platform/modules/Module.h"

namespace packages {

class ClipboardModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "ClipboardModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeClipboard",
                {"readText", "writeText", "hasText", "readURL", "writeURL", "hasURL", "readImage", "writeImage",
                 "hasImage", "pasteButtonAvailable"},
                {"onChange"}};
    }
};

} // namespace packages
