// Runs the built app-shell as a person would: launch parameters on the command line, system events
// on standard input, the JavaScript side's events on standard output, log lines on standard error.

#include "ChildProcess.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;
using testing_support::ChildProcess;
namespace fs = std::filesystem;

// Every wait on the child's output or exit is bounded by this, so a hung app-shell fails the test
// instead of hanging the run.
constexpr auto kTimeout = 20s;

std::string fileURL(const fs::path& path)
{
    // The path text is joined without any escaping, so the result matches the app's reported URL
    // only as plain text for paths such as the temporary container and SAMPLE_APP_PATH.
    return "file://" + path.string();
}

class AppShell : public testing::Test {
protected:
    // dir_ is a member of the fixture, so each test gets a fresh container; a bundle written into
    // one test's active folder cannot reach another test.
    fs::path container() const { return dir_.path() / "container"; }
    // A bundle placed here before launch is the one the app loads, and the crash-loop test expects
    // this folder to be deleted after the fallback.
    fs::path activeFolder() const { return container() / "Documents" / "ota" / "active"; }

    // --container and --app go before the caller's arguments, so a test passes only what it
    // varies; a returned process still running at scope end is killed and reaped by its
    // destructor.
    std::unique_ptr<ChildProcess> launch(std::vector<std::string> arguments = {})
    {
        arguments.insert(arguments.begin(), {"--container", container().string(), "--app", SAMPLE_APP_PATH});
        return std::make_unique<ChildProcess>(APP_SHELL_PATH, arguments);
    }

    // The JSON of the first "bundle-loaded" or "bundle-load-failed" line.
    static nlohmann::json bundleEvent(ChildProcess& app)
    {
        // Lines that are not JSON objects, or whose event does not start with "bundle-", are
        // skipped; end of output or a time-out returns null JSON, which callers detect with
        // is_object().
        for (;;) {
            auto line = app.readLine(kTimeout);
            if (!line)
                return nullptr;
            // With allow_exceptions false, a line that is not JSON parses to a discarded value
            // instead of throwing, so log text on stdout is skipped.
            auto event = nlohmann::json::parse(*line, nullptr, false);
            // value() yields an empty string when "event" is absent, so such objects are skipped
            // rather than matched.
            if (event.is_object() && event.value("event", "").starts_with("bundle-"))
                return event;
        }
    }

    testing_support::TempDir dir_;
};

TEST_F(AppShell, RunsTheSampleBundleAndExitsAfterRunFor)
{
    // With --run-for 0 the test expects the app to exit on its own with status 0, with no quit
    // command on standard input.
    auto app = launch({"--run-for", "0"});
    const auto event = bundleEvent(*app);
    ASSERT_TRUE(event.is_object()) << app->standardError();
    EXPECT_EQ(event["event"], "bundle-loaded");
    EXPECT_EQ(event["url"], fileURL(fs::path(SAMPLE_APP_PATH) / "main.jsbundle"));
    // The reported byte count must equal the size of main.jsbundle on disk.
    EXPECT_EQ(event["bytes"], fs::file_size(fs::path(SAMPLE_APP_PATH) / "main.jsbundle"));
    EXPECT_EQ(app->wait(kTimeout), 0);
}

TEST_F(AppShell, ThreeLaunchesKilledEarlyMakeTheFourthFallBackToTheEmbeddedBundle)
{
    testing_support::writeFile(activeFolder() / "index.bundle", "globalThis.ota = 1;");
    const auto downloaded = fileURL(activeFolder() / "index.bundle");
    for (int launchNumber = 1; launchNumber <= 3; ++launchNumber) {
        SCOPED_TRACE(launchNumber);
        auto app = launch();
        const auto event = bundleEvent(*app);
        ASSERT_TRUE(event.is_object()) << app->standardError();
        EXPECT_EQ(event["url"], downloaded);
        // SIGKILL cannot be caught, so each of these launches ends abruptly; ChildProcess::wait
        // reports it as 128 + 9 = 137.
        app->kill(SIGKILL);
        EXPECT_EQ(app->wait(kTimeout), 128 + SIGKILL);
    }

    auto fourth = launch();
    const auto event = bundleEvent(*fourth);
    ASSERT_TRUE(event.is_object()) << fourth->standardError();
    EXPECT_EQ(event["url"], fileURL(fs::path(SAMPLE_APP_PATH) / "main.jsbundle"));
    // After three early kills, the fourth launch deletes the downloaded bundle and loads the
    // sample app's main.jsbundle instead; the log line checked below confirms this.
    EXPECT_FALSE(fs::exists(activeFolder()));
    // Unlike the killed launches, quit ends the run with status 0.
    fourth->write("quit\n");
    EXPECT_EQ(fourth->wait(kTimeout), 0);
    EXPECT_THAT(fourth->standardError(), HasSubstr("[OTA] Crash loop detected (3 crashes). Deleting OTA bundle."));
}

TEST_F(AppShell, BadLaunchParametersExitWithTwoAndNameTheOption)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string named;
    };
    const Case cases[] = {
        {{"--app", "/nonexistent/app"}, "--app"},
        {{"--url", "not a url"}, "--url"},
        {{"--url", ""}, "--url"},
        {{"--screen", "0x844"}, "--screen"},
        {{"--screen", "wide"}, "--screen"},
        {{"--run-for", "-1"}, "--run-for"},
        {{"--run-for", "soon"}, "--run-for"},
        {{"--bogus"}, "--bogus"},
    };
    for (const Case& c : cases) {
        // The trace label joins the option and the last argument, e.g. "--run-for soon"; for the
        // bogus case it reads "--bogus --bogus".
        SCOPED_TRACE(c.named + " " + c.arguments.back());
        std::vector<std::string> arguments = {"--container", container().string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ChildProcess app(APP_SHELL_PATH, arguments);
        EXPECT_EQ(app.wait(kTimeout), 2);
        EXPECT_THAT(app.standardError(), HasSubstr(c.named));
        // stdoutLines() is filled by wait(), which reads the rest of both outputs, so this checks
        // that nothing at all reached standard output.
        EXPECT_TRUE(app.stdoutLines().empty());
    }
}

