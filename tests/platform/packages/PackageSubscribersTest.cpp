/*
 * Tests each package's subscriber on its own. They check the exact set of selectors every class
 * claims when created by class, as the framework creates them, and then what each callback does.
 * Several checks go through process-wide state that one object writes and another reads: the link
 * the linking subscriber stores, the per-session completion handlers, the push token listener
 * list, the shared splash screen controller and the Info.plist in the current sandbox. State can
 * therefore carry over between tests in one process.
 */
#include "platform/foundation/Sandbox.h"
#include "platform/modules/AppContext.h"
#include "platform/modules/FrameworkSubscriber.h"
#include "platform/packages/filesystem/FileSystemPackage.h"
#include "platform/packages/linking/LinkingPackage.h"
#include "platform/packages/notifications/NotificationsPackage.h"
#include "platform/packages/router/RouterPackage.h"
#include "platform/packages/signin/SignInSubscriber.h"
#include "platform/packages/splashscreen/SplashScreenPackage.h"
#include "platform/uikit/UIApplication.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing::ElementsAre;
using testing_support::SandboxScope;
namespace sel = uikit::selectors;

foundation::URL url(const char* text)
{
    // value() assumes the text parses as a URL.
    return foundation::URL::URLWithString(text).value();
}

TEST(PackageSubscribers, EachAnswersRespondsToSelectorForExactlyItsCallbacks)
{
    // Every selector is checked against every class, including window, which none of them claims.
    const std::string_view all[] = {sel::didFinishLaunching,
                                    sel::openURL,
                                    sel::continueUserActivity,
                                    sel::didRegisterForRemoteNotifications,
                                    sel::didFailToRegisterForRemoteNotifications,
                                    sel::handleEventsForBackgroundURLSession,
                                    modules::selectors::didCreateRootView,
                                    modules::selectors::didRegisterSubscriber,
                                    sel::window};
    struct Case {
        const foundation::Class* cls;
        std::vector<std::string_view> implemented;
    };
    const Case cases[] = {
        {&modules::FrameworkSubscriber::classObject(), {sel::openURL, sel::continueUserActivity}},
        {&packages::SignInSubscriber::classObject(), {sel::openURL}},
        {&packages::BackgroundTransferSubscriber::classObject(), {sel::handleEventsForBackgroundURLSession}},
        {&packages::LinkingSubscriber::classObject(), {sel::openURL, sel::continueUserActivity}},
        {&packages::NotificationsSubscriber::classObject(),
         {sel::didRegisterForRemoteNotifications, sel::didFailToRegisterForRemoteNotifications}},
        {&packages::RouterSubscriber::classObject(), {sel::continueUserActivity}},
        {&packages::SplashScreenSubscriber::classObject(), {modules::selectors::didCreateRootView}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls->name());
        // Created as the framework creates them: by class, with the plain initialiser.
        auto subscriber = std::dynamic_pointer_cast<modules::ApplicationDelegateSubscriber>(c.cls->createInstance());
        // A null result means createInstance did not produce an ApplicationDelegateSubscriber.
        ASSERT_NE(subscriber, nullptr);
        EXPECT_TRUE(c.cls->isSubclassOfClass(modules::ApplicationDelegateSubscriber::classObject()));
        for (auto selector : all) {
            // true only for the selectors listed for this class, so a class answering for extra
            // selectors fails too.
            const bool expected = std::find(c.implemented.begin(), c.implemented.end(), selector) != c.implemented.end();
            EXPECT_EQ(subscriber->respondsToSelector(selector), expected) << selector;
        }
    }
}

// Rewrites the sandbox's Info.plist with an extra entry, or none, and has the main bundle read it.
void writeInfoPlist(const SandboxScope& sandbox, const std::string& extraEntry)
{
    // extraEntry is spliced in before the closing dict; an empty string leaves a plist with only
    // CFBundleName.
    testing_support::writeFile(sandbox.appBundle() / "Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleName</key><string>ShellTests</string>
)" + extraEntry + R"(</dict>
</plist>
)");
    foundation::Sandbox::set(foundation::Sandbox::current());
}

