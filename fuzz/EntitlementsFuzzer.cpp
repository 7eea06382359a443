// Feeds arbitrary bytes to the signing-entitlements decoder, which reads text from the manifest.
// Decoded app groups must hold what the text held: decoding what they encode gives them back.

#include "platform/modules/SigningEntitlements.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto entitlements = modules::decodeSigningEntitlements(text);
    if (entitlements.appGroups) {
        const std::string encoded = nlohmann::json{{"appGroups", *entitlements.appGroups}}.dump();
        if (!(modules::decodeSigningEntitlements(encoded) == entitlements))
            std::abort();
    }
    return 0;
}
