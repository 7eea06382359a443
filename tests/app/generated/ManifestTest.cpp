/*
 * Tests the generated manifest AppModulesProvider, and what gets registered from it. Each call for
 * the forty module entries or the six subscriber classes must return a new list in table order.
 * Each module entry's conformance must create a module whose definition has a name no other module
 * uses. The manifest has no React delegate handlers and no app groups, and it can be found by its
 * plain class name. The framework's own subscriber and then the manifest's six are registered
 * before main, and the runtime's bridge module must put all forty modules into its app context's
 * registry.
 */
#include "app/generated/AppModulesProvider.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/modules/AppContext.h"
#include "platform/modules/FrameworkSubscriber.h"
#include "platform/modules/ModuleFrameworkBridgeModule.h"
#include "platform/modules/ReactDelegateHandler.h"
#include "platform/modules/SubscriberManager.h"
#include "platform/react/RCTTurboModuleManager.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

namespace {

using testing::ElementsAre;
using testing_support::LogCapture;
using testing_support::SandboxScope;

// Collects the class names in entry order, so that positions can be checked.
std::vector<std::string> classNames(const std::vector<modules::ModuleEntry>& entries)
{
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry.moduleClass->name());
    return names;
}

TEST(AppModulesProvider, ListsTheFortyModulesInTableOrderAsANewListEachTime)
{
    app::AppModulesProvider manifest;
    auto entries = manifest.moduleEntries();
    const auto again = manifest.moduleEntries();
    ASSERT_EQ(entries.size(), 40u);
    // The list is expected to have no spare capacity beyond its forty entries.
    EXPECT_EQ(entries.capacity(), 40u);
    EXPECT_EQ(entries, again);
    // Equal contents but different storage: each call builds a new vector.
    EXPECT_NE(entries.data(), again.data());

    const auto names = classNames(entries);
    EXPECT_EQ(names.front(), "FetchModule");
    EXPECT_EQ(names.back(), "InAppBrowserModule");
    // Positions 11 and 12: FileSystemModule comes directly before EarlierFileSystemModule.
    EXPECT_EQ(std::vector<std::string>(names.begin() + 11, names.begin() + 13),
              (std::vector<std::string>{"FileSystemModule", "EarlierFileSystemModule"}));
    EXPECT_EQ(names[18], "LinkingModule");
    // Positions 21 through 30 hold the ten notification modules, in this order.
    EXPECT_EQ(std::vector<std::string>(names.begin() + 21, names.begin() + 31),
              (std::vector<std::string>{"BackgroundNotificationsModule", "BadgeCountModule", "NotificationCategoriesModule",
                                        "NotificationEventsModule", "ForegroundPresentationModule",
                                        "NotificationPermissionsModule", "PresentedNotificationsModule",
                                        "PushTokenModule", "LocalNotificationsModule", "PushRegistrationModule"}));
    EXPECT_EQ(names[31], "RouterModule");
    EXPECT_EQ(names[35], "SplashScreenModule");

    // Every entry's conformance creates a module that describes itself under a name of its own.
    auto context = std::make_shared<modules::AppContext>(modules::SigningEntitlements{});
    std::set<std::string> definitionNames;
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.moduleClass->name());
        auto module = entry.conformance->create(context);
        ASSERT_NE(module, nullptr);
        EXPECT_TRUE(entry.moduleClass->isSubclassOfClass(modules::Module::classObject()));
        definitionNames.insert(entry.conformance->definition(*module).name);
    }
    // Forty distinct names means that no two modules describe themselves under the same name.
    EXPECT_EQ(definitionNames.size(), 40u);
}

TEST(AppModulesProvider, ListsTheSixSubscriberClassesInTableOrderAsANewListEachTime)
{
    app::AppModulesProvider manifest;
    auto classes = manifest.subscriberClasses();
    const auto again = manifest.subscriberClasses();
    EXPECT_EQ(classes, again);
    EXPECT_NE(classes.data(), again.data());
    std::vector<std::string> names;
    for (const auto* cls : classes)
        names.push_back(cls->name());
    EXPECT_THAT(names, ElementsAre("SignInSubscriber", "BackgroundTransferSubscriber", "LinkingSubscriber",
                                   "NotificationsSubscriber", "RouterSubscriber", "SplashScreenSubscriber"));
}

