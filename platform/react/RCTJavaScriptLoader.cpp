#include "platform/react/RCTJavaScriptLoader.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace react {

foundation::Expected<RCTSource> RCTJavaScriptLoader::loadBundleAtURL(const std::optional<foundation::URL>& url)
{
    if (!url)
        return foundation::makeError("No script URL provided: the app holds no JavaScript bundle to load");
    if (!url->isFileURL())
        return foundation::makeError("Cannot load bundle from " + url->absoluteString() + ": only file URLs are supported");

    const auto path = url->path();
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return foundation::makeError("Cannot read bundle " + path.string() + ": it is a directory");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return foundation::makeError("Cannot read bundle " + path.string() + ": " + std::strerror(errno));
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return foundation::makeError("Cannot read bundle " + path.string() + ": read failed");
    return RCTSource{*url, std::move(data)};
}

} // namespace react
