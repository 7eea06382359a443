/*
 * Tests the generated registries that RCTAppDependencyProvider hands to React Native. Every
 * provider instance must return the registries' own static objects. The three protocol lists must
 * be the shared empty list, and the main-queue setup list must hold six names. The module-provider
 * map must hold only the web view module, both when read from two threads at once and when reached
 * from JavaScript through a factory and instance. buildModuleProviders is then run on hand-made
 * tables, using provider classes registered for one test and a log observer, to check which
 * entries it keeps, what it logs and what it releases.
 */
#include "app/generated/RCTAppDependencyProvider.h"
#include "app/generated/RCTModuleProviders.h"
#include "app/generated/RCTModulesConformingToProtocolsProvider.h"
#include "app/generated/RCTThirdPartyComponentsProvider.h"
#include "app/generated/RCTUnstableModulesRequiringMainQueueSetupProvider.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/packages/webview/EmbeddedWebViewModule.h"
#include "platform/react/RCTInstance.h"
#include "platform/react/RCTLog.h"
#include "platform/react/RCTReactNativeFactory.h"
#include "platform/react/RCTTurboModule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <barrier>
#include <mutex>
#include <thread>

namespace {

using testing::ElementsAre;

TEST(RCTAppDependencyProvider, AnswersAreTheRegistriesOwnObjectsForEveryProvider)
{
    // Two separate providers must both answer with the same objects, by address, so no provider
    // holds a copy of its own.
    const app::RCTAppDependencyProvider first;
    const app::RCTAppDependencyProvider second;
    for (const auto* provider : {&first, &second}) {
        EXPECT_EQ(&provider->imageURLLoaderClassNames(), &app::RCTModulesConformingToProtocolsProvider::imageURLLoaderClassNames());
        EXPECT_EQ(&provider->imageDataDecoderClassNames(), &app::RCTModulesConformingToProtocolsProvider::imageDataDecoderClassNames());
        EXPECT_EQ(&provider->URLRequestHandlerClassNames(), &app::RCTModulesConformingToProtocolsProvider::URLRequestHandlerClassNames());
        EXPECT_EQ(&provider->unstableModulesRequiringMainQueueSetup(), &app::RCTUnstableModulesRequiringMainQueueSetupProvider::modules());
        EXPECT_EQ(&provider->thirdPartyFabricComponents(), &app::RCTThirdPartyComponentsProvider::thirdPartyFabricComponents());
        EXPECT_EQ(&provider->moduleProviders(), &app::RCTModuleProviders::moduleProviders());
    }
}

TEST(RCTModulesConformingToProtocolsProvider, EachListIsTheSharedEmptyList)
{
    // Each list is the very object RCTEmptyStringList() returns, not merely an equal one.
    EXPECT_EQ(&app::RCTModulesConformingToProtocolsProvider::imageURLLoaderClassNames(), &react::RCTEmptyStringList());
    EXPECT_EQ(&app::RCTModulesConformingToProtocolsProvider::imageDataDecoderClassNames(), &react::RCTEmptyStringList());
    EXPECT_EQ(&app::RCTModulesConformingToProtocolsProvider::URLRequestHandlerClassNames(), &react::RCTEmptyStringList());
    EXPECT_TRUE(react::RCTEmptyStringList().empty());
}

TEST(RCTUnstableModulesRequiringMainQueueSetupProvider, AnswersTheSixNamesInOrderAsOneObject)
{
    const auto& modules = app::RCTUnstableModulesRequiringMainQueueSetupProvider::modules();
    EXPECT_THAT(modules, ElementsAre("AccessibilityManager", "Appearance", "AppState", "DeviceInfo", "PlatformConstants",
                                     "StatusBarManager"));
    // A second call returns the same object, so the list is built once and then kept.
    EXPECT_EQ(&app::RCTUnstableModulesRequiringMainQueueSetupProvider::modules(), &modules);
}

TEST(RCTModuleProviders, HoldsTheWebViewModuleUnderItsClassName)
{
    const auto& providers = app::RCTModuleProviders::moduleProviders();
    ASSERT_EQ(providers.size(), 1u);
    // The map's single entry.
    const auto& [name, provider] = *providers.begin();
    EXPECT_EQ(name, "EmbeddedWebViewModule");
    EXPECT_EQ(name, foundation::NSStringFromClass(packages::EmbeddedWebViewModule::classObject()));
    ASSERT_NE(std::dynamic_pointer_cast<packages::EmbeddedWebViewModule>(provider), nullptr);
    // The stored provider answers getTurboModule:, the selector the build checks for.
    EXPECT_TRUE(provider->respondsToSelector("getTurboModule:"));
    EXPECT_EQ(&app::RCTModuleProviders::moduleProviders(), &providers);
}

TEST(RCTModuleProviders, ConcurrentFirstCallsShareOneMap)
{
    // The barrier releases both threads together, so their two calls overlap as closely as they
    // can.
    std::barrier start(2);
    const react::RCTModuleProviderMap* seen[2] = {};
    std::thread threads[2];
    for (int i = 0; i < 2; ++i)
        threads[i] = std::thread([&, i] {
            start.arrive_and_wait();
            seen[i] = &app::RCTModuleProviders::moduleProviders();
        });
    for (auto& thread : threads)
        thread.join();
    // Both threads must get the map at the same address.
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0]->size(), 1u);
}

