#include "platform/uikit/UIApplication.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/CommandLineReader.h"
#include "platform/uikit/LaunchParameters.h"
#include "platform/uikit/UIScreen.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

namespace uikit {

namespace {

UIApplication* gSharedApplication = nullptr;

void reportCommandError(const std::string& message)
{
    foundation::writeFully(STDERR_FILENO, "app-shell: " + message + "\n");
}

std::filesystem::path executableFolder(const char* argv0)
{
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        self = std::filesystem::absolute(argv0 ? argv0 : ".", error);
    return self.parent_path();
}

// The main loop takes descriptors of its own (its event queue, its wake-ups, the signal pipe); where
// the system refuses them (RLIMIT_NOFILE, for one) the app cannot run.
foundation::Expected<void> setUpMainLoop()
{
    try {
        // SIGINT and SIGTERM end the main loop like `quit`.
        foundation::MainQueue::main().quitOnSignals({SIGINT, SIGTERM});
    } catch (const std::system_error& error) {
        return foundation::makeError(error.what(), error.code().value());
    }
    return {};
}

void runCommandLine(const std::string& line)
{
    if (auto done = SystemCommands::shared().dispatch(line); !done)
        reportCommandError(done.error().message);
}

void addApplicationCommands(UIApplication& application)
{
    auto& commands = SystemCommands::shared();
    commands.add("quit", [](std::string_view arguments) -> foundation::Expected<void> {
        if (!arguments.empty())
            return foundation::makeError("quit takes no arguments");
        foundation::MainQueue::main().quit(0);
        return {};
    });
    commands.add("open", [&application](std::string_view arguments) -> foundation::Expected<void> {
        auto url = parseOpenArguments(arguments);
        if (!url)
            return tl::unexpected(url.error());
        if (auto delegate = application.delegate())
            delegate->applicationOpenURLOptions(application, *url, foundation::makeDictionary());
        return {};
    });
    commands.add("activity", [&application](std::string_view arguments) -> foundation::Expected<void> {
        auto parsed = parseActivityArguments(arguments);
        if (!parsed)
            return tl::unexpected(parsed.error());
        auto activity = std::make_shared<foundation::NSUserActivity>(std::string(parsed->type), std::move(parsed->webpageURL));
        if (auto delegate = application.delegate())
            delegate->applicationContinueUserActivityRestorationHandler(application, activity, [](const auto&) {});
        return {};
    });
}

} // namespace

UIApplication* UIApplication::sharedApplication()
{
    return gSharedApplication;
}

int UIApplicationMain(int argc, char* argv[], std::optional<std::string> principalClassName,
                      std::optional<std::string> delegateClassName)
{
    // Before anything opens a descriptor: one of ours must never pass for standard input or output.
    foundation::openClosedStandardDescriptors();

    auto parsed = parseLaunchParameters(argc, argv, executableFolder(argc > 0 ? argv[0] : nullptr) / "sample.app");
    switch (parsed.outcome) {
    case LaunchParametersResult::Outcome::Help:
        std::fputs(parsed.message.c_str(), stdout);
        std::exit(0);
    case LaunchParametersResult::Outcome::Error:
        std::fprintf(stderr, "app-shell: %s\nRun with --help for the launch parameters.\n", parsed.message.c_str());
        std::exit(2);
    case LaunchParametersResult::Outcome::Launch:
        break;
    }
    const LaunchParameters& parameters = parsed.parameters;

    std::signal(SIGPIPE, SIG_IGN);
    // A file written past the size limit (RLIMIT_FSIZE) fails with EFBIG, which the writer reports,
    // instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    if (auto loop = setUpMainLoop(); !loop) {
        std::fprintf(stderr, "app-shell: cannot set up the main loop: %s\n", loop.error().message.c_str());
        std::exit(1);
    }

    foundation::Sandbox::set({parameters.container, parameters.appBundle});
    // The identifier names the settings store in the container; the main bundle is read here once
    // for the whole launch. Not echoed: it is outside text.
    if (auto identifier = foundation::Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleIdentifier");
        identifier && !foundation::UserDefaults::fileNameForBundleIdentifier(*identifier)) {
        std::fputs("app-shell: the app bundle's identifier cannot name a file: CFBundleIdentifier must be one path "
                   "component without control characters, short enough to name its settings store\n",
                   stderr);
        std::exit(2);
    }
    UIScreen::mainScreen().setBoundsForDevice(parameters.screen);
    auto& mainQueue = foundation::MainQueue::main();

    // Only the system's own application class exists here.
    if (principalClassName && *principalClassName != "UIApplication") {
        std::fprintf(stderr, "app-shell: no application class named %s\n", principalClassName->c_str());
        std::exit(1);
    }
    static UIApplication* const application = new UIApplication;
    gSharedApplication = application;

    std::shared_ptr<UIApplicationDelegate> delegate;
    if (delegateClassName) {
        const foundation::Class* cls = foundation::NSClassFromString(*delegateClassName);
        if (cls)
            delegate = std::dynamic_pointer_cast<UIApplicationDelegate>(cls->createInstance());
        if (!delegate) {
            std::fprintf(stderr, "app-shell: no application delegate class named %s\n", delegateClassName->c_str());
            std::exit(1);
        }
    }
    application->setDelegate(delegate);
    addApplicationCommands(*application);

    mainQueue.async([&parameters] {
        auto launchOptions = parameters.launchOptions();
        if (const auto& appDelegate = application->delegate())
            appDelegate->applicationDidFinishLaunchingWithOptions(*application, launchOptions);
        if (parameters.runFor)
            foundation::MainQueue::main().after(*parameters.runFor, [] { foundation::MainQueue::main().quit(0); });
        // Only now: the launch adds commands of its own ("reload"), and a command waiting on the
        // input must find them.
        if (auto reading = CommandLineReader::start(STDIN_FILENO, kMaxCommandLineLength, runCommandLine); !reading) {
            reportCommandError("cannot read commands from standard input: " + reading.error().message);
            foundation::MainQueue::main().quit(1);
        }
    });
    const int exitCode = mainQueue.run();
    // The entry point returns 0 whatever comes back: a loop that ended on a failure exits here,
    // with its status.
    if (exitCode != 0)
        std::exit(exitCode);
    return exitCode;
}

} // namespace uikit
