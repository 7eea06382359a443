// Standard input, output and error under hostile use, through the real program: floods that must
// not grow memory and must still end on SIGTERM, commands already waiting when it starts, standard
// descriptors that are closed, too few descriptors for the main loop, and outside text with control
// bytes in the messages that echo it.

#include "OrdinaryUser.h"
#include "ShellRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;
using testing_support::ChildProcess;
using testing_support::Container;
using testing_support::kRunTimeout;

constexpr long kMaxResidentKilobytes = 200 * 1024;
constexpr auto kFloodTime = 3s;

long statusKilobytes(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field + ":"))
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

std::vector<std::string> urlsIn(const std::vector<std::string>& lines)
{
    std::vector<std::string> urls;
    for (const auto& line : lines) {
        auto event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_object() && event.value("event", "") == "url")
            urls.push_back(event["body"]["url"]);
    }
    return urls;
}

TEST(Stdio, AFloodOfCommandsKeepsMemoryBoundedAndASignalStillEndsIt)
{
    struct Case {
        const char* name;
        std::string line;
        bool outputRead; // false: nobody ever reads standard output
        int signal;      // what ends it
    };
    const Case cases[] = {
        {"reloads, output read", "reload\n", true, SIGTERM},
        {"links, output never read", "open app://flood/item\n", false, SIGTERM},
        {"activities, output never read, Ctrl-C", "activity NSUserActivityTypeBrowsingWeb https://example.com/a\n", false, SIGINT},
        {"unknown commands, output read", "frobnicate\n", true, SIGTERM},
    };
#ifdef SHELL_SANITIZED_BUILD
    // The address sanitizer holds freed memory back (256 MB by default) before reusing it: keep
    // that small, so that what is measured is the program's own.
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (std::string(asanOptions ? asanOptions : "") + ":quarantine_size_mb=16").c_str(), 1);
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Container container;
        auto app = container.launch();
        ASSERT_TRUE(testing_support::nextBundleEvent(*app).is_object()) << app->standardError();

        std::string chunk;
        while (chunk.size() < 64 * 1024)
            chunk += c.line;
        std::size_t offset = 0;
        long peak = 0;
        const auto end = std::chrono::steady_clock::now() + kFloodTime;
        while (std::chrono::steady_clock::now() < end) {
            offset = (offset + app->writeAvailable(std::string_view(chunk).substr(offset))) % chunk.size();
            if (c.outputRead)
                app->discardReadyOutput();
            peak = std::max(peak, statusKilobytes(app->pid(), "VmRSS"));
            ::poll(nullptr, 0, 1);
        }
        peak = std::max(peak, statusKilobytes(app->pid(), "VmHWM"));
        EXPECT_LT(peak, kMaxResidentKilobytes);
        std::printf("%s: peak RSS %ld kB\n", c.name, peak);

        app->kill(c.signal);
        // Ends however much input still waits, and (for the unread output) with nobody reading.
        EXPECT_EQ(app->wait(kRunTimeout, c.outputRead), 0) << "the signal did not end the flooded app";
    }
}

TEST(Stdio, CommandsWaitingAtStartAreEachServedInOrderAfterTheLaunch)
{
    // More lines than the reader hands over at once, so the bounded hand-over is crossed.
    std::string commands = "reload\n";
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        expected.push_back("app://waiting/" + std::to_string(i));
        commands += (i % 2 ? "activity NSUserActivityTypeBrowsingWeb " : "open ") + expected.back() + "\n";
    }
    commands += "quit\nopen app://after/quit\n";

    struct Case {
        const char* name;
        bool fromFile; // else a pipe, written and closed as the program starts
    };
    const Case cases[] = {{"from a file", true}, {"from a pipe", false}};
    constexpr int kRuns = 30; // the lost-command race showed in a few runs of a hundred
    testing_support::TempDir dir;
    const auto input = dir.path() / "commands";
    testing_support::writeFile(input, commands);
    for (const Case& c : cases) {
        for (int run = 0; run < kRuns; ++run) {
            SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(run));
            Container container;
            ChildProcess::Options options;
            if (c.fromFile)
                options.inputFile = input.string();
            auto app = container.launch({}, options);
            if (!c.fromFile) {
                app->write(commands);
                app->closeInput();
            }
            ASSERT_EQ(app->wait(kRunTimeout), 0) << app->standardError();
            EXPECT_THAT(app->standardError(), Not(HasSubstr("app-shell: ")));
            // The launch's bundle, then the reload's, then every link in order; nothing after quit.
            ASSERT_GE(app->stdoutLines().size(), 2u);
            EXPECT_THAT(app->stdoutLines()[0], HasSubstr("\"bundle-loaded\""));
            EXPECT_THAT(app->stdoutLines()[1], HasSubstr("\"bundle-loaded\""));
            ASSERT_EQ(urlsIn(app->stdoutLines()), expected);
        }
    }
}

