/*
 * Tests the module registry and the instance that owns it: table modules are made once on first
 * request, other names go through the delegate's providers, and a provider is either asked for a
 * module or used as a class to set up a new one. It also checks that RCTInstance sets up eager
 * and, with the feature flag on, main-queue modules before its load callback runs. The image
 * loader and networking must keep only listed names that are registered and of their protocol, and
 * the default delegate must find providers by exact name.
 */
#include "ReactTestSupport.h"

#include "platform/foundation/Class.h"
#include "platform/react/RCTFeatureFlags.h"
#include "platform/react/RCTImageLoader.h"
#include "platform/react/RCTInstance.h"
#include "platform/react/RCTModuleClasses.h"
#include "platform/react/RCTNetworking.h"
#include "platform/react/RCTReactNativeFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

namespace {

using testing::ElementsAre;

// A table module with nothing but a class object; the tests register it under several names.
class PlainModule : public foundation::Object {
public:
    static const foundation::Class& classObject()
    {
        // A function-local static, so each call yields the same Class and registering it and
        // creating from it refer to one object.
        static const foundation::Class cls("TestPlainModule", nullptr, &foundation::makeInstance<PlainModule>);
        return cls;
    }
};

// A provider that React Native asks itself.
class ProviderOnly : public foundation::Object, public react::RCTModuleProvider {
public:
    // Responds only to the getTurboModule selector; the registry is expected to call
    // getTurboModule on this object itself.
    bool respondsToSelector(std::string_view selector) const override { return selector == react::kGetTurboModuleSelector; }
    std::shared_ptr<react::TurboModule> getTurboModule(const react::ObjCTurboModuleInitParams& params) override
    {
        // Records which object the params carry, so the test can check that it is this provider
        // itself.
        askedWith = params.instance.get();
        return std::make_shared<react::TurboModule>(params.moduleName);
    }
    foundation::Object* askedWith = nullptr;
};

// A provider that is a module class: React Native sets up a module of its own.
class DeclaresTurboModule : public foundation::Object, public react::RCTTurboModule {
public:
    static const foundation::Class& classObject()
    {
        static const foundation::Class cls("TestDeclaresTurboModule", nullptr, &foundation::makeInstance<DeclaresTurboModule>);
        return cls;
    }
    bool respondsToSelector(std::string_view selector) const override { return selector == react::kGetTurboModuleSelector; }
    std::shared_ptr<react::TurboModule> getTurboModule(const react::ObjCTurboModuleInitParams& params) override
    {
        // Counts calls: the test expects zero on the object the delegate hands out and one on the
        // module the registry builds from moduleClass().
        ++asked;
        return std::make_shared<react::TurboModule>(params.moduleName);
    }
    // Returns its own class, giving the registry a class from which it can make a separate
    // instance.
    const foundation::Class& moduleClass() const override { return classObject(); }
    int asked = 0;
};

class TestModuleDelegate : public react::RCTTurboModuleManagerDelegate {
public:
    // Records every name before looking it up, so tests can see which lookups reached the
    // delegate; a name not in providers yields nullptr.
    std::shared_ptr<foundation::Object> getModuleProvider(const char* name) override
    {
        askedFor.emplace_back(name);
        auto found = providers.find(name);
        return found == providers.end() ? nullptr : found->second;
    }
    std::shared_ptr<foundation::Object> getModuleInstanceFromClass(const foundation::Class&) override { return nullptr; }
    const react::RCTStringList& unstableModulesRequiringMainQueueSetup() override
    {
        // Counts calls so a test can see whether the instance read the main-queue list.
        ++mainQueueListAsked;
        return mainQueueModules;
    }

