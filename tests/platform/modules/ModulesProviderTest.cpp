/*
 * Checks how modulesProviderNamed finds the app's manifest class. It tries the name qualified by
 * the main bundle, then the plain name, then falls back to an empty ModulesProviderBase. Each
 * MarkedProvider reports as many subscriber classes as its Marker, so the size shows which class
 * the lookup built. TemporaryClasses registers the classes a test needs in the shared
 * ClassRegistry and removes them when it goes out of scope, so cases do not leak into one another.
 */
#include "platform/foundation/ClassRegistry.h"
#include "platform/modules/AppContext.h"
#include "platform/modules/ModulesProviderBase.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using testing_support::LogCapture;
using testing_support::SandboxScope;

// Two manifests told apart by their subscriber count, so a test sees which one the lookup made.
template <int Marker>
class MarkedProvider : public modules::ModulesProviderBase {
public:
    std::vector<const foundation::Class*> subscriberClasses() const override
    {
        // This builds Marker copies of one class pointer, so the list's size equals Marker.
        return std::vector<const foundation::Class*>(Marker, &modules::ModulesProviderBase::classObject());
    }
};

class NotAProvider : public foundation::Object {};

// The name is qualified by the test bundle, and instances are made as MarkedProvider<1>.
const foundation::Class& qualifiedProviderClass()
{
    // SandboxScope's Info.plist names the bundle "ShellTests".
    static const foundation::Class cls("ShellTests.AppModulesProvider", &modules::ModulesProviderBase::classObject(),
                                       &foundation::makeInstance<MarkedProvider<1>>);
    return cls;
}

const foundation::Class& plainProviderClass()
{
    static const foundation::Class cls("AppModulesProvider", &modules::ModulesProviderBase::classObject(),
                                       &foundation::makeInstance<MarkedProvider<2>>);
    return cls;
}

const foundation::Class& foreignClassUnderTheName()
{
    // With no base class, this class of the manifest's name is not a ModulesProviderBase.
    static const foundation::Class cls("AppModulesProvider", nullptr, &foundation::makeInstance<NotAProvider>);
    return cls;
}

// Registers classes for one test and takes them away again.
class TemporaryClasses {
public:
    explicit TemporaryClasses(std::vector<const foundation::Class*> classes) : classes_(std::move(classes))
    {
        for (const auto* cls : classes_)
            foundation::ClassRegistry::shared().registerClass(*cls);
    }
    // Unregistering in the destructor removes the classes even when an assertion ends the test
    // early.
    ~TemporaryClasses()
    {
        for (const auto* cls : classes_)
            foundation::ClassRegistry::shared().unregisterClass(*cls);
    }
    TemporaryClasses(const TemporaryClasses&) = delete;
    TemporaryClasses& operator=(const TemporaryClasses&) = delete;

private:
    std::vector<const foundation::Class*> classes_;
};

TEST(ModulesProviderLookup, TriesTheBundleQualifiedNameThenThePlainNameThenTheEmptyBase)
{
    struct Case {
        const char* name;
        std::vector<const foundation::Class*> registered;
        std::size_t expectedMarker;  // 0: the empty base
    };
    const Case cases[] = {
        {"qualified and plain: qualified wins", {&qualifiedProviderClass(), &plainProviderClass()}, 1},
        {"only the plain name", {&plainProviderClass()}, 2},
        {"nothing under either name", {}, 0},
        {"a class of the name that is no manifest", {&foreignClassUnderTheName()}, 0},
    };
    // Each case gets its own sandbox and registrations, so a class from one case is gone by the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SandboxScope sandbox;
        TemporaryClasses classes(c.registered);
        LogCapture log;
        auto provider = modules::modulesProviderNamed(modules::kAppModulesProviderName);
        // The lookup returns a provider in every case, the empty base when nothing fitting is
        // registered.
        ASSERT_NE(provider, nullptr);
        EXPECT_EQ(provider->subscriberClasses().size(), c.expectedMarker);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(ModulesProviderLookup, WithoutAMainBundleThePlainNameIsFound)
{
    // As at class loading, before the simulated device's app folder is known.
    TemporaryClasses classes({&qualifiedProviderClass(), &plainProviderClass()});
    // With no SandboxScope there is no main bundle to qualify the name, so the plain-name class,
    // marker 2, is found even though the qualified one is registered.
    EXPECT_EQ(modules::modulesProviderNamed(modules::kAppModulesProviderName)->subscriberClasses().size(), 2u);
}

TEST(ModulesProviderLookup, AForeignClassUnderTheNameLeavesNoModulesAndLogsNothing)
{
    SandboxScope sandbox;
    TemporaryClasses classes({&foreignClassUnderTheName()});
    LogCapture log;
    // The foreign class under the manifest name gives a context with no modules and no app groups.
    auto context = modules::AppContext::create();
    context->useManifest(modules::kAppModulesProviderName);
    EXPECT_EQ(context->moduleRegistry()->size(), 0u);
    EXPECT_FALSE(context->entitlements().appGroups.has_value());
    EXPECT_TRUE(log.lines().empty());
}

TEST(ModulesProviderBase, AnswersAnEmptyManifest)
{
    modules::ModulesProviderBase base;
    EXPECT_TRUE(base.moduleEntries().empty());
    EXPECT_TRUE(base.subscriberClasses().empty());
    // Every base provider returns a reference to the one shared empty handler list.
    EXPECT_EQ(&base.reactDelegateHandlerEntries(), &modules::emptyReactDelegateHandlerEntries());
    EXPECT_TRUE(base.reactDelegateHandlerEntries().empty());
    EXPECT_FALSE(base.signingEntitlements().appGroups.has_value());
}

} // namespace
