#include "platform/foundation/PropertyList.h"

#include "platform/foundation/RegularFile.h"
#include "platform/foundation/UTF8.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace foundation {
namespace {

// Seconds from the Unix epoch to the property-list epoch, 2001-01-01 00:00:00 UTC.
constexpr std::int64_t kPropertyListEpoch = 978307200;

std::string base64(const char* data, std::uint64_t length)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    encoded.reserve((length + 2) / 3 * 4);
    for (std::uint64_t i = 0; i < length; i += 3) {
        std::uint32_t chunk = static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << 16;
        if (i + 1 < length)
            chunk |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[i + 1])) << 8;
        if (i + 2 < length)
            chunk |= static_cast<unsigned char>(data[i + 2]);
        encoded.push_back(kAlphabet[(chunk >> 18) & 0x3F]);
        encoded.push_back(kAlphabet[(chunk >> 12) & 0x3F]);
        encoded.push_back(i + 1 < length ? kAlphabet[(chunk >> 6) & 0x3F] : '=');
        encoded.push_back(i + 2 < length ? kAlphabet[chunk & 0x3F] : '=');
    }
    return encoded;
}

std::string takeString(char* value)
{
    std::string text = value ? value : "";
    std::free(value);
    return text;
}

// textValid turns false on text that is not UTF-8: JSON cannot hold it, and writing it out throws.
Dictionary toJSON(plist_t node, bool& textValid)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return value != 0;
    }
    case PLIST_UINT: {
        // The library keeps every integer in 64 unsigned bits; a property list's integers are
        // signed, so the top half reads as negative.
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return static_cast<std::int64_t>(value);
    }
    case PLIST_UID: {
        std::uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return value;
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_STRING: {
        // By pointer and length: the copying getter asserts (and aborts) on a NUL inside the text.
        std::uint64_t length = 0;
        const char* value = plist_get_string_ptr(node, &length);
        std::string text = value ? std::string(value, length) : std::string();
        textValid = textValid && isValidUTF8(text);
        return text;
    }
    case PLIST_KEY: {
        char* value = nullptr;
        plist_get_key_val(node, &value);
        std::string text = takeString(value);
        textValid = textValid && isValidUTF8(text);
        return text;
    }
    case PLIST_DATA: {
        char* value = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &value, &length);
        std::string encoded = base64(value, length);
        std::free(value);
        return encoded;
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0;
        std::int32_t micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        const std::time_t unixTime = static_cast<std::time_t>(kPropertyListEpoch + seconds);
        std::tm utc{};
        ::gmtime_r(&unixTime, &utc);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
        return std::string(text);
    }
    case PLIST_ARRAY: {
        Dictionary array = Dictionary::array();
        const std::uint32_t size = plist_array_get_size(node);
        for (std::uint32_t i = 0; i < size; ++i)
            array.push_back(toJSON(plist_array_get_item(node, i), textValid));
        return array;
    }
    case PLIST_DICT: {
        Dictionary object = Dictionary::object();
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &key, &value);
            if (value == nullptr) {
                std::free(key);
                break;
            }
            std::string name = takeString(key);
            textValid = textValid && isValidUTF8(name);
            object[std::move(name)] = toJSON(value, textValid);
        }
        std::free(iterator);
        return object;
    }
    case PLIST_NONE:
        break;
    }
    return nullptr;
}

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};

