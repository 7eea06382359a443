/*
 * Tests how RCTComponentViewFactory turns component names into view classes. CountingProvider
 * serves a fixed four-row RCTComponentViewClassMap and counts how often the factory asks for it.
 * The fixture passes that provider as a shared_ptr, and the factory holds it only weakly. The
 * tests cover name normalisation and confirm that built-in components never reach the provider.
 * They check that each third-party name costs one provider call and is then cached under both
 * spellings, with a fallback to the interop or unimplemented view. The remaining tests cover
 * expiry of the provider and agreement between threads.
 */
#include "platform/react/fabric/RCTComponentViewFactory.h"

#include "platform/react/fabric/RCTComponentViewClass.h"
#include "platform/react/fabric/RCTLegacyViewManagerInteropComponentView.h"
#include "platform/react/fabric/RCTUnimplementedViewComponentView.h"
#include "platform/react/fabric/RCTViewComponentView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using react::RCTComponentViewFactory;

// The base class that the test view classes derive from, so the table's classes are subclasses of
// RCTViewComponentView.
const foundation::Class& viewBase()
{
    return react::RCTViewComponentView::classObject();
}

// A small third-party table: a view drawing one component, one drawing two, a plain class with no
// class-level operations, and a view whose component is not the name it is listed under.
const react::RCTComponentViewClass kChartView{"ChartViewComponentView", &viewBase(), nullptr, {"ChartView"}};
// MapView's class also lists MapMarker as a second component. The last check of
// ResolvesEachNameOnceThroughTheProvider expects MapMarker to be registered together with MapView.
const react::RCTComponentViewClass kMapView{"MapViewComponentView", &viewBase(), nullptr, {"MapView"}, {{"MapMarker"}}};
// A plain foundation::Class, not an RCTComponentViewClass, so it carries no component name;
// registering it adds nothing.
const foundation::Class kPlainPlaceholder{"PlaceholderComponentView", nullptr};
// Listed under "Mislabelled" but describes "SomethingElse". Registering it answers for
// SomethingElse only, so "Mislabelled" falls back to the placeholder.
const react::RCTComponentViewClass kMislabelled{"MislabelledComponentView", &viewBase(), nullptr, {"SomethingElse"}};

class CountingProvider : public react::RCTComponentViewFactoryComponentProvider {
public:
    CountingProvider()
    {
        // Parallel arrays: names[i] is the key for classes[i].
        const foundation::Class* const classes[] = {&kChartView, &kMapView, &kPlainPlaceholder, &kMislabelled};
        const std::string_view names[] = {"ChartView", "MapView", "Placeholder", "Mislabelled"};
        map_ = react::RCTComponentViewClassMap(classes, names);
    }

    const react::RCTComponentViewClassMap& thirdPartyFabricComponents() const override
    {
        // calls_ is mutable so the const override can count. It is atomic so the threads in
        // ThreadsResolvingTheSameNamesAgree can increment it without a data race.
        ++calls_;
        return map_;
    }

    int calls() const { return calls_.load(); }

private:
    react::RCTComponentViewClassMap map_;
    mutable std::atomic<int> calls_{0};
};

class ComponentViewFactoryTest : public testing::Test {
protected:
    // The provider is installed before any test body runs. provider_ holds the only strong
    // reference, which a test can reset to expire the factory's weak one.
    ComponentViewFactoryTest() { factory_.setThirdPartyFabricComponentsProvider(provider_); }

    std::shared_ptr<CountingProvider> provider_ = std::make_shared<CountingProvider>();
    RCTComponentViewFactory factory_;
};

