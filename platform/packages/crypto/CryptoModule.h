/*
 * Declares a final module named NativeCrypto with five operations (two digests, two random-value
 * forms and newUUID) and an empty event list.
 */
#pragma once

// The digests and random values package.

#include "platform/modules/Module.h"

namespace packages {

class CryptoModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "CryptoModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeCrypto", {"digestText", "digestBytes", "randomBytes", "randomBase64", "newUUID"}, {}};
    }
};

} // namespace packages
