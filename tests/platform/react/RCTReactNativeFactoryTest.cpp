/*
 * Tests the React Native factory and its default delegate: the abstract hooks raise named
 * exceptions, the architecture switch is read from Info.plist, and start asks for the bundle,
 * builds the root view controller and shows the window. Further cases cover the weak hold on the
 * delegate, the legacy bridge path, the failure report when no bundle is given, and the factory's
 * registration as third-party component provider, with loads checked through the captured
 * JavaScript output.
 */
#include "ReactTestSupport.h"

#include "platform/foundation/Exception.h"
#include "platform/react/RCTBridge.h"
#include "platform/react/RCTReactNativeFactory.h"
#include "platform/react/RCTRootView.h"
#include "platform/react/fabric/RCTComponentViewFactory.h"

#include "platform/react/RCTLog.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using react_test::OutputCapture;
using react_test::RecordingDelegate;
using testing::ElementsAre;
using testing_support::SandboxScope;

std::shared_ptr<uikit::UIWindow> makeWindow()
{
    // Each call makes a fresh window with a 390 by 844 frame at the origin.
    return std::make_shared<uikit::UIWindow>(uikit::CGRect{0, 0, 390, 844});
}

TEST(RCTDefaultReactNativeFactoryDelegate, AbstractHooksRaiseTheirNamedExceptions)
{
    react::RCTDefaultReactNativeFactoryDelegate delegate;
    react::RCTBridge bridge;
    // FAIL() after each call turns a hook that returns normally into a failure instead of a silent
    // pass.
    try {
        delegate.bundleURL();
        FAIL() << "bundleURL did not raise";
    } catch (const foundation::NSException& exception) {
        EXPECT_EQ(exception.name(), "RCTAppDelegate::bundleURL not implemented");
    }
    try {
        delegate.sourceURLForBridge(bridge);
        FAIL() << "sourceURLForBridge did not raise";
    } catch (const foundation::NSException& exception) {
        EXPECT_EQ(exception.name(), "RCTBridgeDelegate::sourceURLForBridge not implemented");
    }
}

