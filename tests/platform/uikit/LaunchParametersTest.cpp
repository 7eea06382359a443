/*
 * Tests parseLaunchParameters against a real app folder whose Info.plist names the bundle
 * identifier com.example.params. The `parse` helper builds a C-style argv with a program name in
 * front. The tests cover the default and given values, the choice of default container from
 * XDG_DATA_HOME and HOME, error messages that name the bad option, and the help text. Every
 * environment change goes through EnvironmentScope, which puts the old values back when the
 * fixture ends.
 */
#include "platform/uikit/LaunchParameters.h"

#include "TestSupport.h"
#include "platform/uikit/UIApplicationDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unistd.h>
#include <utility>
#include <string>
#include <vector>

namespace {

using Outcome = uikit::LaunchParametersResult::Outcome;
namespace fs = std::filesystem;

// Sets or unsets environment variables for one test, and puts back what was there.
class EnvironmentScope {
public:
    EnvironmentScope() = default;
    ~EnvironmentScope()
    {
        // Each name goes back to the value it had before this scope first touched it; nullopt
        // means it was absent, so it is unset again.
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

    // nullopt unsets it.
    void set(const std::string& name, const std::optional<std::string>& value)
    {
        // Only the first set of a name records the old value. Setting HOME to "a" and then "b"
        // still restores the value from before "a", not "a".
        if (std::none_of(saved_.begin(), saved_.end(), [&](const auto& entry) { return entry.first == name; })) {
            const char* old = std::getenv(name.c_str());
            // The getenv result is copied at once because a later setenv may change what that
            // pointer shows.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    // Names in the order they were first set, each with its value from before this scope, or
    // nullopt when it was unset.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class LaunchParametersTest : public testing::Test {
protected:
    // This identifier is the last path part of the default container in the tests below.
    LaunchParametersTest()
    {
        testing_support::writeFile(app_ / "Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.example.params</string></dict></plist>)");
    }

    uikit::LaunchParametersResult parse(std::vector<std::string> arguments)
    {
        // The parser reads argv[0] as the program name, so one is put in front and the tests list
        // only options.
        arguments.insert(arguments.begin(), "app-shell");
        // These pointers point into `arguments`, which lives until the call returns.
        std::vector<const char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(argument.c_str());
        return uikit::parseLaunchParameters(static_cast<int>(argv.size()), argv.data(), app_);
    }

    EnvironmentScope environment_;
    testing_support::TempDir dir_;
    // This initialiser reads dir_, so it relies on dir_ being declared first. Members are
    // destroyed in reverse order, so the environment is restored after the temporary folder is
    // removed.
    fs::path app_ = dir_.path() / "app";
};

TEST_F(LaunchParametersTest, DefaultsAndGivenValues)
{
    // The data home points into the temporary folder, so the default container is made there and
    // not in a real user folder.
    environment_.set("XDG_DATA_HOME", (dir_.path() / "data").string());
    auto defaults = parse({});
    ASSERT_EQ(defaults.outcome, Outcome::Launch) << defaults.message;
    EXPECT_EQ(defaults.parameters.appBundle, app_);
    EXPECT_EQ(defaults.parameters.container, dir_.path() / "data" / "com.example.params");
    EXPECT_TRUE(fs::is_directory(defaults.parameters.container));
    EXPECT_EQ(defaults.parameters.screen, (uikit::CGRect{0, 0, 390, 844}));
    // With no --url, launchOptions() gives null rather than an empty map.
    EXPECT_EQ(defaults.parameters.launchOptions(), nullptr);
    EXPECT_FALSE(defaults.parameters.runFor);

    auto given = parse({"--container", (dir_.path() / "c").string(), "--url", "appshell://open?x=1",
                        "--screen", "320.5x568", "--run-for", "1.5"});
    ASSERT_EQ(given.outcome, Outcome::Launch) << given.message;
    EXPECT_EQ(given.parameters.container, dir_.path() / "c");
    // "320.5x568" is read as width x height at origin 0,0, and fractions are kept.
    EXPECT_EQ(given.parameters.screen, (uikit::CGRect{0, 0, 320.5, 568}));
    // "1.5" seconds becomes 1500 ms.
    EXPECT_EQ(*given.parameters.runFor, std::chrono::milliseconds(1500));
    auto options = given.parameters.launchOptions();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->at(std::string(uikit::UIApplicationLaunchOptionsURLKey)), "appshell://open?x=1");
}

TEST_F(LaunchParametersTest, TheDefaultContainerLiesOnlyUnderAnAbsoluteDataHome)
{
    const std::string data = (dir_.path() / "data").string();
    const std::string home = (dir_.path() / "home").string();
    struct Case {
        const char* name;
        std::optional<std::string> xdgDataHome; // nullopt: unset
        std::optional<std::string> home;
        std::optional<fs::path> container;      // nullopt: refused
    };
    // The rule these cases pin down is this. XDG_DATA_HOME counts only when it is non-empty and
    // absolute. Otherwise an absolute HOME gives HOME/.local/share. Anything else refuses the
    // launch.
    const Case cases[] = {
        {"XDG_DATA_HOME first", data, home, fs::path(data) / "com.example.params"},
        {"HOME without XDG_DATA_HOME", std::nullopt, home, fs::path(home) / ".local/share/com.example.params"},
        {"an empty XDG_DATA_HOME", "", home, fs::path(home) / ".local/share/com.example.params"},
        {"a relative XDG_DATA_HOME is ignored", "data", home, fs::path(home) / ".local/share/com.example.params"},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
        {"both empty", "", "", std::nullopt},
        {"a relative XDG_DATA_HOME alone", "data", std::nullopt, std::nullopt},
        {"a relative HOME", std::nullopt, "home", std::nullopt},
    };
    // Where a refused launch must not have made anything: the working folder (relative values) and
    // the temporary folder (where the container once went without a home).
    const fs::path work = dir_.path() / "work";
    const fs::path temp = dir_.path() / "temp";
    fs::create_directories(work);
    fs::create_directories(temp);
    const fs::path savedWorkingFolder = fs::current_path();
    // Relative values would resolve against `work`, so any folder made from them shows up in the
    // is_empty checks below.
    fs::current_path(work);
    // With TMPDIR aimed at `temp`, anything made in the temporary folder lands where the loop can
    // see it.
    environment_.set("TMPDIR", temp.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        environment_.set("XDG_DATA_HOME", c.xdgDataHome);
        environment_.set("HOME", c.home);
        const auto result = parse({});
        if (c.container) {
            ASSERT_EQ(result.outcome, Outcome::Launch) << result.message;
            EXPECT_EQ(result.parameters.container, *c.container);
            EXPECT_TRUE(fs::is_directory(*c.container));
            // Several cases expect the same path. Removing it lets each case's is_directory check
            // prove that parse made the folder itself.
            fs::remove_all(*c.container);
        } else {
            EXPECT_EQ(result.outcome, Outcome::Error);
            // A missing home is reported against --container, the option that would have supplied
            // the path.
            EXPECT_TRUE(result.message.starts_with("--container: ")) << result.message;
        }
        EXPECT_TRUE(fs::is_empty(work));
        EXPECT_TRUE(fs::is_empty(temp));
    }
    fs::current_path(savedWorkingFolder);
}

TEST_F(LaunchParametersTest, BadParametersNameTheOption)
{
    // Each case starts with the option and its bad value; the error message must contain the
    // option's name.
    const std::vector<std::vector<std::string>> cases = {
        {"--app", "/nonexistent"},
        {"--url", "no scheme here"},
        {"--url", "appshell://a b"},
        {"--screen", "390"},
        {"--screen", "-390x844"},
        {"--screen", "390x0"},
        {"--screen", "infx844"},
        {"--run-for", "-0.5"},
        {"--run-for", "nan"},
        {"--container", "/proc/forbidden/container"},
    };
    for (const auto& arguments : cases) {
        // The trace shows the option and the value of the failing case.
        SCOPED_TRACE(arguments[0] + " " + arguments[1]);
        auto result = parse(arguments);
        EXPECT_EQ(result.outcome, Outcome::Error);
        EXPECT_NE(result.message.find(arguments[0]), std::string::npos) << result.message;
    }
}

TEST_F(LaunchParametersTest, HelpListsTheParameters)
{
    // --help gives the Help outcome with usage text in `message`, not a launch.
    auto result = parse({"--help"});
    ASSERT_EQ(result.outcome, Outcome::Help);
    for (const char* option : {"--container", "--app", "--url", "--screen", "--run-for"})
        EXPECT_NE(result.message.find(option), std::string::npos) << option;
}

} // namespace