TEST(Stdio, ClosedStandardDescriptorsTakeNothingOfOurs)
{
    struct Case {
        const char* name;
        ChildProcess::Options options;
        std::vector<std::string> arguments;
    };
    testing_support::TempDir dir;
    const auto input = dir.path() / "commands";
    testing_support::writeFile(input, "reload\nfrobnicate\nopen app://closed/1\nquit\n");
    const Case cases[] = {
        {"input closed", {.inputFile = {}, .inputClosed = true, .outputClosed = false}, {"--run-for", "1"}},
        {"output and error closed", {.inputFile = input.string(), .inputClosed = false, .outputClosed = true}, {}},
        {"all three closed", {.inputFile = {}, .inputClosed = true, .outputClosed = true}, {"--run-for", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Container container;
        auto app = container.launch(c.arguments, c.options);
        EXPECT_EQ(app->wait(kRunTimeout), 0) << app->standardError();
        // Nothing read some descriptor of ours as commands...
        EXPECT_THAT(app->standardError(), Not(HasSubstr("app-shell: ")));
        if (!c.options.outputClosed) {
            EXPECT_THAT(app->stdoutLines(), testing::Contains(HasSubstr("\"bundle-loaded\"")));
        }
        // ...nor wrote output into one: the store it keeps open stays whole.
        const auto store = container.readStore();
        EXPECT_TRUE(store.opened) << store.error;
        EXPECT_EQ(store.integrity, "ok");
    }
}

// The main loop needs descriptors of its own before the launch: under a low RLIMIT_NOFILE the
// program says it cannot run and exits, never aborts; with a few more it runs.
TEST(Stdio, TooFewDescriptorsForTheMainLoopEndTheLaunchWithAnError)
{
#ifdef SHELL_SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers' own checks need descriptors (a pipe to probe memory) and fail first";
#endif
    if (!std::filesystem::exists("/usr/bin/prlimit"))
        GTEST_SKIP() << "prlimit (util-linux) is needed to start the program with few descriptors";
    // One letter a limit, from the fewest up: L, too few for the loader to map the libraries (not
    // ours; how many that is depends on the descriptors the test passes on); E, the clear error;
    // R, a run.
    std::string outcomes;
    for (int descriptors = 4; descriptors <= 16; ++descriptors) {
        SCOPED_TRACE(std::to_string(descriptors) + " descriptors");
        Container container;
        ChildProcess app("/usr/bin/prlimit", {"--nofile=" + std::to_string(descriptors), "--", APP_SHELL_PATH,
                                              "--container", container.path().string(), "--app", SAMPLE_APP_PATH,
                                              "--run-for", "0"});
        const auto status = app.wait(kRunTimeout);
        ASSERT_TRUE(status) << "no end";
        const std::string& log = app.standardError();
        if (*status == 127 && log.find("error while loading shared libraries") != std::string::npos) {
            outcomes += 'L';
        } else if (*status == 0) {
            EXPECT_THAT(app.stdoutLines(), testing::Contains(HasSubstr("\"bundle-")));
            outcomes += 'R';
        } else {
            EXPECT_EQ(*status, 1) << log;
            EXPECT_THAT(log, HasSubstr("app-shell: cannot set up the main loop: "));
            EXPECT_THAT(log, HasSubstr("Too many open files"));
            EXPECT_TRUE(app.stdoutLines().empty());
            outcomes += 'E';
        }
    }
    EXPECT_THAT(outcomes, testing::MatchesRegex("L*E+R+"));
}

// Commands from a regular file are read by a thread of their own. Where the system will not give
// it one (RLIMIT_NPROC reached), the launch has run; the app then says it cannot read its commands
// and exits 1, never aborts.
TEST(Stdio, NoThreadForTheCommandReaderEndsTheAppWithAnError)
{
#ifdef SHELL_SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers need threads of their own (the leak check's, ThreadSanitizer's) and fail first";
#endif
    testing_support::AsOrdinaryUser user;
    if (!user.available() || !std::filesystem::exists("/usr/bin/prlimit"))
        GTEST_SKIP() << "needs prlimit, and setpriv when run as root (whose threads no limit stops)";
    testing_support::TempDir dir;
    const auto commands = dir.path() / "commands";
    testing_support::writeFile(commands, "reload\nquit\n");
    Container container;
    std::filesystem::create_directories(container.path());
    user.handOver(container.path());
    auto app = user.launch(container, {}, {"--nproc=1"}, {.inputFile = commands.string()});
    EXPECT_EQ(app->wait(kRunTimeout), 1) << app->standardError();
    EXPECT_THAT(app->standardError(), HasSubstr("app-shell: cannot read commands from standard input: "));
    EXPECT_THAT(app->stdoutLines(), testing::ElementsAre(HasSubstr("\"bundle-loaded\"")));
}

// No byte below 0x20 but the line break, no DEL, no C1 control, no bidirectional embedding,
// override or isolate; every line short.
void expectSafeForATerminal(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        EXPECT_TRUE(byte >= 0x20 || byte == '\n') << "raw control byte " << int(byte) << " at " << i;
        EXPECT_NE(byte, 0x7F) << "raw DEL at " << i;
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            EXPECT_FALSE(next >= 0x80 && next <= 0x9F) << "raw C1 control at " << i;
        }
        if (byte == 0xE2 && i + 2 < text.size()) {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            const auto third = static_cast<unsigned char>(text[i + 2]);
            EXPECT_FALSE((second == 0x80 && third >= 0xAA && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9))
                << "raw bidirectional control at " << i;
        }
    }
    std::size_t start = 0;
    for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        EXPECT_LT(end - start, 300u) << text.substr(start, end - start);
        start = end + 1;
    }
}

