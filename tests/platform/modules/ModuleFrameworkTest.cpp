/*
 * Checks the path of app life-cycle events through the module framework.
 * ModuleFrameworkAppDelegate hands each event to SubscriberManager, which offers it to the
 * registered subscribers that respond to its selector. The subscriber list is process-global and
 * only grows, so each test registers recorders of its own writing to a shared journal. The tests
 * also check how ModuleFrameworkFactory demands its delegate kind, holds it only weakly, and
 * offers a created root view to subscribers. They also check that the bridge module reads the
 * app's manifest, entitlements first.
 */
#include "RecordingSubscriber.h"

#include "platform/foundation/ClassRegistry.h"
#include "platform/modules/FrameworkSubscriber.h"
#include "platform/modules/ModuleFrameworkAppDelegate.h"
#include "platform/modules/ModuleFrameworkBridgeModule.h"
#include "platform/modules/ModuleFrameworkFactory.h"
#include "platform/modules/SubscriberManager.h"
#include "platform/react/RCTModuleClasses.h"
#include "platform/react/RCTRootView.h"
#include "platform/react/RCTTurboModuleManager.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using modules_test::RecordingSubscriber;
using testing_support::SandboxScope;
namespace sel = uikit::selectors;

class ScriptedDelegate : public modules::ModuleFrameworkFactoryDelegate {
public:
    // The same answer is returned for the bundle URL and for the bridge's source URL.
    explicit ScriptedDelegate(BundleLocation answer) : answer_(std::move(answer)) {}
    BundleLocation bundleURL() override { return answer_; }
    BundleLocation sourceURLForBridge(react::RCTBridge&) override { return answer_; }

private:
    BundleLocation answer_;
};

// The global list only grows, so each test adds subscribers of its own and looks for them.
using Journal = std::shared_ptr<std::vector<std::string>>;

// The recorder's journal entries start with "recorder: ", and implemented is handed to it along
// with the shared journal.
std::shared_ptr<RecordingSubscriber> registerRecorder(const Journal& journal, std::set<std::string_view> implemented)
{
    auto subscriber = std::make_shared<RecordingSubscriber>("recorder", journal, std::move(implemented));
    modules::SubscriberManager::registerSubscriber(subscriber);
    return subscriber;
}

TEST(SubscriberManager, WithoutAManifestOnlyTheFrameworksOwnSubscriberIsRegisteredAtClassLoading)
{
    const auto& subscribers = modules::SubscriberManager::subscribers().subscribers();
    ASSERT_FALSE(subscribers.empty());
    EXPECT_TRUE(std::dynamic_pointer_cast<modules::FrameworkSubscriber>(subscribers.front()));
    for (std::size_t i = 1; i < subscribers.size(); ++i)
        EXPECT_TRUE(std::dynamic_pointer_cast<RecordingSubscriber>(subscribers[i])) << "only this test binary's own";
}

// The framework's own subscriber responds to URL opening and user activities but not to launch,
// and returns false for both events it handles.
TEST(SubscriberManager, FrameworksOwnSubscriberWatchesURLsAndActivitiesAndClaimsNothing)
{
    modules::FrameworkSubscriber own;
    uikit::UIApplication application;
    EXPECT_TRUE(own.respondsToSelector(sel::openURL));
    EXPECT_TRUE(own.respondsToSelector(sel::continueUserActivity));
    EXPECT_FALSE(own.respondsToSelector(sel::didFinishLaunching));
    EXPECT_FALSE(own.applicationOpenURLOptions(application, foundation::URL::URLWithString("shell://x").value(), nullptr));
    EXPECT_FALSE(own.applicationContinueUserActivityRestorationHandler(
        application, std::make_shared<foundation::NSUserActivity>("x"), nullptr));
}