TEST(SignInSubscriber, ClaimsOnlyURLsOfTheRedirectSchemeNamedInTheInfoPlist)
{
    const std::string withScheme = "  <key>SignInRedirectScheme</key><string>com.example.shell.signin.123</string>\n";
    struct Case {
        const char* name;
        std::string infoEntry;
        const char* url;
        bool claimed;
    };
    // Matching ignores case but must be exact: the "1234" scheme is not treated as a prefix match.
    // An empty configured scheme claims nothing.
    const Case cases[] = {
        {"its scheme", withScheme, "com.example.shell.signin.123:/signed-in", true},
        {"its scheme in other case", withScheme, "COM.EXAMPLE.shell.signin.123:/x", true},
        {"another scheme", withScheme, "shell://signed-in", false},
        {"a longer scheme", withScheme, "com.example.shell.signin.1234:/x", false},
        {"no scheme configured", "", "com.example.shell.signin.123:/signed-in", false},
        {"an empty scheme configured", "  <key>SignInRedirectScheme</key><string></string>\n", "shell://x", false},
    };
    uikit::UIApplication application;
    // One subscriber serves every case while each case writes its own plist, so the scheme must be
    // read at call time and not kept from an earlier case.
    packages::SignInSubscriber subscriber;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SandboxScope sandbox;
        writeInfoPlist(sandbox, c.infoEntry);
        EXPECT_EQ(subscriber.applicationOpenURLOptions(application, url(c.url), nullptr), c.claimed);
    }
}

TEST(LinkingSubscriber, RecordsEachLinkForTheDeepLinkModuleAndClaimsNone)
{
    uikit::UIApplication application;
    packages::LinkingSubscriber subscriber;
    // The module has no context, yet it sees every link the subscriber stores.
    packages::LinkingModule module{std::weak_ptr<modules::AppContext>()};

    // The link is stored but not claimed, so the answer is false.
    EXPECT_FALSE(subscriber.applicationOpenURLOptions(application, url("shell://first"), nullptr));
    EXPECT_EQ(module.linkingURL(), url("shell://first"));

    auto web = std::make_shared<foundation::NSUserActivity>(std::string(foundation::NSUserActivityTypeBrowsingWeb),
                                                            url("https://example.com/item/7"));
    // A null restoration handler is accepted.
    EXPECT_FALSE(subscriber.applicationContinueUserActivityRestorationHandler(application, web, nullptr));
    EXPECT_EQ(module.linkingURL(), url("https://example.com/item/7"));

    // Activities that carry no web page leave the current link as it is.
    for (const auto& activity : {std::make_shared<foundation::NSUserActivity>("router.route", url("https://other.example")),
                                 std::make_shared<foundation::NSUserActivity>(std::string(foundation::NSUserActivityTypeBrowsingWeb))}) {
        EXPECT_FALSE(subscriber.applicationContinueUserActivityRestorationHandler(application, activity, nullptr));
        EXPECT_EQ(module.linkingURL(), url("https://example.com/item/7"));
    }
}

TEST(BackgroundTransferSubscriber, KeepsHandlersBySessionUntilThePackageReportsTheSessionFinished)
{
    uikit::UIApplication application;
    packages::BackgroundTransferSubscriber subscriber;
    std::vector<std::string> called;
    // Registering a handler does not run it.
    subscriber.applicationHandleEventsForBackgroundURLSessionCompletionHandler(application, "uploads", [&] { called.push_back("uploads"); });
    subscriber.applicationHandleEventsForBackgroundURLSessionCompletionHandler(application, "downloads", [&] { called.push_back("downloads"); });
    EXPECT_TRUE(called.empty());

    // true only when a handler for that session was waiting and has now run.
    EXPECT_TRUE(packages::backgroundSessionDidFinishEvents("downloads"));
    EXPECT_THAT(called, ElementsAre("downloads"));
    EXPECT_FALSE(packages::backgroundSessionDidFinishEvents("downloads")) << "called once, then dropped";
    EXPECT_FALSE(packages::backgroundSessionDidFinishEvents("unknown"));
    EXPECT_TRUE(packages::backgroundSessionDidFinishEvents("uploads"));
    EXPECT_THAT(called, ElementsAre("downloads", "uploads"));
}

