#pragma once

// An absolute URL (NSURL). Values are immutable and cheap to copy. URLWithString validates with
// uriparser and refuses anything that is not an absolute URI (a scheme is required). File URLs are
// made from file-system paths and percent-encode what a path may hold.

#include "platform/foundation/Error.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class URL {
public:
    // Errors name what is wrong: empty text, no scheme, a character a URL may not hold, ...
    static Expected<URL> URLWithString(std::string_view text);
    // An absolute path gives "file:///..."; a relative one is taken from the current directory.
    static URL fileURLWithPath(const std::filesystem::path& path);

    const std::string& absoluteString() const { return absoluteString_; }
    const std::string& scheme() const { return scheme_; }
    bool isFileURL() const { return scheme_ == "file"; }
    // The file-system path of a file URL, percent-decoded; empty for other URLs.
    std::filesystem::path path() const;
    // Appends a relative path ("ota/active/index.bundle"); each component is percent-encoded.
    URL URLByAppendingPathComponent(std::string_view component) const;

    friend bool operator==(const URL&, const URL&) = default;

private:
    URL(std::string absoluteString, std::string scheme);
    std::string absoluteString_;
    std::string scheme_;
};

} // namespace foundation