TEST(SubscriberManager, AnEventWorksOnTheListAsItWasWhenTheEventStarted)
{
    auto journal = std::make_shared<std::vector<std::string>>();
    uikit::UIApplication application;

    // Registers one recorder on its first launch; it stays in the list for later tests.
    class RegisteringSubscriber : public modules::ApplicationDelegateSubscriber {
    public:
        explicit RegisteringSubscriber(Journal journal) : journal_(std::move(journal)) {}
        // It responds only to the launch selector, so launch is the only event it is offered.
        bool respondsToSelector(std::string_view selector) const override { return selector == sel::didFinishLaunching; }
        bool applicationDidFinishLaunchingWithOptions(uikit::UIApplication&, const foundation::DictionaryRef&) override
        {
            // std::exchange empties journal_, so only the first launch registers a recorder, and
            // later launches in other tests add nothing.
            if (journal_)
                registerRecorder(std::exchange(journal_, nullptr), {sel::didFinishLaunching});
            return false;
        }

    private:
        Journal journal_;
    };
    auto registering = std::make_shared<RegisteringSubscriber>(journal);
    modules::SubscriberManager::registerSubscriber(registering);
    const auto before = modules::SubscriberManager::subscribers().subscribers().size();

    // The launch reports true here even though this subscriber returned false.
    EXPECT_TRUE(modules::SubscriberManager::applicationDidFinishLaunchingWithOptions(application, nullptr));
    EXPECT_EQ(modules::SubscriberManager::subscribers().subscribers().size(), before + 1);
    // The recorder joined the list during this launch but was not called, because the event works
    // on the list as it stood when the launch began.
    EXPECT_TRUE(journal->empty()) << "registered during the launch, not offered that launch";
}

TEST(ModuleFrameworkAppDelegate, ForwardsEveryLifeCycleEventToTheSubscribers)
{
    auto journal = std::make_shared<std::vector<std::string>>();
    // The recorder implements all six forwarded selectors, so each event below reaches it.
    auto recorder = registerRecorder(journal, {sel::didFinishLaunching, sel::openURL, sel::continueUserActivity,
                                                sel::didRegisterForRemoteNotifications,
                                                sel::didFailToRegisterForRemoteNotifications,
                                                sel::handleEventsForBackgroundURLSession});
    modules::ModuleFrameworkAppDelegate delegate;
    uikit::UIApplication application;
    const auto options = foundation::makeDictionary();

    EXPECT_TRUE(delegate.applicationDidFinishLaunchingWithOptions(application, options));
    // The options dictionary the delegate received reaches the subscriber unchanged.
    EXPECT_EQ(recorder->launchOptions, options);
    EXPECT_FALSE(delegate.applicationOpenURLOptions(application, foundation::URL::URLWithString("shell://a").value(), options));
    EXPECT_FALSE(delegate.applicationContinueUserActivityRestorationHandler(
        application, std::make_shared<foundation::NSUserActivity>("t"), [](const auto&) {}));
    delegate.applicationDidRegisterForRemoteNotificationsWithDeviceToken(application, {0xAB});
    delegate.applicationDidFailToRegisterForRemoteNotificationsWithError(application, foundation::Error{"no"});
    delegate.applicationHandleEventsForBackgroundURLSessionCompletionHandler(application, "session", [] {});
    // There is one entry per forwarded event, in the order the delegate was called.
    EXPECT_EQ(*journal, (std::vector<std::string>{"recorder: launch", "recorder: open shell://a", "recorder: activity t",
                                                 "recorder: token 1", "recorder: token failed no",
                                                 "recorder: session session"}));

    for (auto selector : {sel::didFinishLaunching, sel::openURL, sel::continueUserActivity,
                          sel::didRegisterForRemoteNotifications, sel::didFailToRegisterForRemoteNotifications,
                          sel::handleEventsForBackgroundURLSession})
        EXPECT_TRUE(delegate.respondsToSelector(selector)) << selector;
    // A selector outside the forwarded six is refused.
    EXPECT_FALSE(delegate.respondsToSelector("applicationDidBecomeActive:"));
}

TEST(ModuleFrameworkAppDelegate, BindHoldsTheFactoryStronglyAndReplacesAnEarlierOne)
{
    SandboxScope sandbox;
    auto runtimeDelegate = std::make_shared<ScriptedDelegate>(std::nullopt);
    modules::ModuleFrameworkAppDelegate delegate;
    auto first = std::make_shared<modules::ModuleFrameworkFactory>(runtimeDelegate);
    std::weak_ptr<modules::ModuleFrameworkFactory> watchFirst = first;
    // The first factory is moved in, so only the delegate can keep it alive, and the check after
    // shows that it does.
    delegate.bindReactNativeFactory(std::move(first));
    EXPECT_FALSE(watchFirst.expired());
    auto second = std::make_shared<modules::ModuleFrameworkFactory>(runtimeDelegate);
    delegate.bindReactNativeFactory(second);
    EXPECT_EQ(delegate.factory(), second);
    // Binding the second factory released the only strong reference to the first.
    EXPECT_TRUE(watchFirst.expired());
}

TEST(ModuleFrameworkFactoryDeathTest, StopsTheProcessForADelegateOfAnotherKind)
{
    // Both a default React Native delegate and a null delegate end the process with a message
    // naming ModuleFrameworkFactoryDelegate.
    EXPECT_DEATH(modules::ModuleFrameworkFactory(std::make_shared<react::RCTDefaultReactNativeFactoryDelegate>()),
                 "ModuleFrameworkFactoryDelegate");
    EXPECT_DEATH(modules::ModuleFrameworkFactory(nullptr), "ModuleFrameworkFactoryDelegate");
}

