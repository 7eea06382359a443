/*
 * Declares one final module that registers as NativeAppleAuthentication, with three operation
 * names and the single event appleIdCredentialRevoked, and adds nothing beyond its definition.
 */
#pragma once

// The Sign in with Apple package.

#include "platform/modules/Module.h"

namespace packages {

class AppleAuthenticationModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "AppleAuthenticationModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeAppleAuthentication", {"isAvailableAsync", "requestAsync", "getCredentialStateAsync"}, {"appleIdCredentialRevoked"}};
    }
};

} // namespace packages