    std::map<std::string, std::shared_ptr<foundation::Object>> providers;
    std::vector<std::string> askedFor;
    react::RCTStringList mainQueueModules;
    int mainQueueListAsked = 0;
};

// Registers a module for one test and takes it away after.
class ModuleRegistration {
public:
    // Registers at construction and unregisters by the same name at destruction, so a test's
    // module does not stay in the table for later tests.
    ModuleRegistration(const foundation::Class& cls, std::string name, bool eager = false) : name_(std::move(name))
    {
        react::RCTRegisterModule(cls, name_, eager);
    }
    ~ModuleRegistration() { react::RCTUnregisterModule(name_); }

private:
    std::string name_;
};

TEST(RCTTurboModuleManager, TableModulesAreCreatedOnceAndUnknownNamesFindNothing)
{
    ModuleRegistration registration(PlainModule::classObject(), "TestPlain");
    auto delegate = std::make_shared<TestModuleDelegate>();
    auto registry = std::make_shared<react::RCTTurboModuleManager>(delegate);

    // Nothing is made before the first request, and the second request must return the same
    // pointer as the first.
    EXPECT_FALSE(registry->moduleIsInitialized("TestPlain"));
    auto module = registry->moduleForName("TestPlain");
    ASSERT_NE(std::dynamic_pointer_cast<PlainModule>(module), nullptr);
    EXPECT_EQ(registry->moduleForName("TestPlain"), module);
    EXPECT_NE(registry->turboModuleForName("TestPlain"), nullptr);
    // Table hits never consult the delegate, so askedFor stays empty after three lookups of
    // TestPlain.
    EXPECT_TRUE(delegate->askedFor.empty()) << "a module in the table never reaches the providers";

    EXPECT_EQ(registry->moduleForName("NoSuchModule"), nullptr);
    EXPECT_EQ(registry->turboModuleForName("NoSuchModule"), nullptr);
    // Both lookups of the unknown name together leave exactly one entry, so the delegate is asked
    // once rather than once per lookup.
    EXPECT_THAT(delegate->askedFor, ElementsAre("NoSuchModule"));
}

TEST(RCTTurboModuleManager, ProvidersAreUsedAsTheirProtocolsSay)
{
    auto delegate = std::make_shared<TestModuleDelegate>();
    auto providerOnly = std::make_shared<ProviderOnly>();
    auto declares = std::make_shared<DeclaresTurboModule>();
    // Asked maps to a provider that only answers getTurboModule; SetUp maps to an object that is
    // itself a module class.
    delegate->providers = {{"Asked", providerOnly}, {"SetUp", declares}};
    auto registry = std::make_shared<react::RCTTurboModuleManager>(delegate);

    auto asked = registry->turboModuleForName("Asked");
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->name(), "Asked");
    EXPECT_EQ(providerOnly->askedWith, providerOnly.get());
    // A second request for the same name returns the same pointer.
    EXPECT_EQ(registry->turboModuleForName("Asked"), asked) << "made once per name";

    auto setUp = registry->turboModuleForName("SetUp");
    ASSERT_NE(setUp, nullptr);
    EXPECT_EQ(declares->asked, 0) << "the provider object itself is not asked";
    auto module = std::dynamic_pointer_cast<DeclaresTurboModule>(registry->moduleForName("SetUp"));
    ASSERT_NE(module, nullptr);
    // The module is a new DeclaresTurboModule built from moduleClass(), not the delegate's object,
    // and the registry asked it once.
    EXPECT_NE(module, declares);
    EXPECT_EQ(module->asked, 1);
}

TEST(RCTInstance, SetsUpEagerModulesBeforeTheBundleLoads)
{
    ModuleRegistration eager(PlainModule::classObject(), "TestEager", true);
    ModuleRegistration lazy(PlainModule::classObject(), "TestLazy", false);
    react_test::OutputCapture output;
    auto instance = std::make_shared<react::RCTInstance>(std::make_shared<TestModuleDelegate>());
    // Each flag starts at the opposite of its expected value, so the checks also fail if the
    // callback never ran.
    bool eagerReady = false;
    bool lazyReady = true;
    instance->start([&]() -> foundation::Expected<react::RCTSource> {
        eagerReady = instance->moduleRegistry()->moduleIsInitialized("TestEager");
        lazyReady = instance->moduleRegistry()->moduleIsInitialized("TestLazy");
        // Returning an error ends the load; the output must then hold one failure line carrying
        // exactly this text.
        return foundation::makeError("no bundle in this test");
    });
    EXPECT_TRUE(eagerReady);
    EXPECT_FALSE(lazyReady);
    EXPECT_THAT(output.lines(), ElementsAre(nlohmann::json{{"event", "bundle-load-failed"}, {"error", "no bundle in this test"}}));
}

