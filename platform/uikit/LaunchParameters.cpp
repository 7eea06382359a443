/*
 * Reads the command line with CLI11 into LaunchParameters, then checks each value in turn; the
 * first bad one becomes an Error outcome whose message names its option. Help and CLI11's own
 * parse errors return before any check runs. The app bundle is checked first, because the default
 * container is named from that bundle's Info.plist. Then come the URL, the screen size, the run
 * time and finally the container. The container folder is created last, so a launch refused by an
 * earlier check leaves no folder made by this code.
 */
#include "platform/uikit/LaunchParameters.h"

#include "platform/foundation/MessageText.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/UIApplicationDelegate.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace uikit {

namespace {

// The whole text must be one finite number. from_chars must use up every byte, so "12px" and " 5"
// fail. A leading '+' fails, since from_chars does not accept it. "1e999" fails with an
// out-of-range error, and "inf" parses but fails the isfinite test.
std::optional<double> parseNumber(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Where the user's own data lies, by the XDG base-directory rules: an absolute XDG_DATA_HOME, else
// "~/.local/share" with an absolute HOME. A relative value is ignored (it would follow the working
// folder), and there is no shared fallback such as the temporary folder, where another user could
// lay out the container before the first launch.
std::optional<std::filesystem::path> userDataDirectory()
{
    // The leading '/' test is what makes a value count as absolute. An empty XDG_DATA_HOME fails
    // it and falls through to HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::filesystem::path(xdg);
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::filesystem::path(home) / ".local" / "share";
    return std::nullopt;
}

} // namespace

// Without a URL the answer is null, not an empty dictionary. With one, it is a one-key dictionary
// holding the URL's absolute string.
foundation::DictionaryRef LaunchParameters::launchOptions() const
{
    if (!url)
        return nullptr;
    foundation::Dictionary options = foundation::Dictionary::object();
    options[std::string(UIApplicationLaunchOptionsURLKey)] = url->absoluteString();
    return foundation::makeDictionary(std::move(options));
}

foundation::Expected<CGRect> parseScreenSize(std::string_view text)
{
    // The text is split at the first 'x'. "390x844" gives 390 by 844, while "390x844x1" leaves
    // "844x1" as the height, which then fails to parse.
    const auto x = text.find('x');
    if (x == std::string_view::npos)
        return foundation::makeError("expected WIDTHxHEIGHT in points, e.g. 390x844");
    const auto width = parseNumber(text.substr(0, x));
    const auto height = parseNumber(text.substr(x + 1));
    // Zero is refused like a negative side: "0x844" has width 0.
    if (!width || !height || *width <= 0 || *height <= 0)
        return foundation::makeError("expected two positive numbers as WIDTHxHEIGHT, e.g. 390x844");
    // The origin is always 0,0; only the size comes from the text.
    return CGRect{0, 0, *width, *height};
}

LaunchParametersResult parseLaunchParameters(int argc, const char* const argv[],
                                             const std::filesystem::path& defaultAppBundle)
{
    LaunchParametersResult result;
    // Whether an option was given is read from its count(), not from these strings being empty.
    // "--url ''" is counted even though it leaves url empty.
    std::string container, appBundle, url, screen, runFor;

    CLI::App cli{"Runs the app shell on a simulated device. Standard input carries the system's events, one "
                 "command a line: reload, open URL, activity TYPE [URL], quit."};
    auto* containerOption = cli.add_option("--container", container, "the app's data container (Documents/, Library/Preferences/); "
                                             "created when missing; default: a folder named after the bundle identifier "
                                             "under an absolute $XDG_DATA_HOME, else under ~/.local/share")->type_name("DIR");
    auto* appOption = cli.add_option("--app", appBundle, "the app bundle folder (Info.plist, main.jsbundle); default: the sample bundle")
        ->type_name("DIR");
    auto* urlOption = cli.add_option("--url", url, "launch as if opened with this URL")->type_name("URL");
    auto* screenOption = cli.add_option("--screen", screen, "the main screen's bounds in points (default 390x844)")->type_name("WxH");
    auto* runForOption = cli.add_option("--run-for", runFor, "end the main loop this long after the launch (0: at once)")
        ->type_name("SECONDS");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        result.outcome = LaunchParametersResult::Outcome::Help;
        result.message = cli.help();
        return result;
    } catch (const CLI::ParseError& error) {
        result.outcome = LaunchParametersResult::Outcome::Error;
        // CLI11 quotes the values it did not take: they are outside text too.
        result.message = foundation::escapeForMessage(error.what());
        return result;
    }

