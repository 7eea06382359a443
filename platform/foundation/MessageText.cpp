#include "platform/foundation/MessageText.h"

#include "platform/foundation/UTF8.h"

namespace foundation {

namespace {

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

// Characters beyond ASCII that steer how a terminal shows text: the C1 controls (some terminals act
// on them; U+009B starts a sequence), and the bidirectional embeddings, overrides and isolates,
// which reorder what follows them on the line, our own words included. The marks (U+200E, U+200F,
// U+061C) are left: each acts as one letter of its direction would, and letters are shown.
bool steersTheTerminal(char32_t c)
{
    return (c >= 0x80 && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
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
        } else if (const UTF8Sequence sequence = decodeUTF8(text, 0); sequence.length == 0) {
            appendHexEscapes(piece, text.substr(0, 1));
        } else if (steersTheTerminal(sequence.codePoint)) {
            // Escaped whole, every byte of the character.
            taken = sequence.length;
            appendHexEscapes(piece, text.substr(0, taken));
        } else {
            taken = sequence.length;
            piece.assign(text.substr(0, taken));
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
