/*
 * Decodes the UTF-8 sequence at one offset by checking its lead byte and bounding its continuation
 * bytes. isValidUTF8 steps through the text sequence by sequence.
 */
#include "platform/foundation/UTF8.h"

namespace foundation {

UTF8Sequence decodeUTF8(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {1, lead};
    std::size_t length = 0;
    char32_t codePoint = 0;
    // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads 0xC0 and 0xC1 fall outside this range because they could only spell overlong two-byte
    // forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        // Continuation bytes 0x80–0xBF and leads 0xF5–0xFF start no sequence.
        return {};
    }
    // Checked before any continuation byte is read, so a truncated sequence returns {} instead of
    // reading past the end.
    if (text.size() - at < length)
        return {};
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(at + k);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return {};
        // For example, E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    return {length, codePoint};
}

bool isValidUTF8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = decodeUTF8(text, at).length;
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

} // namespace foundation