// The parser's own test for a binary list.
constexpr std::string_view kBinaryMagic = "bplist00";

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// XML: the depth of elements of any kind, which bounds the depth of arrays and dictionaries. The
// scan accepts only markup whose reading no parser can take differently: every '<' opens a tag,
// a comment, a CDATA section, a processing instruction or a document type without declarations;
// quoted attribute values hold no '<' or '>'; each end tag closes the element open at that point.
Expected<std::size_t> xmlNestingBound(std::string_view text, std::size_t maxDepth)
{
    // XML has no place for NUL, and the parser aborts on a key holding one.
    if (text.find('\0') != std::string_view::npos)
        return makeError("a NUL character");
    std::vector<std::string_view> open;
    std::size_t deepest = 0;
    std::size_t at = 0;
    auto skipPast = [&](std::size_t from, std::string_view end) -> bool {
        const auto found = text.find(end, from);
        if (found == std::string_view::npos)
            return false;
        at = found + end.size();
        return true;
    };
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const auto rest = text.substr(at);
        if (rest.starts_with("<!--")) {
            if (!skipPast(at + 4, "-->"))
                return makeError("an unterminated comment");
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            if (!skipPast(at + 9, "]]>"))
                return makeError("an unterminated CDATA section");
            continue;
        }
        if (rest.starts_with("<?")) {
            if (!skipPast(at + 2, "?>"))
                return makeError("an unterminated processing instruction");
            continue;
        }
        if (rest.starts_with("<!")) {
            const auto end = text.find('>', at);
            if (end == std::string_view::npos)
                return makeError("an unterminated document type");
            if (text.substr(at + 2, end - at - 2).find_first_of("<[") != std::string_view::npos)
                return makeError("a document type with declarations");
            at = end + 1;
            continue;
        }

        const bool closing = rest.starts_with("</");
        const std::size_t nameStart = at + (closing ? 2 : 1);
        std::size_t p = nameStart;
        while (p < text.size() && !isSpace(text[p]) && text[p] != '>' && text[p] != '/' && text[p] != '<')
            ++p;
        const auto name = text.substr(nameStart, p - nameStart);
        if (name.empty())
            return makeError("a tag without a name");
        char quote = 0;
        for (; p < text.size(); ++p) {
            const char c = text[p];
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
                else if (c == '<' || c == '>')
                    return makeError("a tag with '<' or '>' in an attribute");
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '<') {
                return makeError("'<' inside a tag");
            } else if (c == '>') {
                break;
            }
        }
        if (p == text.size())
            return makeError("an unterminated tag");
        const bool selfClosing = !closing && text[p - 1] == '/';
        at = p + 1;
        if (closing) {
            if (open.empty() || open.back() != name)
                return makeError("an end tag that closes no open element");
            open.pop_back();
            continue;
        }
        deepest = std::max(deepest, open.size() + 1);
        if (deepest > maxDepth)
            return makeError("nested deeper than " + std::to_string(maxDepth) + " levels");
        if (!selfClosing)
            open.push_back(name);
    }
    return deepest;
}

std::uint64_t bigEndian(std::string_view data, std::uint64_t at, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value = value << 8 | static_cast<unsigned char>(data[at + i]);
    return value;
}

