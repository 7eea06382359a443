#pragma once

// Outside text (a command line, an option's value, a path) as it may appear inside one of our
// messages: control bytes (C0, DEL, and the C1 range a terminal may obey), the bidirectional
// controls that reorder a line (U+202A-U+202E, U+2066-U+2069) and bytes that are not UTF-8 show as
// \xNN, a backslash as \\, and a long value is cut with "..." after it. A terminal that shows the
// message cannot be steered by the text, and one line stays one line.

#include <cstddef>
#include <string>
#include <string_view>

namespace foundation {

// The most a value takes in a message once escaped, not counting the "..." of a cut one.
inline constexpr std::size_t kMaxEscapedValueLength = 160;

std::string escapeForMessage(std::string_view text);

} // namespace foundation
