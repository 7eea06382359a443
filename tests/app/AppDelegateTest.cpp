/*
 * Tests the app delegate's launch. A recording subclass logs, in order, each time the launch
 * stores the React Native delegate, the factory and the window, and the first time it reads the
 * window. Witness subscribers registered with the SubscriberManager record what each of them saw
 * when the launch reached them. The fixture writes a JavaScript bundle and a cloud services plist
 * into a sandbox, sets the screen bounds and installs the delegate. Its teardown then drains
 * delayed main-queue work. A last test looks the delegate class up by its name and checks which
 * selectors an instance answers.
 */
#include "app/AppDelegate.h"

#include "TestSupport.h"
#include "app/launch/ReactNativeDelegate.h"
#include "platform/cloud/CloudServicesClient.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/DispatchClock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/modules/SubscriberManager.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing_support::SandboxScope;
using testing_support::writeFile;

// Sees the launch as a subscriber does, and records what it found then.
class LaunchWitness : public modules::ApplicationDelegateSubscriber {
public:
    // answer_ is what this subscriber returns to the launch, so one test can register a subscriber
    // that declines and another that accepts.
    explicit LaunchWitness(bool answer) : answer_(answer) {}
    bool respondsToSelector(std::string_view selector) const override { return selector == uikit::selectors::didFinishLaunching; }
    bool applicationDidFinishLaunchingWithOptions(uikit::UIApplication& application, const foundation::DictionaryRef& options) override
    {
        ++launches;
        seenOptions = options;
        // A missing delegate leaves the window null, which counts as not showing the root.
        auto window = application.delegate() ? application.delegate()->window() : nullptr;
        windowKeyAndShowingRoot = window && window->isKeyWindow() && window->rootViewController()
            && window->rootViewController()->view();
        return answer_;
    }

    int launches = 0;
    foundation::DictionaryRef seenOptions;
    bool windowKeyAndShowingRoot = false;

private:
    bool answer_;
};

// Records the launch's stores through the property accessors, in order.
class RecordingAppDelegate : public app::AppDelegate {
public:
    // Exposes the protected accessor, so the test can check that the public factory() is the very
    // object the launch stored.
    std::shared_ptr<react::RCTReactNativeFactory> heldFactory() const { return reactNativeFactory(); }
    std::vector<std::string> steps;
    bool cloudConfiguredBeforeStart = false;
    bool windowHiddenBeforeStart = false;

protected:
    // The first read notes whether the cloud client was already configured and whether the window
    // was not yet key. Later reads only return the window. const_cast is needed because the
    // override is const but must still record.
    std::shared_ptr<uikit::UIWindow> getWindow() const override
    {
        // The launch reads the window once, for the start call; platform code may read it later.
        auto self = const_cast<RecordingAppDelegate*>(this);
        auto window = AppDelegate::getWindow();
        if (std::find(steps.begin(), steps.end(), "get window") == steps.end()) {
            self->steps.push_back("get window");
            self->cloudConfiguredBeforeStart = cloud::CloudServicesClient::defaultInstance() != nullptr;
            // True only if the window exists and is not key yet, meaning the launch reads it
            // before makeKeyAndVisible.
            self->windowHiddenBeforeStart = window && !window->isKeyWindow();
        }
        return window;
    }
    void setWindowProperty(std::shared_ptr<uikit::UIWindow> window) override
    {
        steps.push_back("set window");
        AppDelegate::setWindowProperty(std::move(window));
    }
    void setReactNativeDelegate(std::shared_ptr<modules::ModuleFrameworkFactoryDelegate> delegate) override
    {
        // The label tells apart a delegate that arrives with its dependency provider already set
        // from one that does not.
        steps.push_back(delegate && delegate->dependencyProvider() ? "set delegate with provider" : "set delegate");
        AppDelegate::setReactNativeDelegate(std::move(delegate));
    }
    void setReactNativeFactory(std::shared_ptr<react::RCTReactNativeFactory> factory) override
    {
        // "set factory" is recorded only for a non-null store into an empty slot; any other store
        // reads "set factory again", so the expected list proves there is exactly one store.
        steps.push_back(reactNativeFactory() == nullptr && factory ? "set factory" : "set factory again");
        AppDelegate::setReactNativeFactory(std::move(factory));
    }
};