TEST(ModuleFrameworkFactory, BundleURLComesFromTheDelegateWhileItLivesAndThereIsNoSourceURLBlock)
{
    SandboxScope sandbox;
    const auto bundle = foundation::URL::fileURLWithPath("/bundles/main.jsbundle");
    auto runtimeDelegate = std::make_shared<ScriptedDelegate>(bundle);
    auto factory = std::make_shared<modules::ModuleFrameworkFactory>(runtimeDelegate);
    auto& rootViewFactory = factory->rootViewFactory();
    EXPECT_EQ(rootViewFactory.bundleURL(), bundle);
    // No source-URL block is set, so the bridge's source URL is not supplied through the
    // configuration.
    EXPECT_FALSE(rootViewFactory.configuration().sourceURLForBridge);
    // The factory holds its delegate weakly, so once this reset drops the last reference, the
    // bundle URL becomes nullopt.
    runtimeDelegate.reset();
    EXPECT_EQ(rootViewFactory.bundleURL(), std::nullopt);
}

TEST(ModuleFrameworkFactory, OffersTheRootViewToTheSubscribersWhenTheRuntimeCreatesIt)
{
    SandboxScope sandbox;
    auto journal = std::make_shared<std::vector<std::string>>();
    auto recorder = registerRecorder(journal, {modules::selectors::didCreateRootView});
    auto runtimeDelegate = std::make_shared<ScriptedDelegate>(std::nullopt);
    auto factory = std::make_shared<modules::ModuleFrameworkFactory>(runtimeDelegate);
    auto window = std::make_shared<uikit::UIWindow>(uikit::CGRect{0, 0, 390, 844});

    // Starting React Native in the window creates the root view, offers it to subscribers and
    // installs it as the view of the window's root view controller.
    factory->startReactNativeWithModuleNameInWindowLaunchOptions("main", window, nullptr);

    EXPECT_EQ(*journal, std::vector<std::string>{"recorder: root view"});
    ASSERT_NE(window->rootViewController(), nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<react::RCTRootView>(window->rootViewController()->view()));
}

// A manifest standing in for the app's, recording what the framework reads of it.
std::vector<std::string>& readings()
{
    // The static list records the order of reads and is cleared by the test before use.
    static std::vector<std::string> list;
    return list;
}

class RecordingProvider : public modules::ModulesProviderBase {
public:
    static const foundation::Class& classObject()
    {
        // The class is registered under the plain manifest name as a subclass of
        // ModulesProviderBase, and instances are made through makeInstance.
        static const foundation::Class cls("AppModulesProvider", &modules::ModulesProviderBase::classObject(),
                                           &foundation::makeInstance<RecordingProvider>);
        return cls;
    }
    std::vector<modules::ModuleEntry> moduleEntries() const override
    {
        readings().push_back("moduleEntries");
        return {};
    }
    modules::SigningEntitlements signingEntitlements() const override
    {
        readings().push_back("signingEntitlements");
        return {};
    }
};

TEST(ModuleFrameworkBridgeModule, IsSetUpEagerlyAndReadsEntitlementsBeforeTheModuleList)
{
    const auto registration = react::RCTModuleRegistrationNamed(modules::kBridgeModuleName);
    ASSERT_TRUE(registration.has_value());
    EXPECT_TRUE(registration->requiresEagerSetup);

    SandboxScope sandbox;
    // The provider is registered before the module manager builds the bridge module, so the bridge
    // reads it. It is unregistered straight after so later tests do not see it.
    foundation::ClassRegistry::shared().registerClass(RecordingProvider::classObject());
    readings().clear();
    auto registry = std::make_shared<react::RCTTurboModuleManager>(std::weak_ptr<react::RCTTurboModuleManagerDelegate>());
    auto bridgeModule = std::dynamic_pointer_cast<modules::ModuleFrameworkBridgeModule>(
        registry->moduleForName(modules::kBridgeModuleName));
    foundation::ClassRegistry::shared().unregisterClass(RecordingProvider::classObject());

    ASSERT_NE(bridgeModule, nullptr);
    ASSERT_NE(bridgeModule->appContext(), nullptr);
    // Entitlements are read before the module list.
    EXPECT_EQ(readings(), (std::vector<std::string>{"signingEntitlements", "moduleEntries"}));
}

} // namespace
