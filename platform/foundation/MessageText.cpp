#include "platform/foundation/MessageText.h"

namespace foundation {

namespace {

// The length of the well-formed UTF-8 sequence at the start of text, or 0 when its first byte does
// not start one (no overlong forms, no surrogates).
std::size_t utf8SequenceLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length;
    char32_t codePoint;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    // U+0080..U+009F are the C1 controls; some terminals act on them (U+009B starts a sequence).
    if (codePoint >= 0x80 && codePoint <= 0x9F)
        return 0;
    return length;
}

void appendHexEscapes(std::string& out, std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += "\\x";
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
    }
}

} // namespace

std::string escapeForMessage(std::string_view text)
{
    std::string out;
    std::string piece;
    while (!text.empty()) {
        piece.clear();
        const auto byte = static_cast<unsigned char>(text[0]);
        std::size_t taken = 1;
        if (byte == '\\') {
            piece = "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            appendHexEscapes(piece, text.substr(0, 1));
        } else if (const std::size_t length = utf8SequenceLength(text); length == 0) {
            // A C1 control is escaped whole; any other stray byte alone.
            const bool c1 = byte == 0xC2 && text.size() >= 2 && static_cast<unsigned char>(text[1]) >= 0x80
                && static_cast<unsigned char>(text[1]) <= 0x9F;
            taken = c1 ? 2 : 1;
            appendHexEscapes(piece, text.substr(0, taken));
        } else {
            taken = length;
            piece.assign(text.substr(0, length));
        }
        // Never cut inside an escape or a character.
        if (out.size() + piece.size() > kMaxEscapedValueLength) {
            out += "...";
            return out;
        }
        out += piece;
        text.remove_prefix(taken);
    }
    return out;
}

} // namespace foundation