TEST(RCTModuleProviders, TheJavaScriptSideReachesTheWebViewModuleThroughItsProvider)
{
    // Builds a factory delegate with the app's dependency provider, then a factory and an
    // instance, so that lookups go through the instance's module registry.
    auto delegate = std::make_shared<react::RCTDefaultReactNativeFactoryDelegate>();
    delegate->setDependencyProvider(std::make_shared<app::RCTAppDependencyProvider>());
    auto factory = std::make_shared<react::RCTReactNativeFactory>(delegate);
    auto instance = std::make_shared<react::RCTInstance>(factory);

    auto turboModule = instance->moduleRegistry()->turboModuleForName("EmbeddedWebViewModule");
    ASSERT_NE(turboModule, nullptr);
    EXPECT_EQ(turboModule->name(), "EmbeddedWebViewModule");
    // It declares RCTTurboModule, so the module is one of its own, not the shared provider object.
    auto module = instance->moduleRegistry()->moduleForName("EmbeddedWebViewModule");
    ASSERT_NE(std::dynamic_pointer_cast<packages::EmbeddedWebViewModule>(module), nullptr);
    // The registry's module is a separate instance from the provider object kept in the map.
    EXPECT_NE(module, app::RCTModuleProviders::moduleProviders().at("EmbeddedWebViewModule"));
}

// Provider classes for the build's checks, registered by name for one test.

class SilentProvider : public foundation::Object {
public:
    // A weak reference to the most recently made instance, so a test can check whether a rejected
    // provider was freed.
    static std::weak_ptr<foundation::Object>& lastCreated()
    {
        static std::weak_ptr<foundation::Object> last;
        return last;
    }
};

// The creation function for the silent class; it records each instance it makes.
std::shared_ptr<foundation::Object> makeSilentProvider()
{
    auto provider = std::make_shared<SilentProvider>();
    SilentProvider::lastCreated() = provider;
    return provider;
}

// Answers getTurboModule: through RCTTurboModule without declaring RCTModuleProvider.
class UndeclaredProvider : public foundation::Object, public react::RCTTurboModule {
public:
    static const foundation::Class& classObject();
    // Answers only getTurboModule:, the one selector the build asks about.
    bool respondsToSelector(std::string_view selector) const override { return selector == react::kGetTurboModuleSelector; }
    std::shared_ptr<react::TurboModule> getTurboModule(const react::ObjCTurboModuleInitParams& params) override
    {
        // Returns a new turbo module named after the requested module.
        return std::make_shared<react::TurboModule>(params.moduleName);
    }
    const foundation::Class& moduleClass() const override { return classObject(); }
};

const foundation::Class& silentClass()
{
    // The class is registered under the name TestSilentProvider, and the build rejects its
    // instances as not conforming.
    static const foundation::Class cls("TestSilentProvider", nullptr, &makeSilentProvider);
    return cls;
}

const foundation::Class& UndeclaredProvider::classObject()
{
    static const foundation::Class cls("TestUndeclaredProvider", nullptr, &foundation::makeInstance<UndeclaredProvider>);
    return cls;
}

