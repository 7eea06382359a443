#pragma once

// Property lists of arrays nested in one another, written byte by byte in both forms the app reads
// (XML and binary "bplist00"), so that tests do not depend on the parser to build them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// <plist> holding depth arrays, each inside the one before.
inline std::string nestedArraysXML(std::size_t depth)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    for (std::size_t i = 0; i < depth; ++i)
        text += "<array>";
    for (std::size_t i = 0; i < depth; ++i)
        text += "</array>";
    return text + "</plist>\n";
}

inline void appendBigEndian(std::string& data, std::uint64_t value, std::size_t width)
{
    for (std::size_t i = width; i-- > 0;)
        data.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// depth arrays (depth >= 1): object i holds object i + 1, the last is empty; the top is object 0.
inline std::string nestedArraysBinary(std::size_t depth)
{
    constexpr std::size_t kWidth = 4; // of offsets and object references
    std::string data = "bplist00";
    std::string table;
    for (std::size_t i = 0; i < depth; ++i) {
        appendBigEndian(table, data.size(), kWidth);
        if (i + 1 < depth) {
            data.push_back(static_cast<char>(0xA1));
            appendBigEndian(data, i + 1, kWidth);
        } else {
            data.push_back(static_cast<char>(0xA0));
        }
    }
    const std::size_t tableOffset = data.size();
    data += table;
    data.append(6, '\0');
    data.push_back(static_cast<char>(kWidth));
    data.push_back(static_cast<char>(kWidth));
    appendBigEndian(data, depth, 8);
    appendBigEndian(data, 0, 8);
    appendBigEndian(data, tableOffset, 8);
    return data;
}

// A binary list of the given objects (each its marker byte and what follows), object 0 on top;
// references one byte wide, so at most 256 objects. Offsets take one byte while the objects fit in
// 256 bytes, else four.
inline std::string binaryPropertyList(const std::vector<std::string>& objects)
{
    std::size_t size = 8;
    for (const auto& object : objects)
        size += object.size();
    const std::size_t offsetWidth = size <= 0x100 ? 1 : 4;
    std::string data = "bplist00";
    data.reserve(size + objects.size() * offsetWidth + 32);
    std::string table;
    for (const auto& object : objects) {
        appendBigEndian(table, data.size(), offsetWidth);
        data += object;
    }
    const std::size_t tableOffset = data.size();
    data += table;
    data.append(6, '\0');
    data.push_back(static_cast<char>(offsetWidth));
    data.push_back(1);
    appendBigEndian(data, objects.size(), 8);
    appendBigEndian(data, 0, 8);
    appendBigEndian(data, tableOffset, 8);
    return data;
}

// Objects for binaryPropertyList, their length after the marker as a four-byte integer object.
inline std::string withLength(char marker, std::uint32_t length, std::string contents)
{
    std::string object{marker, '\x12'};
    appendBigEndian(object, length, 4);
    return object + contents;
}
inline std::string asciiText(std::size_t bytes)
{
    return withLength('\x5F', static_cast<std::uint32_t>(bytes), std::string(bytes, 'x'));
}
inline std::string utf16Text(std::size_t units)
{
    std::string text;
    for (std::size_t i = 0; i < units; ++i)
        text += "\x26\x3A"; // U+263A, three bytes as UTF-8
    return withLength('\x6F', static_cast<std::uint32_t>(units), std::move(text));
}
inline std::string bytesOfData(std::size_t bytes)
{
    return withLength('\x4F', static_cast<std::uint32_t>(bytes), std::string(bytes, '\x07'));
}
// An array whose `times` entries all refer to object `target`.
inline std::string arrayOf(std::size_t times, char target)
{
    return withLength('\xAF', static_cast<std::uint32_t>(times), std::string(times, target));
}

} // namespace testing_support