class RecordingTokenListener : public packages::PushTokenListener {
public:
    void onDidRegisterWithDeviceToken(const std::string& token) override { events.push_back("token " + token); }
    void onDidFailToRegisterWithError(const foundation::Error& error) override { events.push_back("failed " + error.message); }
    std::vector<std::string> events;
};

TEST(NotificationsSubscriber, PassesTheTokenAsHexTextOrTheFailureToLiveListeners)
{
    uikit::UIApplication application;
    packages::NotificationsSubscriber subscriber;
    auto listener = std::make_shared<RecordingTokenListener>();
    auto gone = std::make_shared<RecordingTokenListener>();
    // Dropping the test's only reference to gone before the callbacks exercises a listener that
    // has gone away.
    packages::addPushTokenListener(listener);
    packages::addPushTokenListener(gone);
    gone.reset();

    // Each byte becomes two lowercase hex digits with the leading zero kept, so {0x00, 0x0f, 0xa5,
    // 0xff} gives "000fa5ff".
    subscriber.applicationDidRegisterForRemoteNotificationsWithDeviceToken(application, {0x00, 0x0f, 0xa5, 0xff});
    subscriber.applicationDidFailToRegisterForRemoteNotificationsWithError(application, foundation::Error{"no entitlement"});
    EXPECT_THAT(listener->events, ElementsAre("token 000fa5ff", "failed no entitlement"));
}

TEST(RouterSubscriber, ContinuesOnlyTheRoutersOwnActivities)
{
    uikit::UIApplication application;
    packages::RouterSubscriber subscriber;
    auto route = std::make_shared<foundation::NSUserActivity>(std::string(packages::kRouteActivityType));
    auto web = std::make_shared<foundation::NSUserActivity>(std::string(foundation::NSUserActivityTypeBrowsingWeb),
                                                            url("https://example.com"));
    // Its own activity type is continued and answers true; a web activity answers false.
    EXPECT_TRUE(subscriber.applicationContinueUserActivityRestorationHandler(application, route, nullptr));
    EXPECT_FALSE(subscriber.applicationContinueUserActivityRestorationHandler(application, web, nullptr));
}

TEST(SplashScreenSubscriber, CoversTheRootViewWithTheLaunchScreen)
{
    packages::SplashScreenSubscriber subscriber;
    auto rootView = std::make_shared<uikit::UIView>(uikit::CGRect{0, 0, 390, 844});
    subscriber.didCreateRootView(rootView);
    // The shared controller holds the root view passed to didCreateRootView.
    auto& controller = packages::SplashScreenController::shared();
    EXPECT_EQ(controller.rootView(), rootView);
    // The launch screen view is the only subview and takes the root view's full frame.
    ASSERT_THAT(rootView->subviews(), ElementsAre(controller.launchScreenView()));
    EXPECT_EQ(controller.launchScreenView()->frame(), (uikit::CGRect{0, 0, 390, 844}));
}

TEST(FileSystemModule, MapsTheEntitledGroupsThatHaveAContainerToItsPath)
{
    SandboxScope sandbox;
    // The group container sits under AppGroups, beside the sandbox's own container.
    const auto container = sandbox.container().parent_path() / "AppGroups" / "group.shared";
    std::filesystem::create_directories(container);
    auto context = std::make_shared<modules::AppContext>(
        modules::SigningEntitlements{std::vector<std::string>{"group.shared", "group.none"}});
    packages::FileSystemModule module(context);
    const auto directories = module.appGroupSharedDirectories();
    ASSERT_EQ(directories.size(), 1u);
    EXPECT_EQ(directories.at("group.shared"), container.string());

    // Once the last shared owner is gone the module returns an empty map, so it does not keep the
    // context alive itself.
    context.reset();
    EXPECT_TRUE(module.appGroupSharedDirectories().empty());
}

} // namespace
