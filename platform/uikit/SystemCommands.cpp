/*
 * Keeps one process-wide, ordered list of named command handlers and turns each input line into a
 * name plus its arguments. dispatch validates the whole line first: length, then UTF-8, then
 * control bytes. It then trims the spaces at both ends, splits at the first space and calls the
 * handler whose name matches exactly. That handler gets the rest of the line with its leading
 * spaces removed. parseOpenArguments and parseActivityArguments check the argument forms that the
 * open and activity handlers take.
 */
#include "platform/uikit/SystemCommands.h"

#include "platform/foundation/MessageText.h"
#include "platform/foundation/UTF8.h"

#include <algorithm>

namespace uikit {

SystemCommands& SystemCommands::shared()
{
    // Allocated once and never deleted, so the list stays usable through static destruction.
    static SystemCommands* const commands = new SystemCommands;
    return *commands;
}

void SystemCommands::add(std::string name, Handler handler)
{
    // A linear search by name; a replaced handler keeps its original place in the list.
    auto existing = std::find_if(handlers_.begin(), handlers_.end(), [&](const auto& entry) { return entry.first == name; });
    if (existing != handlers_.end())
        existing->second = std::move(handler);
    else
        handlers_.emplace_back(std::move(name), std::move(handler));
}

foundation::Expected<void> SystemCommands::dispatch(std::string_view line) const
{
    if (line.size() > kMaxCommandLineLength)
        return foundation::makeError("command line too long (more than " + std::to_string(kMaxCommandLineLength) + " bytes)");
    if (!foundation::isValidUTF8(line))
        return foundation::makeError("command line is not valid UTF-8");
    // Tab counts as a control byte, so only ' ' can separate words.
    if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return foundation::makeError("command line holds a control character");
    const auto start = line.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return foundation::makeError("empty command line");
    // "  activity  t1  " trims to "activity  t1". That splits into the name "activity" and " t1",
    // and the leading space is stripped below.
    line.remove_prefix(start);
    while (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);

    const auto space = line.find(' ');
    const std::string_view name = line.substr(0, space);
    std::string_view arguments = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    // For empty arguments find_first_not_of gives npos; min clamps it to the size, so nothing is
    // removed.
    arguments.remove_prefix(std::min(arguments.find_first_not_of(' '), arguments.size()));

    // Names match exactly and case-sensitively; "Quit" is unknown.
    auto entry = std::find_if(handlers_.begin(), handlers_.end(), [&](const auto& e) { return e.first == name; });
    if (entry == handlers_.end())
        return foundation::makeError("unknown command '" + foundation::escapeForMessage(name) + "'");
    return entry->second(arguments);
}

foundation::Expected<foundation::URL> parseOpenArguments(std::string_view arguments)
{
    // Exactly one token: a space anywhere inside the arguments is refused.
    if (arguments.empty() || arguments.find(' ') != std::string_view::npos)
        return foundation::makeError("usage: open URL");
    auto url = foundation::URL::URLWithString(arguments);
    if (!url)
        return foundation::makeError("open: " + url.error().message);
    return std::move(*url);
}

foundation::Expected<ActivityArguments> parseActivityArguments(std::string_view arguments)
{
    const auto space = arguments.find(' ');
    // type views into arguments, which view into the caller's line, so it is valid only while that
    // line lives.
    ActivityArguments parsed{arguments.substr(0, space), std::nullopt};
    const std::string_view rest = space == std::string_view::npos ? std::string_view() : arguments.substr(space + 1);
    // Exactly one space is allowed between TYPE and URL. "t1 u2" gives type "t1" and a URL parsed
    // from "u2", but "t1  u2" leaves " u2", which holds a space and is refused.
    if (parsed.type.empty() || rest.find(' ') != std::string_view::npos)
        return foundation::makeError("usage: activity TYPE [URL]");
    if (!rest.empty()) {
        auto url = foundation::URL::URLWithString(rest);
        if (!url)
            return foundation::makeError("activity: " + url.error().message);
        parsed.webpageURL = std::move(*url);
    }
    return parsed;
}

} // namespace uikit