// Binary: the depth, the number of values and the bytes the parser builds, following the object
// references from the top object. Objects referred to more than once are counted each time, as the
// parser copies them; each object is walked once and its totals kept, so shared ones cost nothing
// more to count. A reference back to an object being followed is malformed, and so is a
// dictionary key holding NUL.
Expected<std::size_t> binaryNestingBound(std::string_view data, std::size_t maxDepth)
{
    constexpr std::size_t kTrailerSize = 32;
    if (data.size() < kBinaryMagic.size() + kTrailerSize)
        return makeError("too short for a binary property list");
    const std::uint64_t trailer = data.size() - kTrailerSize;
    const std::size_t offsetWidth = static_cast<unsigned char>(data[trailer + 6]);
    const std::size_t referenceWidth = static_cast<unsigned char>(data[trailer + 7]);
    const std::uint64_t count = bigEndian(data, trailer + 8, 8);
    const std::uint64_t top = bigEndian(data, trailer + 16, 8);
    const std::uint64_t table = bigEndian(data, trailer + 24, 8);
    if (offsetWidth < 1 || offsetWidth > 8 || referenceWidth < 1 || referenceWidth > 8 || table < kBinaryMagic.size()
        || table > trailer || count == 0 || count > (trailer - table) / offsetWidth || top >= count)
        return makeError("a binary trailer that does not fit the file");

    // The object's marker, then its length: in the marker's low half, or an integer object after it.
    auto lengthAt = [&](std::uint64_t offset) -> Expected<std::pair<std::uint64_t, std::uint64_t>> {
        std::uint64_t length = static_cast<unsigned char>(data[offset]) & 0xF;
        std::uint64_t at = offset + 1;
        if (length == 0xF) {
            if (at >= trailer)
                return makeError("an object length outside the file");
            const auto lengthMarker = static_cast<unsigned char>(data[at]);
            const std::size_t width = std::size_t{1} << (lengthMarker & 0xF);
            if (lengthMarker >> 4 != 1 || width > 8 || width >= trailer - at)
                return makeError("an object with a malformed length");
            length = bigEndian(data, at + 1, width);
            at += 1 + width;
        }
        return std::pair{length, at};
    };

    struct Object {
        std::uint64_t references = 0; // where an array's, set's or dictionary's references start
        std::uint64_t referenceCount = 0;
        std::uint64_t keyCount = 0;   // the first references of a dictionary name its keys
        bool textWithNul = false;     // the parser aborts on a key holding one
        // Its marker and length, and the data, text (as UTF-8) or references it holds.
        std::uint64_t bytes = 1;
    };
    auto inspect = [&](std::uint64_t index) -> Expected<Object> {
        const std::uint64_t offset = bigEndian(data, table + index * offsetWidth, offsetWidth);
        if (offset < kBinaryMagic.size() || offset >= trailer)
            return makeError("an object offset outside the file");
        const unsigned type = static_cast<unsigned char>(data[offset]) >> 4;
        if (type != 0x4 && type != 0x5 && type != 0x6 && type != 0xA && type != 0xC && type != 0xD)
            return Object{};
        const auto length = lengthAt(offset);
        if (!length)
            return tl::unexpected(length.error());
        const auto [entries, at] = *length;
        Object object;
        const std::uint64_t header = at - offset;
        if (type == 0x4) {
            if (entries > trailer - at)
                return makeError("data that runs past the file");
            object.bytes = header + entries;
            return object;
        }
        if (type == 0x5 || type == 0x6) { // ASCII or UTF-16 text
            const std::uint64_t unit = type == 0x5 ? 1 : 2;
            if (entries > (trailer - at) / unit)
                return makeError("a string that runs past the file");
            for (std::uint64_t i = 0; i < entries && !object.textWithNul; ++i)
                object.textWithNul = bigEndian(data, at + i * unit, unit) == 0;
            // A UTF-16 unit takes up to three bytes as UTF-8.
            object.bytes = header + entries * (type == 0x5 ? 1 : 3);
            return object;
        }
        const std::uint64_t perEntry = type == 0xD ? 2 : 1;
        if (entries > (trailer - at) / referenceWidth / perEntry)
            return makeError("a container that runs past the file");
        object.references = at;
        object.referenceCount = entries * perEntry;
        object.keyCount = type == 0xD ? entries : 0;
        object.bytes = header + object.referenceCount * referenceWidth;
        return object;
    };

    constexpr std::uint16_t kOnPath = std::numeric_limits<std::uint16_t>::max();
    maxDepth = std::min<std::size_t>(maxDepth, kOnPath - 1);
    std::vector<std::uint16_t> depthOf(count, 0); // 0: not reached yet
    std::vector<std::uint32_t> valuesOf(count, 0);
    std::vector<std::uint32_t> bytesOf(count, 0);
    static_assert(kPropertyListMaxValueBytes <= std::numeric_limits<std::uint32_t>::max());
    std::vector<bool> textWithNul(count, false);
    struct Frame {
        std::uint64_t index;
        Object object;
        std::uint64_t next = 0;
        std::size_t depth = 1;
        std::uint64_t values = 1;
        std::uint64_t bytes = 0;
    };
    const auto tooManyBytes = [] {
        return makeError("values of more than " + std::to_string(kPropertyListMaxValueBytes) +
                         " bytes once shared ones are copied");
    };
    std::vector<Frame> path;
    auto enter = [&](std::uint64_t index) -> Expected<void> {
        if (path.size() + 1 > maxDepth)
            return makeError("nested deeper than " + std::to_string(maxDepth) + " levels");
        auto object = inspect(index);
        if (!object)
            return tl::unexpected(object.error());
        if (object->bytes > kPropertyListMaxValueBytes)
            return tooManyBytes();
        depthOf[index] = kOnPath;
        textWithNul[index] = object->textWithNul;
        path.push_back(Frame{.index = index, .object = *object, .bytes = object->bytes});
        return {};
    };
    // parent is path.back(), at depth path.size(). A shared object measured once is not walked
    // again, so the limit is checked here too: reached again from deeper, it nests deeper.
    auto add = [&path, &tooManyBytes, maxDepth](Frame& parent, std::size_t depth, std::uint64_t values,
                                                std::uint64_t bytes) -> Expected<void> {
        if (path.size() + depth > maxDepth)
            return makeError("nested deeper than " + std::to_string(maxDepth) + " levels");
        parent.depth = std::max(parent.depth, depth + 1);
        parent.values += values;
        if (parent.values > kPropertyListMaxObjects)
            return makeError("more than " + std::to_string(kPropertyListMaxObjects) + " values");
        parent.bytes += bytes;
        if (parent.bytes > kPropertyListMaxValueBytes)
            return tooManyBytes();
        return {};
    };

    if (auto entered = enter(top); !entered)
        return tl::unexpected(entered.error());
    for (;;) {
        Frame& frame = path.back();
        if (frame.next == frame.object.referenceCount) {
            const Frame done = frame;
            path.pop_back();
            depthOf[done.index] = static_cast<std::uint16_t>(done.depth);
            valuesOf[done.index] = static_cast<std::uint32_t>(done.values);
            bytesOf[done.index] = static_cast<std::uint32_t>(done.bytes);
            if (path.empty())
                return done.depth;
            if (auto added = add(path.back(), done.depth, done.values, done.bytes); !added)
                return tl::unexpected(added.error());
            continue;
        }
        const std::uint64_t child = bigEndian(data, frame.object.references + frame.next * referenceWidth, referenceWidth);
        const bool isKey = frame.next < frame.object.keyCount;
        ++frame.next;
        if (child >= count)
            return makeError("a reference to an object the file does not hold");
        if (depthOf[child] == kOnPath)
            return makeError("an object that contains itself");
        if (depthOf[child] == 0) {
            if (auto entered = enter(child); !entered)
                return tl::unexpected(entered.error());
        } else if (auto added = add(frame, depthOf[child], valuesOf[child], bytesOf[child]); !added) {
            return tl::unexpected(added.error());
        }
        if (isKey && textWithNul[child])
            return makeError("a dictionary key with a NUL character");
    }
}

} // namespace

