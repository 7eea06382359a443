#pragma once

// Property lists (XML or binary, parsed with libplist) turned into JSON values: strings, numbers,
// booleans, arrays, dictionaries; dates and data as strings. Files are the app's own but untrusted:
// their size, nesting, object count and the bytes shared objects stand for are bounded before the
// parser sees them. Any thread.

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Error.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace foundation {

// Property lists are small; a larger file is refused unread.
inline constexpr std::size_t kPropertyListMaxBytes = 4 << 20;
// Arrays and dictionaries nested deeper than this are malformed (the parser recurses).
inline constexpr std::size_t kPropertyListMaxDepth = 256;
// A binary list may refer to one object many times and each reference becomes a value of its own:
// a few hundred bytes could stand for billions. Far more than real lists hold.
inline constexpr std::uint64_t kPropertyListMaxObjects = 1 << 18;
// The same sharing multiplies bytes: a 1 MB string referred to a thousand times stands for 1 GB.
// The bytes a binary list's values take once each reference is a copy (text as UTF-8, data, and
// each object's marker and references) are bounded too. A list without shared objects never
// comes near: it takes at most 1.5 times its file size.
inline constexpr std::uint64_t kPropertyListMaxValueBytes = 4 * kPropertyListMaxBytes;

// Parses a property list file; errors say which file and why.
Expected<Dictionary> readPropertyList(const std::filesystem::path& file);

// Parses property list bytes; an error finishes the sentence "the property list ...", e.g.
// "is malformed: nested deeper than 256 levels".
Expected<Dictionary> propertyListFromData(std::string_view data, std::size_t maxDepth = kPropertyListMaxDepth);

// How deep the bytes may nest once parsed: at least the parser's nesting of arrays and dictionaries,
// counted without parsing. An error when that exceeds maxDepth, when a binary list's shared objects
// stand for more values or bytes than the bounds above, or when the structure cannot be followed.
Expected<std::size_t> propertyListNestingBound(std::string_view data, std::size_t maxDepth);

} // namespace foundation
