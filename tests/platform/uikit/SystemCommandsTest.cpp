/*
 * Tests SystemCommands by registering two handlers that record what they receive and then
 * dispatching text lines. The lines check that whitespace is trimmed and collapsed around the
 * command name, and that names are case-sensitive. They also check that a handler's error comes
 * back from dispatch, and that bad lines are refused before any handler runs. The last test checks
 * that adding a name again replaces its handler.
 */
#include "platform/uikit/SystemCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Recorder {
    std::vector<std::string> calls;
    uikit::SystemCommands commands;
    Recorder()
    {
        // The open handler records its arguments as received, so each case shows what dispatch
        // passes after the name.
        commands.add("open", [this](std::string_view arguments) -> foundation::Expected<void> {
            calls.push_back("open " + std::string(arguments));
            return {};
        });
        commands.add("reload", [this](std::string_view arguments) -> foundation::Expected<void> {
            // Any argument makes reload fail, showing that a handler's own error comes back
            // through dispatch.
            if (!arguments.empty())
                return foundation::makeError("reload takes no arguments");
            calls.push_back("reload");
            return {};
        });
    }
};

TEST(SystemCommands, DispatchesWellFormedLines)
{
    const std::pair<std::string, std::string> cases[] = {
        {"reload", "reload"},
        {"  reload  ", "reload"},
        {"open appshell://x", "open appshell://x"},
        {"open    appshell://x", "open appshell://x"},
        {"open caf\xC3\xA9", "open caf\xC3\xA9"},
    };
    for (const auto& [line, call] : cases) {
        SCOPED_TRACE(line);
        // A fresh recorder for each case, so `calls` holds only this line's call.
        Recorder recorder;
        ASSERT_TRUE(recorder.commands.dispatch(line));
        EXPECT_EQ(recorder.calls, std::vector<std::string>{call});
    }
}

TEST(SystemCommands, RefusesMalformedLinesAndRunsNothing)
{
    // Each message must appear within the error. The NUL case is built with an explicit length of
    // 8 so the string keeps the NUL and the bytes after it. The long case is kMaxCommandLineLength
    // plus five bytes.
    const std::pair<std::string, std::string> cases[] = {
        {"", "empty command line"},
        {"   ", "empty command line"},
        {"frobnicate", "unknown command 'frobnicate'"},
        {"Reload", "unknown command 'Reload'"},
        {"reload now", "reload takes no arguments"},
        {"open a\tb", "control character"},
        {std::string("open a\0b", 8), "control character"},
        {"open \x1b[2J", "control character"},
        {"open \xC3", "not valid UTF-8"},
        {"open \xC0\xAF", "not valid UTF-8"},
        {"open \xED\xA0\x80", "not valid UTF-8"},
        {"open " + std::string(uikit::kMaxCommandLineLength, 'a'), "too long"},
    };
    for (const auto& [line, message] : cases) {
        SCOPED_TRACE(message);
        Recorder recorder;
        auto result = recorder.commands.dispatch(line);
        ASSERT_FALSE(result);
        EXPECT_NE(result.error().message.find(message), std::string::npos) << result.error().message;
        EXPECT_TRUE(recorder.calls.empty());
    }
}

TEST(SystemCommands, ALaterHandlerReplacesAnEarlierOne)
{
    Recorder recorder;
    // A second handler for the same name replaces the one from Recorder, so only "second" is
    // recorded.
    recorder.commands.add("reload", [&](std::string_view) -> foundation::Expected<void> {
        recorder.calls.push_back("second");
        return {};
    });
    ASSERT_TRUE(recorder.commands.dispatch("reload"));
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"second"});
}

} // namespace