Expected<std::size_t> propertyListNestingBound(std::string_view data, std::size_t maxDepth)
{
    if (data.starts_with(kBinaryMagic))
        return binaryNestingBound(data, maxDepth);
    return xmlNestingBound(data, maxDepth);
}

Expected<Dictionary> propertyListFromData(std::string_view data, std::size_t maxDepth)
{
    if (data.empty())
        return makeError("is empty");
    if (data.size() > std::numeric_limits<std::uint32_t>::max())
        return makeError("is too large");
    // The parser recurses on nesting: refuse deep lists before it sees them.
    if (auto bound = propertyListNestingBound(data, maxDepth); !bound)
        return makeError("is malformed: " + bound.error().message);

    plist_t root = nullptr;
    plist_from_memory(data.data(), static_cast<std::uint32_t>(data.size()), &root);
    if (root == nullptr)
        return makeError("is neither an XML nor a binary property list");
    const std::unique_ptr<void, PlistFree> owner(root);
    bool textValid = true;
    auto list = toJSON(root, textValid);
    if (!textValid)
        return makeError("is malformed: it holds text that is not UTF-8");
    return list;
}

Expected<Dictionary> readPropertyList(const std::filesystem::path& file)
{
    auto data = readRegularFile(file, kPropertyListMaxBytes);
    if (!data)
        return makeError("cannot read property list " + file.string() + ": " + data.error().message);
    auto list = propertyListFromData(*data);
    if (!list)
        return makeError("property list " + file.string() + " " + list.error().message);
    return list;
}

} // namespace foundation
