// Malformed command lines and URLs through the real program's standard input: each gets one clear
// error line, nothing reaches the JavaScript side, and the app answers the next good command.

#include "ShellRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing::HasSubstr;
using testing_support::Container;
using testing_support::kRunTimeout;

std::vector<std::string> linesOf(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

TEST(BadInput, EachMalformedLineGetsOneErrorAndTheAppAnswersTheNextCommand)
{
    struct Case {
        const char* name;
        std::string line;  // written with a line break after it
        const char* error; // part of the error line
    };
    const Case cases[] = {
        {"empty", "", "empty command line"},
        {"only spaces", "    ", "empty command line"},
        {"overlong", "open app://x/" + std::string(10000, 'a'), "too long"},
        {"overlong, no spaces", std::string(70000, 'z'), "too long"},
        {"control byte", "open app://x/\x01y", "control character"},
        {"escape sequence", "\x1b[2Jreload", "control character"},
        {"NUL byte", std::string("reload\0now", 10), "control character"},
        {"invalid UTF-8", "open app://x/\xff\xfe", "not valid UTF-8"},
        {"UTF-8 surrogate", "open app://x/\xed\xa0\x80", "not valid UTF-8"},
        {"unknown command", "frobnicate app://x", "unknown command 'frobnicate'"},
        {"open without a URL", "open", "usage: open URL"},
        {"missing scheme", "open example.com/path", "open:"},
        {"scheme-relative", "open //example.com/path", "open:"},
        {"space inside the URL", "open app://x/a b", "usage: open URL"},
        {"bad scheme", "open 1app://x", "open:"},
        {"bad percent escape", "open app://x/%zz", "open:"},
        {"unclosed IPv6 host", "open http://[::1/x", "open:"},
        {"activity without a type", "activity", "usage: activity TYPE [URL]"},
        {"activity URL without scheme", "activity NSUserActivityTypeBrowsingWeb example.com", "activity:"},
        {"activity with spaces in its URL", "activity NSUserActivityTypeBrowsingWeb https://a.example/ b", "usage: activity"},
        {"quit with arguments", "quit now", "quit takes no arguments"},
    };

    Container container;
    auto app = container.launch();
    ASSERT_TRUE(testing_support::nextBundleEvent(*app).is_object()) << app->standardError();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t errorsBefore = app->standardError().size();
        const std::size_t eventsBefore = app->stdoutLines().size();
        app->write(c.line + "\nreload\n");
        const auto event = testing_support::nextBundleEvent(*app);
        ASSERT_TRUE(event.is_object()) << "the app stopped answering: " << app->standardError();
        EXPECT_EQ(event["event"], "bundle-loaded");
        // The error line is written before the reload runs, so it is in by now.
        const auto errors = linesOf(std::string_view(app->standardError()).substr(errorsBefore));
        ASSERT_EQ(errors.size(), 1u) << app->standardError().substr(errorsBefore);
        EXPECT_THAT(errors[0], HasSubstr("app-shell: "));
        EXPECT_THAT(errors[0], HasSubstr(c.error));
        EXPECT_LT(errors[0].size(), 300u) << "an error line should not echo a whole overlong line";
        // Only the reload's own line reached the JavaScript side.
        EXPECT_EQ(app->stdoutLines().size(), eventsBefore + 1);
    }
    app->write("quit\n");
    EXPECT_EQ(app->wait(kRunTimeout), 0);
}

// The options table beside the program's first test leaves these out: a container that cannot be
// made, options without their value, and a number past double's range.
TEST(BadOptions, EachExitsWithTwoAndNamesTheOption)
{
    testing_support::TempDir dir;
    testing_support::writeFile(dir.path() / "file", "not a folder");
    struct Case {
        std::vector<std::string> arguments;
        std::string named;
    };
    const Case cases[] = {
        {{"--container", (dir.path() / "file").string()}, "--container"},
        {{"--container", (dir.path() / "file" / "below").string()}, "--container"},
        {{"--container"}, "--container"},
        {{"--url"}, "--url"},
        {{"--run-for", "1e400"}, "--run-for"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        std::vector<std::string> arguments = {"--app", SAMPLE_APP_PATH};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        testing_support::ChildProcess app(APP_SHELL_PATH, arguments);
        EXPECT_EQ(app.wait(kRunTimeout), 2);
        EXPECT_THAT(app.standardError(), HasSubstr("app-shell: " + c.named));
        EXPECT_TRUE(app.stdoutLines().empty());
    }
}

// Without --container and without a home of the user's own (no absolute XDG_DATA_HOME or HOME),
// there is no folder the container may safely go in: a shared one such as the temporary folder
// could have been laid out by another user. The launch is refused, whatever the temporary folder.
TEST(BadOptions, WithoutAHomeTheDefaultContainerIsRefusedAndNothingIsMade)
{
    testing_support::TempDir dir;
    const auto temp = dir.path() / "temp";
    std::filesystem::create_directories(temp);
    struct Case {
        const char* name;
        std::vector<std::string> environment; // for env(1), after HOME and XDG_DATA_HOME are unset
    };
    const Case cases[] = {
        {"an empty temporary folder", {"TMPDIR=" + temp.string()}},
        {"a missing temporary folder", {"TMPDIR=" + (dir.path() / "missing").string()}},
        {"relative values", {"TMPDIR=" + temp.string(), "HOME=home", "XDG_DATA_HOME=data"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"-u", "HOME", "-u", "XDG_DATA_HOME", "-C", temp.string()};
        arguments.insert(arguments.end(), c.environment.begin(), c.environment.end());
        arguments.insert(arguments.end(), {APP_SHELL_PATH, "--app", SAMPLE_APP_PATH, "--run-for", "0"});
        testing_support::ChildProcess app("/usr/bin/env", arguments);
        EXPECT_EQ(app.wait(kRunTimeout), 2);
        EXPECT_THAT(app.standardError(), HasSubstr("app-shell: --container: "));
        EXPECT_TRUE(app.stdoutLines().empty());
        EXPECT_TRUE(std::filesystem::is_empty(temp));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
    }
}

} // namespace