TEST(RCTDefaultReactNativeFactoryDelegate, ArchitectureSwitchComesFromInfoPlistAndIsOnWhenAbsent)
{
    struct Case {
        const char* name;
        std::optional<bool> plistValue;
        bool expected;
    };
    const Case cases[] = {
        {"key absent", std::nullopt, true},
        {"key true", true, true},
        {"key false", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own sandbox, with its Info.plist written before a fresh delegate
        // reads the switch, so no case sees another's value.
        SandboxScope sandbox;
        react_test::writeInfoPlist(sandbox, c.plistValue);
        EXPECT_EQ(react::RCTDefaultReactNativeFactoryDelegate().newArchEnabled(), c.expected);
    }
}

TEST(RCTReactNativeFactory, StartCreatesRuntimeAndThenShowsTheRootViewInTheWindow)
{
    SandboxScope sandbox;
    // The six bytes of this file are the byte count that the output line must report.
    testing_support::writeFile(sandbox.appBundle() / "main.jsbundle", "// js\n");
    OutputCapture output;
    auto delegate = std::make_shared<RecordingDelegate>();
    const auto bundle = react_test::fileURL(sandbox.appBundle() / "main.jsbundle");
    delegate->setAnswers({bundle});
    auto window = makeWindow();
    // Makes each bundleURL() record whether this window was hidden, which shows the question comes
    // before the window is shown.
    delegate->watchWindow(window);
    auto factory = std::make_shared<react::RCTReactNativeFactory>(delegate);

    factory->startReactNativeWithModuleNameInWindowLaunchOptions("main", window, nullptr);

    // The bundle is asked for inside the start call, while the window is still hidden.
    EXPECT_THAT(delegate->events(),
                ElementsAre("bundleURL (window hidden)", "createRootViewController", "setRootViewToRootViewController"));
    // After start the window is key and visible and holds a controller whose view is the root view
    // for module main.
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_FALSE(window->isHidden());
    ASSERT_NE(window->rootViewController(), nullptr);
    auto rootView = std::dynamic_pointer_cast<react::RCTRootView>(window->rootViewController()->view());
    ASSERT_NE(rootView, nullptr);
    EXPECT_EQ(rootView->moduleName(), "main");
    // Launch options were passed as nullptr, and the root view's initial properties are expected
    // to be null as well.
    EXPECT_EQ(rootView->initialProperties(), nullptr);
    EXPECT_THAT(output.lines(), ElementsAre(nlohmann::json{{"event", "bundle-loaded"}, {"url", bundle.absoluteString()}, {"bytes", 6}}));
}

TEST(RCTReactNativeFactory, AQuietLaunchNeverSetsUpLogging)
{
    // The flag covers the whole process, so if an earlier test already logged, a quiet launch here
    // would prove nothing and the test skips.
    if (react::RCTLogBackendLoadedForTesting())
        GTEST_SKIP() << "an earlier test in this process logged";
    SandboxScope sandbox;
    testing_support::writeFile(sandbox.appBundle() / "main.jsbundle", "// js\n");
    OutputCapture output;
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->setAnswers({react_test::fileURL(sandbox.appBundle() / "main.jsbundle")});
    auto factory = std::make_shared<react::RCTReactNativeFactory>(delegate);
    factory->startReactNativeWithModuleNameInWindowLaunchOptions("main", makeWindow(), nullptr);
    // A successful launch writes exactly one output line and must still leave the log backend
    // unloaded.
    EXPECT_EQ(output.lines().size(), 1u);
    EXPECT_FALSE(react::RCTLogBackendLoadedForTesting());
}

TEST(RCTReactNativeFactory, HoldsItsDelegateWeakly)
{
    SandboxScope sandbox;
    auto delegate = std::make_shared<RecordingDelegate>();
    auto factory = std::make_shared<react::RCTReactNativeFactory>(delegate);
    EXPECT_EQ(factory->delegate(), delegate);
    std::weak_ptr<RecordingDelegate> watch = delegate;
    delegate.reset();
    // The watch expires as soon as the test drops its pointer, so the factory held no owning
    // reference.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(factory->delegate(), nullptr);
}

TEST(RCTReactNativeFactory, BundleURLBlockAnswersNoneOnceTheDelegateIsGone)
{
    SandboxScope sandbox;
    auto delegate = std::make_shared<RecordingDelegate>();
    // This path is only returned, never loaded, so the file need not exist.
    delegate->setAnswers({react_test::fileURL("/somewhere/main.jsbundle")});
    auto factory = std::make_shared<react::RCTReactNativeFactory>(delegate);
    auto& rootViewFactory = factory->rootViewFactory();
    EXPECT_TRUE(rootViewFactory.bundleURL().has_value());
    delegate.reset();
    // The root view factory's block asks the delegate on each call and answers none once the
    // delegate is gone.
    EXPECT_EQ(rootViewFactory.bundleURL(), std::nullopt);
}

TEST(RCTReactNativeFactory, LegacyBridgeAsksForItsURLOnceAtSetUp)
{
    SandboxScope sandbox;
    react_test::writeInfoPlist(sandbox, false);
    testing_support::writeFile(sandbox.appBundle() / "main.jsbundle", "bridge");
    OutputCapture output;
    auto delegate = std::make_shared<RecordingDelegate>();
    const auto bundle = react_test::fileURL(sandbox.appBundle() / "main.jsbundle");
    // Only the first answer should be used; a second bundleURL question would take the
    // /never/asked entry and change the bridge's URL.
    delegate->setAnswers({bundle, react_test::fileURL("/never/asked")});
    auto factory = std::make_shared<react::RCTReactNativeFactory>(delegate);

    factory->startReactNativeWithModuleNameInWindowLaunchOptions("main", makeWindow(), nullptr);

    // Set-up asks bundleURL through the root view factory; the load then sends sourceURLForBridge:
    // with a bridge that already holds that URL, so there is no second selection.
    EXPECT_THAT(delegate->events(), ElementsAre("bundleURL", "sourceURLForBridge", "createRootViewController",
                                                "setRootViewToRootViewController"));
    // The bridge path makes no host, and the bridge keeps the URL it got at set-up.
    EXPECT_EQ(factory->rootViewFactory().reactHost(), nullptr);
    ASSERT_NE(factory->rootViewFactory().bridge(), nullptr);
    EXPECT_EQ(factory->rootViewFactory().bridge()->bundleURL(), bundle);
    EXPECT_THAT(output.lines(), ElementsAre(nlohmann::json{{"event", "bundle-loaded"}, {"url", bundle.absoluteString()}, {"bytes", 6}}));
}

TEST(RCTReactNativeFactory, ReportsAFailedLoadWhenThereIsNoBundle)
{
    SandboxScope sandbox;
    // Both architectures share one sandbox and the Info.plist is rewritten each round; the
    // delegate has no answers, so bundleURL() gives none and the single line must be a failure
    // with a non-empty error.
    for (bool newArch : {true, false}) {
        SCOPED_TRACE(newArch ? "bridgeless" : "bridge");
        react_test::writeInfoPlist(sandbox, newArch);
        OutputCapture output;
        auto delegate = std::make_shared<RecordingDelegate>();
        auto factory = std::make_shared<react::RCTReactNativeFactory>(delegate);
        factory->startReactNativeWithModuleNameInWindowLaunchOptions("main", makeWindow(), nullptr);
        const auto lines = output.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["event"], "bundle-load-failed");
        EXPECT_FALSE(lines[0]["error"].get<std::string>().empty());
    }
}

TEST(RCTReactNativeFactory, InstallsItselfAsComponentProviderWhileItLives)
{
    SandboxScope sandbox;
    auto& componentViewFactory = react::RCTComponentViewFactory::currentComponentViewFactory();
    auto delegate = std::make_shared<RecordingDelegate>();
    {
        auto factory = std::make_shared<react::RCTReactNativeFactory>(delegate);
        // The component view factory holds the provider weakly, so lock() shows whether a live
        // factory is still installed.
        auto provider = componentViewFactory.thirdPartyFabricComponentsProvider().lock();
        ASSERT_NE(provider, nullptr);
        // Without a dependency provider the renderer gets the shared empty map.
        EXPECT_EQ(&provider->thirdPartyFabricComponents(), &react::RCTComponentViewClassMap::emptyMap());
        EXPECT_EQ(&factory->thirdPartyFabricComponents(), &react::RCTComponentViewClassMap::emptyMap());
    }
    // Leaving the scope destroyed the factory, so the weak reference now locks to null.
    EXPECT_EQ(componentViewFactory.thirdPartyFabricComponentsProvider().lock(), nullptr);

    // With the switch off the factory takes the bridge path and does not install itself as
    // provider.
    react_test::writeInfoPlist(sandbox, false);
    auto legacy = std::make_shared<react::RCTReactNativeFactory>(delegate);
    EXPECT_EQ(componentViewFactory.thirdPartyFabricComponentsProvider().lock(), nullptr);
}

} // namespace
