#include "platform/uikit/LaunchParameters.h"

#include "TestSupport.h"
#include "platform/uikit/UIApplicationDelegate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Outcome = uikit::LaunchParametersResult::Outcome;
namespace fs = std::filesystem;

class LaunchParametersTest : public testing::Test {
protected:
    LaunchParametersTest()
    {
        testing_support::writeFile(app_ / "Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.example.params</string></dict></plist>)");
    }

    uikit::LaunchParametersResult parse(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "app-shell");
        std::vector<const char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(argument.c_str());
        return uikit::parseLaunchParameters(static_cast<int>(argv.size()), argv.data(), app_);
    }

    testing_support::TempDir dir_;
    fs::path app_ = dir_.path() / "app";
};

TEST_F(LaunchParametersTest, DefaultsAndGivenValues)
{
    ::setenv("XDG_DATA_HOME", (dir_.path() / "data").c_str(), 1);
    auto defaults = parse({});
    ASSERT_EQ(defaults.outcome, Outcome::Launch) << defaults.message;
    EXPECT_EQ(defaults.parameters.appBundle, app_);
    EXPECT_EQ(defaults.parameters.container, dir_.path() / "data" / "com.example.params");
    EXPECT_TRUE(fs::is_directory(defaults.parameters.container));
    EXPECT_EQ(defaults.parameters.screen, (uikit::CGRect{0, 0, 390, 844}));
    EXPECT_EQ(defaults.parameters.launchOptions(), nullptr);
    EXPECT_FALSE(defaults.parameters.runFor);

    auto given = parse({"--container", (dir_.path() / "c").string(), "--url", "appshell://open?x=1",
                        "--screen", "320.5x568", "--run-for", "1.5"});
    ASSERT_EQ(given.outcome, Outcome::Launch) << given.message;
    EXPECT_EQ(given.parameters.container, dir_.path() / "c");
    EXPECT_EQ(given.parameters.screen, (uikit::CGRect{0, 0, 320.5, 568}));
    EXPECT_EQ(*given.parameters.runFor, std::chrono::milliseconds(1500));
    auto options = given.parameters.launchOptions();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->at(std::string(uikit::UIApplicationLaunchOptionsURLKey)), "appshell://open?x=1");
}

TEST_F(LaunchParametersTest, BadParametersNameTheOption)
{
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
        SCOPED_TRACE(arguments[0] + " " + arguments[1]);
        auto result = parse(arguments);
        EXPECT_EQ(result.outcome, Outcome::Error);
        EXPECT_NE(result.message.find(arguments[0]), std::string::npos) << result.message;
    }
}

TEST_F(LaunchParametersTest, HelpListsTheParameters)
{
    auto result = parse({"--help"});
    ASSERT_EQ(result.outcome, Outcome::Help);
    for (const char* option : {"--container", "--app", "--url", "--screen", "--run-for"})
        EXPECT_NE(result.message.find(option), std::string::npos) << option;
}

} // namespace
