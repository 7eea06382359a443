/*
 * Tests the app's generated RCTThirdPartyComponentsProvider. Its static thirdPartyFabricComponents
 * builds one RCTComponentViewClassMap per process and returns it by reference. The first test
 * races two threads into that first build and uses classLookupsForTesting to show each row's class
 * was looked up only once. Later tests check the rows against the class registry and the naming
 * rules, and check exact-key lookup. They also check that a factory fed through a forwarding
 * provider draws each component with its listed class, while an empty map sends every name to the
 * fallback. Test order matters because the first test must be the map's first use.
 */
#include "app/generated/RCTThirdPartyComponentsProvider.h"

#include "platform/foundation/ClassRegistry.h"
#include "platform/react/fabric/RCTComponentViewClass.h"
#include "platform/react/fabric/RCTComponentViewFactory.h"
#include "platform/react/fabric/RCTUnimplementedViewComponentView.h"
#include "platform/react/fabric/RCTViewComponentView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <latch>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace {

using app::RCTThirdPartyComponentsProvider;

// Matches the naming tally checked in MapsEveryComponentToTheClassThatDrawsIt: 40 + 12 + 4 + 1 + 1
// = 58.
constexpr std::size_t kComponentCount = 58;

// Kept first: when the whole file runs in one process, this is the map's first use.
TEST(RCTThirdPartyComponentsProvider, ThreadsAskingAtOnceShareOneBuild)
{
    // The latch releases both threads together, so their first calls to thirdPartyFabricComponents
    // overlap.
    std::latch start(2);
    const react::RCTComponentViewClassMap* seen[2] = {};
    {
        std::jthread first([&] {
            start.arrive_and_wait();
            seen[0] = &RCTThirdPartyComponentsProvider::thirdPartyFabricComponents();
        });
        std::jthread second([&] {
            start.arrive_and_wait();
            seen[1] = &RCTThirdPartyComponentsProvider::thirdPartyFabricComponents();
        });
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(&RCTThirdPartyComponentsProvider::thirdPartyFabricComponents(), seen[0]);
    // 58 lookups, one per row, means the two callers shared one build instead of doing 116
    // lookups.
    EXPECT_EQ(RCTThirdPartyComponentsProvider::classLookupsForTesting(), kComponentCount);
}

// The four rows whose class is a plain foundation::Class rather than an RCTComponentViewClass.
bool isPlaceholderRow(std::string_view component)
{
    return component == "NativeStackScreen" || component == "NativeScreenStackHost" || component == "NativeSplitHost" ||
           component == "NativeSplitScreen";
}

// How a package named the view class of a component.
std::string namingForm(std::string_view component, std::string_view className)
{
    // A std::string copy, so each suffix comparison below builds a std::string.
    const std::string name(component);
    if (className == name)
        return "same name";
    if (className == name + "ComponentView")
        return "name + ComponentView";
    if (className == name + "View")
        return "name + View";
    if (className == name + "HostComponentView")
        return "name + HostComponentView";
    // The one row named neither way. Any other form counts as "unknown", which is absent from the
    // expected tally, so a new naming form fails the test.
    if (component == "SwipePager" && className == "PagerSwipeComponentView")
        return "pager";
    return "unknown";
}

TEST(RCTThirdPartyComponentsProvider, MapsEveryComponentToTheClassThatDrawsIt)
{
    const auto& map = RCTThirdPartyComponentsProvider::thirdPartyFabricComponents();
    ASSERT_EQ(map.size(), kComponentCount);

    std::map<std::string, int> forms;
    std::size_t placeholders = 0;
    for (const auto& [component, cls] : map) {
        SCOPED_TRACE(std::string(component));
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(map.find(component), cls);
        // The row's class must be the very object that the runtime registry returns for its name.
        EXPECT_EQ(foundation::NSClassFromString(cls->name()), cls);

        // Keys are 8 to 28 characters, alphanumeric and without an "RCT" prefix. The factory
        // strips that prefix before asking the provider, so a prefixed key could never be reached.
        EXPECT_GE(component.size(), 8U);
        EXPECT_LE(component.size(), 28U);
        EXPECT_FALSE(component.starts_with("RCT"));
        for (char c : component)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
        ++forms[namingForm(component, cls->name())];

        // dynamic_cast separates the drawing view classes from the placeholder rows.
        const auto* viewClass = dynamic_cast<const react::RCTComponentViewClass*>(cls);
        if (isPlaceholderRow(component)) {
            EXPECT_EQ(viewClass, nullptr);
            ++placeholders;
            continue;
        }
        ASSERT_NE(viewClass, nullptr);
        // The renderer registers a listed class under the names its descriptor provider gives.
        EXPECT_EQ(viewClass->componentDescriptorProvider().name, component);
        EXPECT_TRUE(cls->isSubclassOfClass(react::RCTViewComponentView::classObject()));
    }
    // Placeholder rows are also counted in the naming tally below.
    EXPECT_EQ(placeholders, 4U);
    const std::map<std::string, int> expectedForms = {{"same name", 40},
                                                      {"name + ComponentView", 12},
                                                      {"name + View", 4},
                                                      {"name + HostComponentView", 1},
                                                      {"pager", 1}};
    EXPECT_EQ(forms, expectedForms);
}

TEST(RCTThirdPartyComponentsProvider, FindsNothingButItsExactKeys)
{
    const auto& map = RCTThirdPartyComponentsProvider::thirdPartyFabricComponents();
    const std::string_view absent[] = {"View", "Paragraph", "vectorcircle", "VECTORCIRCLE", "VectorcIrcle",
                                       "RCTVectorCircle", "VectorCircle ", "VectorCircl", "", "NativeStackHeader"};
    for (std::string_view name : absent) {
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(map.find(name), nullptr);
    }
    ASSERT_NE(map.find("VectorCircle"), nullptr);
}

// Forwards the renderer's questions to the app's registry, as the runtime's factory does.
class AppComponentsProvider : public react::RCTComponentViewFactoryComponentProvider {
public:
    const react::RCTComponentViewClassMap& thirdPartyFabricComponents() const override
    {
        ++calls_;
        // Counts each call and then returns the app's single built map.
        return RCTThirdPartyComponentsProvider::thirdPartyFabricComponents();
    }
    int calls() const { return calls_.load(); }

private:
    mutable std::atomic<int> calls_{0};
};

TEST(RCTThirdPartyComponentsProvider, RendererDrawsTheAppsComponents)
{
    auto provider = std::make_shared<AppComponentsProvider>();
    react::RCTComponentViewFactory factory;
    factory.setThirdPartyFabricComponentsProvider(provider);

    const auto& map = RCTThirdPartyComponentsProvider::thirdPartyFabricComponents();
    for (const auto& [component, cls] : map) {
        SCOPED_TRACE(std::string(component));
        // The four placeholder classes answer nothing: their names get the placeholder view.
        const bool drawn = !isPlaceholderRow(component);
        // Placeholder rows answer false and resolve to the unimplemented view; every other row
        // resolves to its own class.
        EXPECT_EQ(factory.nativeComponentRegistryHasComponent(component), drawn);
        EXPECT_EQ(&factory.componentViewClassForName(component),
                  drawn ? cls : &react::RCTUnimplementedViewComponentView::classObject());
    }
    // One provider call per component. The prefixed "RCTVectorCircle" then resolves from the
    // cache, as the unchanged count on the next check shows.
    EXPECT_EQ(provider->calls(), static_cast<int>(kComponentCount));
    EXPECT_EQ(&factory.componentViewClassForName("RCTVectorCircle"), map.find("VectorCircle"));
    EXPECT_EQ(provider->calls(), static_cast<int>(kComponentCount));
}

// An empty map, as the runtime hands over without a dependency provider.
class EmptyComponentsProvider : public react::RCTComponentViewFactoryComponentProvider {
public:
    const react::RCTComponentViewClassMap& thirdPartyFabricComponents() const override
    {
        // The shared empty map, returned by reference.
        return react::RCTComponentViewClassMap::emptyMap();
    }
};

TEST(RCTThirdPartyComponentsProvider, EmptyMapSendsEveryComponentToTheFallback)
{
    // An unchanged lookup count shows that nothing here touched the app's map.
    const std::size_t lookupsBefore = RCTThirdPartyComponentsProvider::classLookupsForTesting();
    auto provider = std::make_shared<EmptyComponentsProvider>();
    react::RCTComponentViewFactory factory;
    factory.setThirdPartyFabricComponentsProvider(provider);

    for (std::string_view name : {"VectorCircle", "EmbeddedWebView", "NativeScreen"}) {
        SCOPED_TRACE(std::string(name));
        EXPECT_FALSE(factory.nativeComponentRegistryHasComponent(name));
    }
    // Built-in components still resolve with an empty map.
    EXPECT_TRUE(factory.nativeComponentRegistryHasComponent("View"));
    EXPECT_EQ(RCTThirdPartyComponentsProvider::classLookupsForTesting(), lookupsBefore);
}

} // namespace
