#include "platform/foundation/URL.h"

#include "platform/foundation/MessageText.h"
#include "platform/foundation/UTF8.h"

#include <algorithm>

#include <uriparser/Uri.h>

#include <cctype>
#include <dlfcn.h>
#include <cstdio>

namespace foundation {
namespace {

std::string describeByte(unsigned char byte)
{
    char text[8];
    // "0x" plus two hex digits and the NUL fit in the 8 bytes.
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

// Bytes that uriparser cannot judge clearly: controls, spaces and anything beyond ASCII.
std::optional<std::string> findUnsafeByte(std::string_view text)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // The position is a byte offset into text, not a character count.
        const std::string where = " at position " + std::to_string(at);
        if (byte < 0x20 || byte == 0x7F)
            return "contains a control character (" + describeByte(byte) + ")" + where;
        if (byte == ' ')
            return "contains a space" + where + " (spaces must be percent-encoded as %20)";
        if (byte >= 0x80) {
            // A zero length from decodeUTF8 is taken as bytes that do not form UTF-8. A valid
            // sequence is still refused, since it must be percent-encoded.
            if (decodeUTF8(text, at).length == 0)
                return "is not valid UTF-8 (byte " + describeByte(byte) + where + ")";
            return "contains a non-ASCII character" + where + " (it must be percent-encoded)";
        }
    }
    return std::nullopt;
}

// Letters, digits, the unreserved and sub-delimiter marks, ':', '@' and '/'. '%' is not among
// them, so a literal '%' is encoded as "%25" and decodes back to itself.
bool isPathByte(unsigned char byte)
{
    if (std::isalnum(byte))
        return true;
    switch (byte) {
    case '-': case '.': case '_': case '~':
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
    case ':': case '@': case '/':
        return true;
    default:
        return false;
    }
}

std::string percentEncodePath(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Most paths need no escapes: copy them whole.
    const auto first = std::find_if(text.begin(), text.end(), [](char c) { return !isPathByte(static_cast<unsigned char>(c)); });
    std::string encoded(text.begin(), first);
    if (first == text.end())
        return encoded;
    encoded.reserve(text.size() + 8);
    for (const char c : text.substr(static_cast<std::size_t>(first - text.begin()))) {
        const auto byte = static_cast<unsigned char>(c);
        if (isPathByte(byte)) {
            encoded.push_back(c);
        } else {
            // Each byte becomes '%' and two uppercase hex digits: a space gives "%20", and 'é'
            // (0xC3 0xA9) gives "%C3%A9".
            encoded.push_back('%');
            encoded.push_back(kHex[byte >> 4]);
            encoded.push_back(kHex[byte & 0x0F]);
        }
    }
    return encoded;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecode(std::string_view text)
{
    if (text.find('%') == std::string_view::npos)
        return std::string(text);
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' not followed by two hex digits is copied as written.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            // "%00" stays as written: a NUL would cut the path short at the system call.
            if (high >= 0 && low >= 0 && (high | low) != 0) {
                decoded.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        decoded.push_back(text[i]);
    }
    return decoded;
}

// The part of an absolute URL between the scheme (with any authority) and the query or fragment.
std::string_view pathPart(std::string_view url, std::size_t schemeLength, std::size_t* end)
{
    std::size_t start = schemeLength + 1;
    if (url.substr(start, 2) == "//") {
        start = url.find_first_of("/?#", start + 2);
        if (start == std::string_view::npos)
            start = url.size();
    }
    std::size_t stop = url.find_first_of("?#", start);
    if (stop == std::string_view::npos)
        stop = url.size();
    if (end)
        *end = stop;
    return url.substr(start, stop - start);
}

// Only URLs from outside (an opened link, --url) are parsed, and a plain launch has none: the
// parser's library is mapped on the first parse rather than by the loader at every launch.
struct UriParser {
    decltype(&uriParseSingleUriExA) parse;
    decltype(&uriFreeUriMembersA) freeMembers;
};

const UriParser* uriParser()
{
    // Initialised once per process, with C++ guarding concurrent first calls. A failed load is
    // kept too, so every later call returns nullptr. The library is never closed, so the function
    // pointers stay valid.
    static const std::optional<UriParser> parser = []() -> std::optional<UriParser> {
        void* library = ::dlopen(URIPARSER_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return std::nullopt;
        auto parse = reinterpret_cast<decltype(&uriParseSingleUriExA)>(::dlsym(library, "uriParseSingleUriExA"));
        auto freeMembers = reinterpret_cast<decltype(&uriFreeUriMembersA)>(::dlsym(library, "uriFreeUriMembersA"));
        if (!parse || !freeMembers)
            return std::nullopt;
        return UriParser{parse, freeMembers};
    }();
    return parser ? &*parser : nullptr;
}

} // namespace

URL::URL(std::string absoluteString, std::string scheme)
    : absoluteString_(std::move(absoluteString)), scheme_(std::move(scheme))
{
}

Expected<URL> URL::URLWithString(std::string_view text)
{
    if (text.empty())
        return makeError("invalid URL: the text is empty");
    if (auto problem = findUnsafeByte(text))
        return makeError("invalid URL \"" + escapeForMessage(text) + "\": " + *problem);

    const UriParser* parser = uriParser();
    if (!parser)
        return makeError("cannot parse URLs: the URL parser " URIPARSER_SONAME " cannot be loaded");
    UriUriA uri;
    const char* errorPos = nullptr;
    // The parser takes a begin and end pair, so text need not end with a NUL.
    const int result = parser->parse(&uri, text.data(), text.data() + text.size(), &errorPos);
    if (result != URI_SUCCESS) {
        // Without a usable error offset, or with one at the end, the message falls back to the
        // general wording.
        const auto at = errorPos ? static_cast<std::size_t>(errorPos - text.data()) : text.size();
        std::string problem = at < text.size()
            ? "contains a character a URL may not hold ('" + escapeForMessage(text.substr(at, 1)) + "') at position " + std::to_string(at)
            : "is not a well-formed URL";
        return makeError("invalid URL \"" + escapeForMessage(text) + "\": " + problem);
    }
    std::string scheme;
    if (uri.scheme.first != nullptr)
        scheme.assign(uri.scheme.first, uri.scheme.afterLast);
    // The scheme is copied out before the parser's members are freed.
    parser->freeMembers(&uri);
    if (scheme.empty())
        return makeError("invalid URL \"" + escapeForMessage(text) + "\": it has no scheme (such as \"https:\")");
    // Lowercased, so "FILE:x" and "file:x" yield the same scheme.
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return URL(std::string(text), std::move(scheme));
}

URL URL::fileURLWithPath(const std::filesystem::path& path)
{
    if (path.is_absolute())
        return URL("file://" + percentEncodePath(path.native()), "file");
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    // If absolute() fails it returns an empty path; the relative path is then used as given.
    if (absolute.empty())
        absolute = path;
    return URL("file://" + percentEncodePath(absolute.native()), "file");
}

std::filesystem::path URL::path() const
{
    if (!isFileURL())
        return {};
    // The scheme's length finds the colon because each URL's text begins with its scheme followed
    // by ':'.
    return std::filesystem::path(percentDecode(pathPart(absoluteString_, scheme_.size(), nullptr)));
}

URL URL::URLByAppendingPathComponent(std::string_view component) const
{
    std::size_t end = 0;
    const std::string_view currentPath = pathPart(absoluteString_, scheme_.size(), &end);
    // Leading slashes are dropped so that the join never gives "//". A component made only of
    // slashes leaves the URL unchanged.
    while (!component.empty() && component.front() == '/')
        component.remove_prefix(1);
    if (component.empty())
        return *this;
    std::string result = absoluteString_.substr(0, end);
    if (currentPath.empty() || currentPath.back() != '/')
        result.push_back('/');
    result += percentEncodePath(component);
    result += absoluteString_.substr(end);
    return URL(std::move(result), scheme_);
}

} // namespace foundation