TEST(RCTComponentViewFactory, NormalisesNames)
{
    struct Case {
        std::string_view name;
        std::string_view expected;
    };
    // Cases: a leading "RCT" is stripped once, so "RCTRCTView" becomes "RCTView" and "RCT" becomes
    // an empty name. "Text" becomes "Paragraph" with or without the prefix. The prefix match is
    // case-sensitive, so "rctView" is unchanged, and "Text" inside a longer name, as in
    // "VectorText", is left alone.
    const Case cases[] = {
        {"RCTView", "View"}, {"View", "View"},           {"Text", "Paragraph"}, {"RCTText", "Paragraph"},
        {"RCT", ""},         {"RCTRCTView", "RCTView"},  {"VectorText", "VectorText"}, {"rctView", "rctView"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(RCTComponentViewFactory::normalizedComponentName(c.name), c.expected);
    }
}

TEST_F(ComponentViewFactoryTest, OwnComponentsNeverReachTheProvider)
{
    // Built-in names, some in their prefixed spelling; the provider-call check at the end proves
    // none of them reached the provider.
    const std::string_view names[] = {"ActivityIndicatorView", "DebuggingOverlay", "InputAccessoryView", "Paragraph",
                                      "PullToRefreshView", "SafeAreaView", "ScrollView", "Switch", "TextInput",
                                      "UnimplementedNativeView", "View", "Image", "ModalHostView", "RCTView",
                                      "Text", "RCTText"};
    for (std::string_view name : names) {
        SCOPED_TRACE(std::string(name));
        EXPECT_TRUE(factory_.nativeComponentRegistryHasComponent(name));
    }
    EXPECT_EQ(&factory_.componentViewClassForName("View"), &react::RCTViewComponentView::classObject());
    // "Text" normalises to Paragraph, which is drawn by RCTParagraphComponentView.
    EXPECT_EQ(factory_.componentViewClassForName("Text").name(), "RCTParagraphComponentView");
    EXPECT_EQ(provider_->calls(), 0);
}

TEST_F(ComponentViewFactoryTest, ResolvesEachNameOnceThroughTheProvider)
{
    // Gives the interop fallback case below a legacy view manager to find.
    react::RCTLegacyViewManagerInteropComponentView::supportLegacyViewManagerWithName("FactoryTestLegacyView");

    struct Case {
        std::string_view name;
        bool registered;
        const foundation::Class* viewClass;
    };
    const Case cases[] = {
        {"ChartView", true, &kChartView},
        {"RCTMapView", true, &kMapView},
        // A name the map lacks: the interop view where a legacy view manager exists, else the placeholder.
        {"FactoryTestLegacyView", true, &react::RCTLegacyViewManagerInteropComponentView::classObject()},
        {"NoSuchView", false, &react::RCTUnimplementedViewComponentView::classObject()},
        // Classes that do not draw the name they are listed under fall back the same way.
        {"Placeholder", false, &react::RCTUnimplementedViewComponentView::classObject()},
        {"Mislabelled", false, &react::RCTUnimplementedViewComponentView::classObject()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        // Counting per case shows exactly one provider call at registration and none for the
        // lookups that follow.
        const int callsBefore = provider_->calls();
        EXPECT_EQ(factory_.registerComponentIfPossible(c.name), c.registered);
        EXPECT_EQ(provider_->calls(), callsBefore + 1);
        // Resolved once: later questions, in either spelling, do not ask the provider again.
        EXPECT_EQ(factory_.nativeComponentRegistryHasComponent(c.name), c.registered);
        EXPECT_EQ(&factory_.componentViewClassForName(c.name), c.viewClass);
        // For example, "RCTMapView" gives bare "MapView" and then "RCTMapView" again; both
        // spellings must be served from the cache.
        const std::string bare(RCTComponentViewFactory::normalizedComponentName(c.name));
        EXPECT_EQ(factory_.nativeComponentRegistryHasComponent(bare), c.registered);
        EXPECT_EQ(factory_.nativeComponentRegistryHasComponent("RCT" + bare), c.registered);
        EXPECT_EQ(provider_->calls(), callsBefore + 1);
    }

    // Registering MapView's class also registered its supplemental component, and the mislabelled
    // class its own component, without asking the provider.
    const int callsBefore = provider_->calls();
    // MapMarker comes from kMapView's extra component list and was registered when MapView
    // resolved.
    EXPECT_TRUE(factory_.nativeComponentRegistryHasComponent("MapMarker"));
    EXPECT_EQ(&factory_.componentViewClassForName("MapMarker"), &kMapView);
    EXPECT_TRUE(factory_.nativeComponentRegistryHasComponent("SomethingElse"));
    EXPECT_EQ(provider_->calls(), callsBefore);
}

TEST_F(ComponentViewFactoryTest, WithoutALiveProviderEveryNameFallsBack)
{
    // A factory never given a provider still knows its built-ins but cannot know ChartView.
    RCTComponentViewFactory withoutProvider;
    EXPECT_FALSE(withoutProvider.nativeComponentRegistryHasComponent("ChartView"));
    EXPECT_TRUE(withoutProvider.nativeComponentRegistryHasComponent("View"));

    // Held weakly: once its owner lets go, the provider is not asked and nothing dangles.
    provider_.reset();
    // Resetting the fixture's only strong reference expires the factory's weak pointer; ChartView
    // has not been resolved yet in this factory.
    EXPECT_TRUE(factory_.thirdPartyFabricComponentsProvider().expired());
    EXPECT_FALSE(factory_.nativeComponentRegistryHasComponent("ChartView"));
    EXPECT_EQ(&factory_.componentViewClassForName("ChartView"), &react::RCTUnimplementedViewComponentView::classObject());

    // A name resolved to the placeholder stays so, even once a provider appears.
    auto provider = std::make_shared<CountingProvider>();
    // The earlier negative result is cached: ChartView stays unknown and the new provider gets no
    // call.
    factory_.setThirdPartyFabricComponentsProvider(provider);
    EXPECT_FALSE(factory_.nativeComponentRegistryHasComponent("ChartView"));
    EXPECT_EQ(provider->calls(), 0);
}

TEST_F(ComponentViewFactoryTest, RegisteringAPlainClassRegistersNothing)
{
    factory_.registerComponentViewClass(kPlainPlaceholder);
    // Not even the class's own name is registered.
    EXPECT_FALSE(factory_.nativeComponentRegistryHasComponent("PlaceholderComponentView"));
    factory_.registerComponentViewClass(kChartView);
    // Registering kChartView directly makes ChartView known without any provider call.
    const int callsBefore = provider_->calls();
    EXPECT_TRUE(factory_.nativeComponentRegistryHasComponent("ChartView"));
    EXPECT_EQ(provider_->calls(), callsBefore);
}

TEST_F(ComponentViewFactoryTest, ThreadsResolvingTheSameNamesAgree)
{
    constexpr int kThreads = 4;
    const std::string_view names[] = {"ChartView", "MapView", "NoSuchView", "Placeholder", "View"};
    std::vector<std::vector<const foundation::Class*>> seen(kThreads);
    {
        // jthreads join at the end of the block, so every seen vector is complete before the
        // comparisons.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // Each thread writes only its own seen[t], so the vectors need no lock.
            threads.emplace_back([&, t] {
                for (std::string_view name : names)
                    seen[static_cast<std::size_t>(t)].push_back(&factory_.componentViewClassForName(name));
            });
        }
    }
    // Every thread must get the same classes. The four provider calls are one each for ChartView,
    // MapView, NoSuchView and Placeholder, while View is built in; four threads did not multiply
    // them.
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[static_cast<std::size_t>(t)], seen[0]);
    // One question to the provider per name outside React Native's own.
    EXPECT_EQ(provider_->calls(), 4);
}

} // namespace
