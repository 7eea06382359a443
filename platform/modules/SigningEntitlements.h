#pragma once

// The app's code-signing entitlements as the module framework keeps them, and the decoder that
// reads them from the manifest's JSON text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modules {

struct SigningEntitlements {
    // Identifiers of the app groups whose containers are opened to the modules. Absent and empty
    // are different values.
    std::optional<std::vector<std::string>> appGroups;

    friend bool operator==(const SigningEntitlements&, const SigningEntitlements&) = default;
};

// Reads {"appGroups": [string, ...]} (the key optional, other keys ignored; null counts as absent).
// Text that is not UTF-8 or not JSON of that shape logs one error line saying why and gives
// entitlements with the app groups absent.
SigningEntitlements decodeSigningEntitlements(std::string_view text);

} // namespace modules
