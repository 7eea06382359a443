#pragma once

// The secure storage package: the keychain, with accessibility classes and biometric protection.

#include "platform/modules/Module.h"

namespace packages {

class SecureStoreModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "SecureStoreModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeSecureStore", {"getValueWithKeyAsync", "setValueWithKeyAsync", "deleteValueWithKeyAsync", "canUseBiometricAuthentication"}, {}};
    }
};

} // namespace packages
