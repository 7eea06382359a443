/*
 * Checks how an AppContext turns app-group entitlements into shared directories, and how its one
 * module registry names, replaces, keeps and skips modules. The module classes under test record
 * into function-local statics, created() and heldContext(), which outlive each test. Because these
 * statics outlive each test, a test that reads them first resets them. ReleasingModule drops the
 * test's only strong reference to the context from inside its own constructor. This shows what the
 * registry does with the entries it reaches after the context is gone.
 */
#include "platform/foundation/FileManager.h"
#include "platform/modules/AppContext.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing_support::LogCapture;
using testing_support::SandboxScope;

// The simulated device keeps app-group containers beside the app's data container.
std::filesystem::path makeGroupContainer(const SandboxScope& sandbox, const std::string& group)
{
    // The folder is made on disk because only groups whose container exists become shared
    // directories.
    auto folder = sandbox.container().parent_path() / "AppGroups" / group;
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(AppContext, SharesTheContainersOfTheEntitledGroupsThatHaveOne)
{
    SandboxScope sandbox;
    const auto first = makeGroupContainer(sandbox, "group.first");
    const auto second = makeGroupContainer(sandbox, "group.second");
    // The entitlements list second, missing, first. The expected directories are second then
    // first, so entitlement order is kept and the group without a folder is left out.
    auto context = std::make_shared<modules::AppContext>(
        modules::SigningEntitlements{std::vector<std::string>{"group.second", "group.missing", "group.first"}});

    // The entitlements still hold all three names, including the group that has no container.
    EXPECT_EQ(context->entitlements().appGroups->size(), 3u);
    EXPECT_THAT(context->config().sharedDirectories,
                ElementsAre(foundation::URL::fileURLWithPath(second), foundation::URL::fileURLWithPath(first)));
}

TEST(AppContext, NoSharedDirectoriesWithoutAppGroups)
{
    SandboxScope sandbox;
    makeGroupContainer(sandbox, "group.first");
    // An absent list and an empty list both give no shared directories, even though a group.first
    // folder exists.
    for (const auto& groups : {std::optional<std::vector<std::string>>{}, std::optional<std::vector<std::string>>{std::vector<std::string>{}}}) {
        modules::AppContext context{modules::SigningEntitlements{groups}};
        EXPECT_TRUE(context.config().sharedDirectories.empty());
    }
}

// Module classes for registry tests: a name given by the test, or none.
std::vector<std::string>& created()
{
    // The list lives for the whole process, so a test that reads it clears it first.
    static std::vector<std::string> list;
    return list;
}

template <int N>
class NamedModule : public modules::Module {
public:
    // N picks the class name: 1 gives FirstClass, 2 gives SecondClass, and any other value gives
    // UnnamedClass.
    static constexpr std::string_view kClassName = N == 1 ? "FirstClass" : N == 2 ? "SecondClass" : "UnnamedClass";
    explicit NamedModule(std::weak_ptr<modules::AppContext> context) : Module(std::move(context))
    {
        // Each construction is recorded, so a test can tell which entries were actually built.
        created().emplace_back(kClassName);
    }
    // N of 1 and 2 share the definition name "Shared", while N of 3 gives an empty name, so that
    // module is filed under its class name "UnnamedClass".
    modules::ModuleDefinition definition() const override { return {N == 3 ? "" : "Shared", {}, {}}; }
};

TEST(ModuleRegistry, RegistersUnderTheDefinitionsNameOrTheClassNameAndTheLaterOfOneNameStays)
{
    auto context = std::make_shared<modules::AppContext>(modules::SigningEntitlements{});
    auto registry = context->moduleRegistry();
    // Both NamedModule<1> and NamedModule<2> claim "Shared", and the later one, NamedModule<2>, is
    // the one that stays.
    registry->registerModules({modules::moduleEntry<NamedModule<1>>(), modules::moduleEntry<NamedModule<3>>(),
                               modules::moduleEntry<NamedModule<2>>()});

    EXPECT_THAT(registry->moduleNames(), ElementsAre("Shared", "UnnamedClass"));
    EXPECT_TRUE(std::dynamic_pointer_cast<NamedModule<2>>(registry->get("Shared")));
    // The module's weak context resolves to the very context that owns the registry.
    EXPECT_EQ(registry->get("Shared")->appContext(), context);
    EXPECT_EQ(registry->get("Missing"), nullptr);
    EXPECT_EQ(context->moduleRegistry(), registry) << "one registry per context";
}

TEST(ModuleRegistry, AModuleThatForbadeReplacingKeepsItsNameAndTheNewcomerIsDroppedWithALogLine)
{
    auto context = std::make_shared<modules::AppContext>(modules::SigningEntitlements{});
    auto registry = context->moduleRegistry();
    auto keeper = std::make_shared<NamedModule<1>>(context);
    // The final true is what keeps keeper under "Shared" when a later module of the same name
    // arrives.
    registry->registerModule(modules::moduleClassObject<NamedModule<1>>(), keeper, keeper->definition(), true);
    // The capture starts after keeper is registered, so it sees only what the second registration
    // logs.
    LogCapture log;
    registry->registerModules({modules::moduleEntry<NamedModule<2>>()});
    EXPECT_EQ(registry->get("Shared"), keeper);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines().front(), HasSubstr("SecondClass"));
}

// Releases the test's context from inside a module's creation, as a bridge torn down mid-way would.
std::shared_ptr<modules::AppContext>& heldContext()
{
    // This holds the only strong reference to the test's context, so a reset here ends the
    // context.
    static std::shared_ptr<modules::AppContext> context;
    return context;
}

class ReleasingModule : public modules::Module {
public:
    static constexpr std::string_view kClassName = "ReleasingModule";
    explicit ReleasingModule(std::weak_ptr<modules::AppContext> context) : Module(std::move(context))
    {
        // Resetting drops the last strong reference, so the context dies partway through
        // registerModules.
        heldContext().reset();
    }
    modules::ModuleDefinition definition() const override { return {"Releasing", {}, {}}; }
};

TEST(ModuleRegistry, EntriesMetAfterTheContextIsGoneAreSkippedWithAnErrorNamingTheirClass)
{
    // The context is held only by heldContext(), so ReleasingModule's constructor can end it.
    heldContext() = std::make_shared<modules::AppContext>(modules::SigningEntitlements{});
    std::weak_ptr<modules::AppContext> watch = heldContext();
    auto registry = heldContext()->moduleRegistry();
    created().clear();
    LogCapture log;

    // UnnamedClass is built first. ReleasingModule is built next and still registered, though its
    // constructor kills the context. FirstClass and SecondClass come after the context is gone, so
    // neither is constructed and each leaves one log line.
    registry->registerModules({modules::moduleEntry<NamedModule<3>>(), modules::moduleEntry<ReleasingModule>(),
                               modules::moduleEntry<NamedModule<1>>(), modules::moduleEntry<NamedModule<2>>()});

    EXPECT_TRUE(watch.expired());
    // ReleasingModule does not write to created(), so only UnnamedClass shows here.
    EXPECT_THAT(created(), ElementsAre("UnnamedClass"));
    EXPECT_THAT(registry->moduleNames(), ElementsAre("Releasing", "UnnamedClass"));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], HasSubstr("FirstClass"));
    EXPECT_THAT(lines[1], HasSubstr("SecondClass"));
}

} // namespace
