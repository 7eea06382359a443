// Feeds arbitrary bytes to the standard-input command parser as one line, with handlers that take
// their arguments apart with the application's own "open" and "activity" parsers. A URL that is
// accepted must be accepted again from its own text, to the same value: the JavaScript side parses
// it once more.

#include "platform/uikit/SystemCommands.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void checkURL(const foundation::URL& url)
{
    auto again = foundation::URL::URLWithString(url.absoluteString());
    if (!again || !(*again == url))
        std::abort();
    if (url.isFileURL())
        (void)url.path();
    (void)url.URLByAppendingPathComponent("ota/active/index.bundle");
}

foundation::Expected<void> open(std::string_view arguments)
{
    auto url = uikit::parseOpenArguments(arguments);
    if (!url)
        return tl::unexpected(url.error());
    checkURL(*url);
    return {};
}

foundation::Expected<void> activity(std::string_view arguments)
{
    auto parsed = uikit::parseActivityArguments(arguments);
    if (!parsed)
        return tl::unexpected(parsed.error());
    if (parsed->webpageURL)
        checkURL(*parsed->webpageURL);
    return {};
}

const uikit::SystemCommands& commands()
{
    static const uikit::SystemCommands* const shared = [] {
        auto& registry = uikit::SystemCommands::shared();
        registry.add("open", open);
        registry.add("activity", activity);
        registry.add("reload", [](std::string_view) -> foundation::Expected<void> { return {}; });
        registry.add("quit", [](std::string_view arguments) -> foundation::Expected<void> {
            if (!arguments.empty())
                return foundation::makeError("quit takes no arguments");
            return {};
        });
        return &registry;
    }();
    return *shared;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    auto done = commands().dispatch(line);
    if (!done && done.error().message.empty())
        std::abort();  // every refusal says why
    // A refusal goes to a terminal: no control byte of the line may reach it raw, and it stays short.
    if (!done) {
        const std::string& message = done.error().message;
        for (std::size_t i = 0; i < message.size(); ++i) {
            const auto byte = static_cast<unsigned char>(message[i]);
            const auto next = i + 1 < message.size() ? static_cast<unsigned char>(message[i + 1]) : 0;
            const bool c1 = byte == 0xC2 && next >= 0x80 && next <= 0x9F;
            if (byte < 0x20 || byte == 0x7F || c1)
                std::abort();
        }
        if (message.size() > 400)
            std::abort();
    }
    return 0;
}