TEST(RCTInstance, MainQueueModulesAreSetUpOnlyWhileTheFlagIsOn)
{
    struct FlagReset {
        // Resets the flags in a destructor, so an assertion that returns early still leaves later
        // tests with the defaults.
        ~FlagReset() { react::ReactNativeFeatureFlags::dangerouslyResetForTesting(); }
    } reset;
    react_test::OutputCapture output;
    const react::RCTStringList names = {"AccessibilityManager", "Appearance", "AppState",
                                        "DeviceInfo", "PlatformConstants", "StatusBarManager"};
    EXPECT_FALSE(react::ReactNativeFeatureFlags::enableMainQueueModulesOnIOS()) << "off by default";

    // Off then on: each round builds a fresh delegate and instance and counts how many of the six
    // names are set up when the load callback runs.
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag ? "flag on" : "flag off");
        react::ReactNativeFeatureFlags::overrideEnableMainQueueModulesOnIOSForTesting(flag);
        auto delegate = std::make_shared<TestModuleDelegate>();
        delegate->mainQueueModules = names;
        auto instance = std::make_shared<react::RCTInstance>(delegate);
        std::size_t readyBeforeLoad = 0;
        instance->start([&]() -> foundation::Expected<react::RCTSource> {
            for (const auto& name : names)
                readyBeforeLoad += instance->moduleRegistry()->moduleIsInitialized(name) ? 1 : 0;
            return foundation::makeError("no bundle");
        });
        // With the flag off the list is never read; with it on it is read once and all six modules
        // exist before the load.
        EXPECT_EQ(delegate->mainQueueListAsked, flag ? 1 : 0);
        EXPECT_EQ(readyBeforeLoad, flag ? names.size() : 0u);
    }
}

// Image loader and networking: the factory hands them the delegate's class-name lists.
class TestURLLoader : public foundation::Object, public react::RCTImageURLLoader {};
// Each of these classes carries only its protocol, so together with TestURLLoader they let the
// lists be filtered by type.
class TestDecoder : public foundation::Object, public react::RCTImageDataDecoder {};
class TestHandler : public foundation::Object, public react::RCTURLRequestHandler {};

// One static Class per type and name pair; Name is a pointer template argument, so it must point
// at an array with static storage, such as those below, not at a string literal.
template <typename T, const char* Name>
const foundation::Class& testClass()
{
    static const foundation::Class cls(Name, nullptr, &foundation::makeInstance<T>);
    return cls;
}
constexpr char kLoaderA[] = "TestLoaderA";
constexpr char kLoaderB[] = "TestLoaderB";
constexpr char kDecoder[] = "TestDecoderA";
constexpr char kHandler[] = "TestHandlerA";

// Serves the lists held in its fields; the main-queue list and the component map are the shared
// empty ones.
class ListsProvider : public react::RCTDependencyProvider {
public:
    const react::RCTStringList& imageURLLoaderClassNames() const override { return loaders; }
    const react::RCTStringList& imageDataDecoderClassNames() const override { return decoders; }
    const react::RCTStringList& URLRequestHandlerClassNames() const override { return handlers; }
    const react::RCTStringList& unstableModulesRequiringMainQueueSetup() const override { return react::RCTEmptyStringList(); }
    const react::RCTComponentViewClassMap& thirdPartyFabricComponents() const override { return react::RCTComponentViewClassMap::emptyMap(); }
    const react::RCTModuleProviderMap& moduleProviders() const override { return providers; }

    // Worked order: TestLoaderB is kept, NoSuchModule is not registered, TestDecoderA is no URL
    // loader, TestLoaderA is kept, giving B then A.
    react::RCTStringList loaders{"TestLoaderB", "NoSuchModule", "TestDecoderA", "TestLoaderA"};
    // Of these only TestDecoderA is a decoder, and in the handler list only TestHandlerA is a
    // request handler.
    react::RCTStringList decoders{"TestLoaderA", "TestDecoderA"};
    react::RCTStringList handlers{"TestHandlerA", "TestLoaderA"};
    react::RCTModuleProviderMap providers;
};