class AppDelegateLaunch : public testing::Test {
protected:
    // The screen is set to 320 by 568, which the launched window's frame must match; the plist
    // gives the cloud services a project and an app identifier.
    AppDelegateLaunch()
    {
        writeFile(sandbox_.appBundle() / "main.jsbundle", "globalThis.main = 1;");
        writeFile(sandbox_.appBundle() / "CloudServices.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>ProjectIdentifier</key><string>p</string><key>AppIdentifier</key><string>a</string></dict></plist>)");
        uikit::UIScreen::mainScreen().setBoundsForDevice({0, 0, 320, 568});
        application_.setDelegate(delegate_);
    }
    // Moves the clock past twice the stability delay and polls, so that delayed work queued by the
    // launch runs here, before the members, and the sandbox with them, are destroyed.
    ~AppDelegateLaunch() override
    {
        foundation::DispatchClock::advanceForTesting(app::kStabilityDelay * 2);
        foundation::MainQueue::main().poll();
    }

    // Subscribers stay registered for the process, as at class loading; each test adds its own.
    static std::shared_ptr<LaunchWitness> addWitness(bool answer)
    {
        // Registration outlives the test, so witnesses from earlier tests also see later launches;
        // each test checks only the witness it added.
        auto witness = std::make_shared<LaunchWitness>(answer);
        modules::SubscriberManager::registerSubscriber(witness);
        return witness;
    }

    SandboxScope sandbox_;
    uikit::UIApplication application_;
    std::shared_ptr<RecordingAppDelegate> delegate_ = std::make_shared<RecordingAppDelegate>();
};

TEST_F(AppDelegateLaunch, AssemblesTheRuntimeInOrderAndStartsMain)
{
    auto declining = addWitness(false);
    auto witness = addWitness(true);

    // Launches with null options, which must reach the subscribers still null.
    EXPECT_TRUE(delegate_->applicationDidFinishLaunchingWithOptions(application_, nullptr));

    // The delegate (already holding a provider) is stored first, then the factory, then the
    // window; the window is read once, after all three.
    EXPECT_THAT(delegate_->steps, ElementsAre("set delegate with provider", "set factory", "set window", "get window"));
    EXPECT_TRUE(delegate_->cloudConfiguredBeforeStart);
    EXPECT_TRUE(delegate_->windowHiddenBeforeStart);

    auto window = delegate_->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->frame(), (uikit::CGRect{0, 0, 320, 568}));
    EXPECT_TRUE(window->isKeyWindow());
    // The bound factory is the one the delegate holds.
    ASSERT_NE(delegate_->factory(), nullptr);
    EXPECT_EQ(delegate_->factory(), delegate_->heldFactory());

    // A subscriber that answers NO does not stop the ones after it; each sees the launch once.
    EXPECT_EQ(declining->launches, 1);
    EXPECT_EQ(witness->launches, 1);
    EXPECT_TRUE(witness->windowKeyAndShowingRoot);
    EXPECT_EQ(witness->seenOptions, nullptr);
}

TEST_F(AppDelegateLaunch, LaunchOptionsReachTheSubscribersUnchanged)
{
    // The witness declines, yet every launch below must still return true.
    auto witness = addWitness(false);
    struct Case {
        const char* name;
        foundation::DictionaryRef options;
    };
    const Case cases[] = {
        {"empty dictionary stays empty", foundation::makeDictionary()},
        {"entries pass through", foundation::makeDictionary({{std::string(uikit::UIApplicationLaunchOptionsURLKey), "appshell://start"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a fresh delegate and a full launch, while the same witness stays
        // registered.
        auto delegate = std::make_shared<app::AppDelegate>();
        application_.setDelegate(delegate);
        EXPECT_TRUE(delegate->applicationDidFinishLaunchingWithOptions(application_, c.options));
        ASSERT_NE(witness->seenOptions, nullptr);
        // Compares the contents, so both the empty dictionary and the one with a URL entry must
        // arrive with exactly the entries they were given.
        EXPECT_EQ(*witness->seenOptions, *c.options);
    }
}

TEST(AppDelegateClass, IsFoundByItsOwnName)
{
    // The class's registered name must round-trip through NSClassFromString to the same class
    // object.
    const auto& name = foundation::NSStringFromClass(app::AppDelegate::classObject());
    EXPECT_EQ(name, "AppDelegate");
    const foundation::Class* cls = foundation::NSClassFromString(name);
    ASSERT_EQ(cls, &app::AppDelegate::classObject());
    // A fresh instance made from the class has no window until a launch creates one.
    auto instance = std::dynamic_pointer_cast<app::AppDelegate>(cls->createInstance());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->window(), nullptr);
    // The setter is named as a literal selector string; the rest come from the uikit selector
    // constants.
    for (const auto selector : {uikit::selectors::window, std::string_view("setWindow:"), uikit::selectors::didFinishLaunching,
                                uikit::selectors::openURL, uikit::selectors::continueUserActivity})
        EXPECT_TRUE(instance->respondsToSelector(selector)) << selector;
}

} // namespace
