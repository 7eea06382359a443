#pragma once

// UTF-8 as RFC 3629 has it: no overlong forms, no surrogates, nothing past U+10FFFF. Every check
// of outside text (command lines, URLs, property lists, entitlements, messages) goes through here.

#include <cstddef>
#include <string_view>

namespace foundation {

struct UTF8Sequence {
    std::size_t length = 0;  // 0: no well-formed sequence starts there
    char32_t codePoint = 0;
};

// The sequence that starts at text[at] (an ASCII byte is one of its own); at < text.size().
UTF8Sequence decodeUTF8(std::string_view text, std::size_t at);

bool isValidUTF8(std::string_view text);

} // namespace foundation
