/*
 * Declares a final module named NativeDocumentPicker with the single operation pickDocument and no
 * events, using the constructors inherited from Module.
 */
#pragma once

// The document picker package.

#include "platform/modules/Module.h"

namespace packages {

class DocumentPickerModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "DocumentPickerModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeDocumentPicker", {"pickDocument"}, {}};
    }
};

} // namespace packages