// Registers both test classes for the lifetime of this object, so that their names resolve only
// within the test that holds it.
class RegisteredClasses {
public:
    RegisteredClasses()
    {
        foundation::ClassRegistry::shared().registerClass(silentClass());
        foundation::ClassRegistry::shared().registerClass(UndeclaredProvider::classObject());
    }
    ~RegisteredClasses()
    {
        foundation::ClassRegistry::shared().unregisterClass(silentClass());
        foundation::ClassRegistry::shared().unregisterClass(UndeclaredProvider::classObject());
    }
};

class RecordedLog {
public:
    // Installs a log observer for the lifetime of this object; the mutex serializes the observer's
    // appends with reads from records().
    RecordedLog()
    {
        react::setRCTLogObserverForTesting([this](const react::RCTLogRecord& record) {
            std::lock_guard lock(mutex_);
            records_.push_back(record);
        });
    }
    // Removes the observer before records_ is destroyed.
    ~RecordedLog() { react::setRCTLogObserverForTesting(nullptr); }
    std::vector<react::RCTLogRecord> records() const
    {
        std::lock_guard lock(mutex_);
        return records_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<react::RCTLogRecord> records_;
};

TEST(RCTModuleProviders, BuildLeavesOutAndLogsProvidersThatFailTheirChecks)
{
    RegisteredClasses classes;
    struct Case {
        const char* name;
        std::vector<app::RCTModuleProviderEntry> table;
        std::vector<std::string> expectedKeys;
        std::vector<std::string> expectedLog;
    };
    // A missing class and a class with no getTurboModule: each log one error and are left out. A
    // class that answers without declaring RCTModuleProvider is kept silently. A failure does not
    // stop later rows, and an empty table gives an empty map with no log.
    const Case cases[] = {
        {"class absent", {{"Missing", "NoSuchProviderClass"}}, {}, {"Module provider NoSuchProviderClass cannot be found in the runtime"}},
        {"no getTurboModule:", {{"Silent", "TestSilentProvider"}}, {}, {"Module provider TestSilentProvider does not conform to RCTModuleProvider"}},
        {"answers without declaring RCTModuleProvider", {{"Undeclared", "TestUndeclaredProvider"}}, {"Undeclared"}, {}},
        {"the build goes on past failures",
         {{"Missing", "NoSuchProviderClass"}, {"Silent", "TestSilentProvider"}, {"Web", "EmbeddedWebViewModule"}},
         {"Web"},
         {"Module provider NoSuchProviderClass cannot be found in the runtime",
          "Module provider TestSilentProvider does not conform to RCTModuleProvider"}},
        {"empty table", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedLog log;
        // Builds from the given table directly, apart from the cached moduleProviders() map.
        const auto providers = app::RCTModuleProviders::buildModuleProviders(c.table);

        std::vector<std::string> keys;
        for (const auto& entry : providers)
            keys.push_back(entry.first);
        // Only the rows that passed their checks appear, under their table keys.
        EXPECT_EQ(keys, c.expectedKeys);

        const auto records = log.records();
        ASSERT_EQ(records.size(), c.expectedLog.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].message, c.expectedLog[i]);
            // Each record is at error level, whose numeric value is 3.
            EXPECT_EQ(records[i].level, react::RCTLogLevel::Error);
            EXPECT_EQ(static_cast<int>(records[i].level), 3);
            // Each record's file and line point into RCTModuleProviders.cpp.
            EXPECT_TRUE(records[i].fileName.ends_with("RCTModuleProviders.cpp")) << records[i].fileName;
            EXPECT_GT(records[i].lineNumber, 0);
        }
    }
    // After every case, the silent instance made during the checks is no longer owned by anything.
    EXPECT_TRUE(SilentProvider::lastCreated().expired()) << "the rejected instance is released";
}

TEST(RCTModuleProviders, BuildKeepsOneInstancePerEntry)
{
    RegisteredClasses classes;
    // The same class appears under two keys.
    const app::RCTModuleProviderEntry table[] = {{"One", "TestUndeclaredProvider"}, {"Two", "TestUndeclaredProvider"}};
    const auto providers = app::RCTModuleProviders::buildModuleProviders(table);
    ASSERT_EQ(providers.size(), 2u);
    // Each key gets its own instance, and both instances are of the listed class.
    EXPECT_NE(providers.at("One"), providers.at("Two"));
    EXPECT_NE(std::dynamic_pointer_cast<UndeclaredProvider>(providers.at("One")), nullptr);
}

} // namespace
