#pragma once

// The secure storage package: the keychain, with accessibility classes and biometric protection.

#include "platform/modules/Module.h"

namespace packages {

class SecureStorageModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "SecureStorageModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeSecureStorage", {"read", "write", "remove", "canUseBiometrics"}, {}};
    }
};

} // namespace packages