    // Marks the result as an error and returns a copy of it. Each caller returns that copy at
    // once, so no later check runs and no container is created.
    auto fail = [&](std::string message) {
        result.outcome = LaunchParametersResult::Outcome::Error;
        result.message = std::move(message);
        return result;
    };

    LaunchParameters& parameters = result.parameters;
    // The error_code form of is_directory never throws: a missing path, or one that cannot be
    // inspected, simply answers false.
    parameters.appBundle = !appOption->count() ? defaultAppBundle : std::filesystem::path(appBundle);
    std::error_code error;
    if (!std::filesystem::is_directory(parameters.appBundle, error))
        return fail("--app: no app bundle folder at " + foundation::escapeForMessage(parameters.appBundle.native()));

    if (urlOption->count()) {
        auto parsed = foundation::URL::URLWithString(url);
        if (!parsed)
            return fail("--url: " + parsed.error().message);
        parameters.url = std::move(*parsed);
    }
    if (screenOption->count()) {
        auto bounds = parseScreenSize(screen);
        if (!bounds)
            return fail("--screen: " + bounds.error().message);
        parameters.screen = *bounds;
    }
    if (runForOption->count()) {
        auto seconds = parseNumber(runFor);
        // The 1e9-second cap keeps the conversion in range: 1e9 s is 1e18 ns, below the signed
        // 64-bit limit of about 9.2e18. Zero is allowed and means the loop ends at once.
        if (!seconds || *seconds < 0 || *seconds > 1e9)
            return fail("--run-for: expected a number of seconds, 0 or more");
        // duration_cast truncates toward zero, so 0.5 becomes 500000000 ns.
        parameters.runFor = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(*seconds));
    }

    if (containerOption->count()) {
        // An explicit "--container ''" is counted as given, so it is refused here rather than
        // falling back to the default.
        if (container.empty())
            return fail("--container: expected a folder");
        parameters.container = container;
    } else {
        // With XDG_DATA_HOME=/data and the identifier "demo", the container is /data/demo. With
        // only HOME=/home/u, it is /home/u/.local/share/demo.
        const auto dataDirectory = userDataDirectory();
        if (!dataDirectory)
            return fail("--container: no default container, since neither XDG_DATA_HOME nor HOME names an absolute "
                        "folder; name one with --container DIR");
        // Read quietly: the main bundle reads the same file at launch and logs what is wrong with it.
        std::string identifier = "app-shell";
        // An unreadable Info.plist, one that is not a dictionary, or one without a string
        // CFBundleIdentifier all leave the fallback "app-shell" in place.
        if (const auto info = foundation::readPropertyList(parameters.appBundle / "Info.plist"); info && info->is_object()) {
            if (const auto found = info->find("CFBundleIdentifier"); found != info->end() && found->is_string())
                identifier = found->get<std::string>();
        }
        // The container is named after it, and so is its settings store.
        if (!foundation::UserDefaults::fileNameForBundleIdentifier(identifier))
            return fail("--container: the app bundle's identifier cannot name a folder");
        parameters.container = *dataDirectory / identifier;
    }
    // Creating a folder that already exists is not an error. The is_directory test that follows
    // catches a path that exists but is not a folder.
    std::filesystem::create_directories(parameters.container, error);
    if (error || !std::filesystem::is_directory(parameters.container, error))
        return fail("--container: cannot create " + foundation::escapeForMessage(parameters.container.native()) + ": " + error.message());
    return result;
}

} // namespace uikit