TEST(RCTImageLoaderAndNetworking, KeepTheListedModulesOfTheirProtocolInListOrder)
{
    testing_support::SandboxScope sandbox;
    ModuleRegistration loaderA(testClass<TestURLLoader, kLoaderA>(), kLoaderA);
    ModuleRegistration loaderB(testClass<TestURLLoader, kLoaderB>(), kLoaderB);
    ModuleRegistration decoder(testClass<TestDecoder, kDecoder>(), kDecoder);
    ModuleRegistration handler(testClass<TestHandler, kHandler>(), kHandler);

    auto delegate = std::make_shared<react_test::RecordingDelegate>();
    delegate->setDependencyProvider(std::make_shared<ListsProvider>());
    auto factory = std::make_shared<react::RCTReactNativeFactory>(delegate);
    // The factory is the instance's delegate, so the lists reach the modules from the delegate's
    // dependency provider through the factory.
    auto instance = std::make_shared<react::RCTInstance>(factory);
    auto& registry = *instance->moduleRegistry();

    auto imageLoader = std::dynamic_pointer_cast<react::RCTImageLoader>(registry.moduleForName("ImageLoader"));
    ASSERT_NE(imageLoader, nullptr);
    const auto loaders = imageLoader->imageURLLoaders();
    ASSERT_EQ(loaders.size(), 2u);
    // Listed modules come out as the registry's own instances, compared by pointer with direct
    // lookups by name.
    EXPECT_EQ(loaders[0], registry.moduleForName(kLoaderB));
    EXPECT_EQ(loaders[1], registry.moduleForName(kLoaderA));
    EXPECT_EQ(imageLoader->imageURLLoaders(), loaders) << "kept after the first question";
    const auto decoders = imageLoader->imageDataDecoders();
    ASSERT_EQ(decoders.size(), 1u);
    EXPECT_EQ(decoders[0], registry.moduleForName(kDecoder));

    auto networking = std::dynamic_pointer_cast<react::RCTNetworking>(registry.moduleForName("Networking"));
    ASSERT_NE(networking, nullptr);
    const auto handlers = networking->URLRequestHandlers();
    ASSERT_EQ(handlers.size(), 1u);
    EXPECT_EQ(handlers[0], registry.moduleForName(kHandler));
}

TEST(RCTImageLoaderAndNetworking, WithoutDependencyProviderYieldNothing)
{
    testing_support::SandboxScope sandbox;
    auto delegate = std::make_shared<react_test::RecordingDelegate>();
    auto factory = std::make_shared<react::RCTReactNativeFactory>(delegate);
    auto instance = std::make_shared<react::RCTInstance>(factory);
    // With no dependency provider the modules still exist, but every list is empty.
    auto imageLoader = std::dynamic_pointer_cast<react::RCTImageLoader>(instance->moduleRegistry()->moduleForName("ImageLoader"));
    ASSERT_NE(imageLoader, nullptr);
    EXPECT_TRUE(imageLoader->imageURLLoaders().empty());
    EXPECT_TRUE(imageLoader->imageDataDecoders().empty());
    auto networking = std::dynamic_pointer_cast<react::RCTNetworking>(instance->moduleRegistry()->moduleForName("Networking"));
    ASSERT_NE(networking, nullptr);
    EXPECT_TRUE(networking->URLRequestHandlers().empty());
}

TEST(RCTDefaultReactNativeFactoryDelegate, ModuleProviderIsTheEntryUnderExactlyThatName)
{
    react::RCTDefaultReactNativeFactoryDelegate delegate;
    // Before a dependency provider is set, every lookup finds nothing.
    EXPECT_EQ(delegate.getModuleProvider("Web"), nullptr) << "no dependency provider";
    auto lists = std::make_shared<ListsProvider>();
    auto provider = std::make_shared<ProviderOnly>();
    lists->providers.emplace("Web", provider);
    delegate.setDependencyProvider(lists);
    EXPECT_EQ(delegate.getModuleProvider("Web"), provider);
    // Lookup is by exact name: a change of case or an extra suffix misses.
    EXPECT_EQ(delegate.getModuleProvider("web"), nullptr);
    EXPECT_EQ(delegate.getModuleProvider("Web2"), nullptr);
}

} // namespace
