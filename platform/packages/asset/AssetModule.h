#pragma once

// The asset package: downloads assets into local files.

#include "platform/modules/Module.h"

namespace packages {

class AssetModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "AssetModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeAssetDownloads", {"download"}, {}};
    }
};

} // namespace packages
