#include "platform/react/RCTJavaScriptLoader.h"

#include "platform/foundation/RegularFile.h"

#include <memory>

namespace react {
namespace {

// Small enough to stay in cache: reading a large file goes faster than with megabyte chunks.
constexpr std::size_t kReadChunkSize = 64 << 10;

} // namespace

foundation::Expected<RCTSource> RCTJavaScriptLoader::loadBundleAtURL(const std::optional<foundation::URL>& url)
{
    if (!url)
        return foundation::makeError("No script URL provided: the app holds no JavaScript bundle to load");
    if (!url->isFileURL())
        return foundation::makeError("Cannot load bundle from " + url->absoluteString() + ": only file URLs are supported");

    const auto path = url->path();
    auto fail = [&path](const foundation::Error& error) {
        return foundation::makeError("Cannot read bundle " + path.string() + ": " + error.message);
    };
    auto file = foundation::RegularFile::open(path);
    if (!file)
        return fail(file.error());
    // Memory stays the same whatever the bundle's size.
    const auto buffer = std::make_unique_for_overwrite<char[]>(kReadChunkSize);
    std::uint64_t length = 0;
    for (;;) {
        auto count = file->read(std::span(buffer.get(), kReadChunkSize));
        if (!count)
            return fail(count.error());
        if (*count == 0)
            break;
        length += *count;
    }
    return RCTSource{*url, length};
}

} // namespace react
