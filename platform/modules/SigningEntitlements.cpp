#include "platform/modules/SigningEntitlements.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"

#include <nlohmann/json.hpp>

namespace modules {

namespace {

bool isValidUTF8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t codePoint = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07u;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

foundation::Expected<SigningEntitlements> decode(std::string_view text)
{
    if (!isValidUTF8(text))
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
    if (groups == json.end() || groups->is_null())
        return entitlements;
    if (!groups->is_array())
        return foundation::makeError("appGroups: expected an array of strings, found " + std::string(groups->type_name()));
    entitlements.appGroups.emplace();
    for (std::size_t index = 0; index < groups->size(); ++index) {
        const auto& group = (*groups)[index];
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