TEST(AppModulesProvider, HasNoHandlersAndEntitlementsWithoutAppGroups)
{
    app::AppModulesProvider manifest;
    EXPECT_TRUE(manifest.reactDelegateHandlerEntries().empty());
    // All manifests hand out one shared empty list, the same object as
    // modules::emptyReactDelegateHandlerEntries().
    EXPECT_EQ(&manifest.reactDelegateHandlerEntries(), &app::AppModulesProvider().reactDelegateHandlerEntries());
    EXPECT_EQ(&manifest.reactDelegateHandlerEntries(), &modules::emptyReactDelegateHandlerEntries());
    EXPECT_TRUE(modules::reactDelegateHandlers()->empty());

    // Reading the entitlements must not write to the log.
    LogCapture log;
    EXPECT_FALSE(manifest.signingEntitlements().appGroups.has_value());
    EXPECT_TRUE(log.lines().empty());
}

TEST(AppModulesProvider, IsFoundByItsPlainNameWhenTheQualifiedNameFindsNothing)
{
    EXPECT_EQ(foundation::NSClassFromString("AppModulesProvider"), &app::AppModulesProvider::classObject());
    SandboxScope sandbox;  // bundle name "ShellTests": "ShellTests.AppModulesProvider" is no class
    LogCapture log;
    // The lookup must succeed without logging anything, even though the qualified name finds no
    // class.
    EXPECT_TRUE(std::dynamic_pointer_cast<app::AppModulesProvider>(
        modules::modulesProviderNamed(modules::kAppModulesProviderName)));
    EXPECT_TRUE(log.lines().empty());
}

TEST(SubscriberRegistration, BeforeMainTheFrameworksOwnSubscriberAndThenTheManifestsSixWereRegistered)
{
    // The process-wide list, filled before main ran.
    const auto& subscribers = modules::SubscriberManager::subscribers().subscribers();
    ASSERT_EQ(subscribers.size(), 7u);
    EXPECT_TRUE(std::dynamic_pointer_cast<modules::FrameworkSubscriber>(subscribers[0]));
    const auto manifestClasses = app::AppModulesProvider().subscriberClasses();
    for (std::size_t i = 0; i < manifestClasses.size(); ++i) {
        auto sample = manifestClasses[i]->createInstance();
        // Compares dynamic types: subscriber i+1 must have the type of a fresh instance of
        // manifest class i, so the registration order follows the table.
        EXPECT_EQ(typeid(*subscribers[i + 1]), typeid(*sample)) << manifestClasses[i]->name();
    }
}

TEST(ModuleRegistration, TheRuntimesBridgeModuleRegistersAllFortyModules)
{
    SandboxScope sandbox;
    LogCapture log;
    // The registry is given an empty weak delegate, so the bridge module comes from the registry's
    // own lookup.
    auto registry = std::make_shared<react::RCTTurboModuleManager>(std::weak_ptr<react::RCTTurboModuleManagerDelegate>());
    auto bridgeModule = std::dynamic_pointer_cast<modules::ModuleFrameworkBridgeModule>(
        registry->moduleForName(modules::kBridgeModuleName));
    ASSERT_NE(bridgeModule, nullptr);

    auto modules = bridgeModule->appContext()->moduleRegistry();
    EXPECT_EQ(modules->size(), 40u);
    // These are the names the modules are registered under, which are not their class names.
    for (const auto& name : {"NativeFetch", "NativeFileSystem", "NativeEarlierFileSystem", "NativeDeepLinks", "NativePushToken",
                             "NativeSplashScreen", "NativeInAppBrowser"})
        EXPECT_NE(modules->get(name), nullptr) << name;
    EXPECT_FALSE(bridgeModule->appContext()->entitlements().appGroups.has_value());
    // The app context has no app groups, and its config lists no shared directories.
    EXPECT_TRUE(bridgeModule->appContext()->config().sharedDirectories.empty());
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