TEST_F(AppShell, StandardInputCommandsAndSignals)
{
    auto app = launch();
    ASSERT_TRUE(bundleEvent(*app).is_object()) << app->standardError();
    // All three lines go in one write; the second bundleEvent call can only see the reload's
    // result after the unknown command and the empty line have been read.
    app->write("frobnicate now\n\nreload\n");
    // A bad line gets an error and the app answers the next good command.
    const auto event = bundleEvent(*app);
    EXPECT_EQ(event["event"], "bundle-loaded");
    // End of input stops reading, not the app; SIGTERM ends it cleanly.
    app->closeInput();
    app->kill(SIGTERM);
    EXPECT_EQ(app->wait(kTimeout), 0);
    // The error text is checked only after wait(), which has collected everything left on standard
    // error.
    EXPECT_THAT(app->standardError(), HasSubstr("unknown command 'frobnicate'"));
    EXPECT_THAT(app->standardError(), HasSubstr("empty command line"));
}

} // namespace

namespace {

// Linux reports VmHWM, the peak resident size, in kB. substr(6) drops "VmHWM:", and stol skips the
// leading spaces and stops before " kB". The function returns -1 when the file cannot be read or
// has no such line.
long peakResidentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    }
    return -1;
}

nlohmann::json urlEvent(const std::string& url)
{
    // Tests compare whole event objects of the form {"event":"url","body":{"url":...}}.
    return {{"event", "url"}, {"body", {{"url", url}}}};
}

TEST_F(AppShell, OpenedURLsAndUniversalLinksReachJavaScript)
{
    auto app = launch({"--url", "appshell://launched"});
    ASSERT_TRUE(bundleEvent(*app).is_object()) << app->standardError();
    app->write("open appshell://items/1\n"
               "open not a url\n"
               "open no-scheme\n"
               "activity NSUserActivityTypeBrowsingWeb https://example.com/items/2\n"
               "activity NSUserActivityTypeBrowsingWeb\n"
               "activity com.example.appshell.view-item https://example.com/items/3\n"
               "open com.example.appshell.signin:/signed-in?code=1\n"
               "open appshell://items/4\n"
               "quit\n");
    EXPECT_EQ(app->wait(kTimeout), 0);

    std::vector<nlohmann::json> urls;
    for (const auto& line : app->stdoutLines()) {
        // This parse throws on a non-JSON line, unlike bundleEvent, so every stdout line must be
        // JSON here.
        auto event = nlohmann::json::parse(line);
        if (event["event"] == "url")
            urls.push_back(event);
    }
    // The launch URL travels in the launch options, not as an event; the sign-in redirect is claimed
    // by the sign-in subscriber; the malformed line is refused.
    EXPECT_EQ(urls, (std::vector<nlohmann::json>{urlEvent("appshell://items/1"), urlEvent("https://example.com/items/2"),
                                                 urlEvent("appshell://items/4")}));
    // "open not a url" contains spaces and gets the usage error, while "open no-scheme" gets the
    // "open: " error.
    EXPECT_THAT(app->standardError(), HasSubstr("app-shell: usage: open URL"));
    EXPECT_THAT(app->standardError(), HasSubstr("app-shell: open: "));
}

TEST_F(AppShell, TenThousandLinksAreDeliveredOnceAndInOrder)
{
    // The test runs twice, so the peak memory after 100 and after 10000 commands can be compared.
    for (const int commands : {100, 10000}) {
        SCOPED_TRACE(commands);
        auto app = launch();
        ASSERT_TRUE(bundleEvent(*app).is_object()) << app->standardError();
        std::string input;
        std::vector<std::string> expected;
        for (int i = 0; i < commands; ++i) {
            if (i % 2 == 0) {
                expected.push_back("appshell://items/" + std::to_string(i));
                input += "open " + expected.back() + "\n";
            } else {
                expected.push_back("https://example.com/items/" + std::to_string(i));
                input += "activity NSUserActivityTypeBrowsingWeb " + expected.back() + "\n";
            }
        }
        // write() drains the app's output while it sends, so 10000 lines cannot deadlock against a
        // full stdout pipe.
        app->write(input);
        std::vector<std::string> received;
        // Reading stops once as many url events have arrived as commands were sent; each line may
        // take up to kTimeout.
        while (received.size() < expected.size()) {
            auto line = app->readLine(kTimeout);
            ASSERT_TRUE(line) << "after " << received.size() << " events: " << app->standardError();
            auto event = nlohmann::json::parse(*line);
            if (event["event"] == "url")
                received.push_back(event["body"]["url"]);
        }
        EXPECT_EQ(received, expected);
        // The app is still running here, so its /proc entry exists.
        const long peak = peakResidentKilobytes(app->pid());
        RecordProperty("peak_rss_kb_after_" + std::to_string(commands), std::to_string(peak));
        std::printf("peak RSS after %d link commands: %ld kB\n", commands, peak);
        app->write("quit\n");
        EXPECT_EQ(app->wait(kTimeout), 0);
        // Every command was well formed, so no error line may appear.
        EXPECT_THAT(app->standardError(), Not(HasSubstr("app-shell: ")));
    }
}

} // namespace
