#pragma once

// Reads a JavaScript bundle (RCTJavaScriptLoader). File URLs only: the app never loads over the
// network. Synchronous, on the calling thread. There is no engine to hand the script to, so the
// bundle is read through a fixed buffer and only its length is kept.

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace react {

// A loaded bundle (RCTSource).
struct RCTSource {
    foundation::URL url;
    std::uint64_t length = 0;
};

// The result of a bundle load: the source, or the runtime's bundle-loading error.
using RCTSourceLoadBlock = std::function<void(foundation::Expected<RCTSource>)>;
// Progress of a load; the file loader finishes in one step and reports none.
using RCTSourceLoadProgressBlock = std::function<void(std::size_t loaded, std::size_t total)>;

class RCTJavaScriptLoader {
public:
    // No URL, a URL that is not a file URL, or a file that cannot be read (not a regular file
    // once links are followed, or a failed read) is an error whose message says which.
    static foundation::Expected<RCTSource> loadBundleAtURL(const std::optional<foundation::URL>& url);
};

} // namespace react
