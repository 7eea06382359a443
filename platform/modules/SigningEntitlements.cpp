/*
 * Turns the manifest's entitlement JSON into SigningEntitlements. decode returns either the value
 * or an error message; decodeSigningEntitlements logs that message and falls back to empty
 * entitlements.
 */
#include "platform/modules/SigningEntitlements.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UTF8.h"

#include <nlohmann/json.hpp>

namespace modules {

namespace {

foundation::Expected<SigningEntitlements> decode(std::string_view text)
{
    // Checked before parsing so invalid bytes give this message rather than the parser's.
    if (!foundation::isValidUTF8(text))
        return foundation::makeError("the text is not valid UTF-8");
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        // parse_error, and out_of_range for a number past double's range.
        return foundation::makeError(error.what());
    }
    if (!json.is_object())
        return foundation::makeError("expected a JSON object, found " + std::string(json.type_name()));
    SigningEntitlements entitlements;
    const auto groups = json.find("appGroups");
    // Both a missing key and a null value leave appGroups absent, which is distinct from an empty
    // array.
    if (groups == json.end() || groups->is_null())
        return entitlements;
    if (!groups->is_array())
        return foundation::makeError("appGroups: expected an array of strings, found " + std::string(groups->type_name()));
    // Emplaced before the loop, so "appGroups": [] yields present but empty.
    entitlements.appGroups.emplace();
    for (std::size_t index = 0; index < groups->size(); ++index) {
        const auto& group = (*groups)[index];
        // The first bad element ends decoding; ["a", 3] reports appGroups[1] and returns no groups
        // at all.
        if (!group.is_string())
            return foundation::makeError("appGroups[" + std::to_string(index) + "]: expected a string, found "
                                         + std::string(group.type_name()));
        entitlements.appGroups->push_back(group.get<std::string>());
    }
    return entitlements;
}

} // namespace

SigningEntitlements decodeSigningEntitlements(std::string_view text)
{
    auto decoded = decode(text);
    if (!decoded) {
        foundation::NSLog("Failed to decode the signing entitlements: " + decoded.error().message);
        return {};
    }
    return std::move(*decoded);
}

} // namespace modules
