/*
 * Declares a final module registered as NativeAppleSignIn, listing isAvailable, signIn and
 * credentialState, with the one event credentialRevoked; its constructors are Module's own.
 */
#pragma once

// The Sign in with Apple package.

#include "platform/modules/Module.h"

namespace packages {

class AppleSignInModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "AppleSignInModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeAppleSignIn", {"isAvailable", "signIn", "credentialState"}, {"credentialRevoked"}};
    }
};

} // namespace packages