TEST(Stdio, EchoedOutsideTextIsEscapedAndCut)
{
    testing_support::TempDir dir;
    testing_support::writeFile(dir.path() / "file", "not a folder");
    const std::string longValue = "x" + std::string(5000, 'a');
    struct Case {
        const char* name;
        std::vector<std::string> arguments; // launch parameters that fail (exit 2), or
        std::string commandLine;            // a command line to a running app
        std::string shown;                  // part of the message
    };
    const Case cases[] = {
        {"--url with a title escape", {"--url", "x\x1b]0;title\a"}, "", "\"x\\x1b]0;title\\x07\""},
        {"--url overlong", {"--url", longValue}, "", "\"xaaaa"},
        {"--url with a C1 control", {"--url", "app://x/\xc2\x9b" "31m"}, "", "\\xc2\\x9b31m"},
        {"--url with a right-to-left isolate", {"--url", "app://x/\u2067y"}, "", "app://x/\\xe2\\x81\\xa7y"},
        {"--app with an escape", {"--app", "/no/such\x1b[2J"}, "", "at /no/such\\x1b[2J"},
        {"--app overlong", {"--app", "/" + longValue}, "", "at /xaaaa"},
        {"--container below a file", {"--container", (dir.path() / "file" / "\x1b[31mred").string()}, "", "\\x1b[31mred"},
        {"--screen with an escape", {"--screen", "1\x1b[2Jx2"}, "", "--screen: "},
        {"an option CLI11 does not know", {"--\x1b[2Jbogus"}, "", "\\x1b[2Jbogus"},
        {"a value CLI11 does not take", {"extra\x1b[2J\x7f"}, "", "extra\\x1b[2J\\x7f"},
        {"unknown command with a C1 control", {}, "\xc2\x9b" "31mfrob", "unknown command '\\xc2\\x9b31mfrob'"},
        {"unknown command with a right-to-left override", {}, "\u202Efrob", "unknown command '\\xe2\\x80\\xaefrob'"},
        {"unknown command overlong", {}, std::string(4000, 'z'), "unknown command 'zzzz"},
        {"open with a C1 control in the URL", {}, "open 1app://x/\xc2\x85y", "\"1app://x/\\xc2\\x85y\""},
        {"open with an overlong URL", {}, "open " + longValue.substr(0, 4000), "invalid URL \"xaaaa"},
        {"activity with a backslash", {}, "activity T a\\x1b", "\"a\\\\x1b\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Container container;
        std::unique_ptr<ChildProcess> app;
        if (c.commandLine.empty()) {
            std::vector<std::string> arguments = c.arguments;
            if (c.arguments.front() != "--container")
                arguments.insert(arguments.end(), {"--container", container.path().string()});
            if (c.arguments.front() != "--app")
                arguments.insert(arguments.end(), {"--app", SAMPLE_APP_PATH});
            app = std::make_unique<ChildProcess>(APP_SHELL_PATH, arguments);
            EXPECT_EQ(app->wait(kRunTimeout), 2);
        } else {
            app = container.launch();
            app->write(c.commandLine + "\nquit\n");
            EXPECT_EQ(app->wait(kRunTimeout), 0);
        }
        EXPECT_THAT(app->standardError(), HasSubstr(c.shown));
        expectSafeForATerminal(app->standardError());
    }
}

} // namespace
