/*
 * Builds the map from component name to view class for the header's one-time accessor. Every class
 * in a fixed 58-row table is looked up by name first, and the lookups are counted. Missing rows
 * are then logged and squeezed out in place. The map is handed the surviving prefix of two
 * parallel arrays.
 */
#include "app/generated/RCTThirdPartyComponentsProvider.h"

#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/Log.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace app {
namespace {

// A row of two views into string literals, so the table needs no allocation.
struct ComponentRow {
    std::string_view componentName;
    std::string_view className;
};

// Component names and class names match in some rows and differ in others. The map receives the
// found rows in this order.
constexpr ComponentRow kComponents[] = {
    {"DateAndTimePicker", "DateAndTimePickerComponentView"},
    {"AccountSignInButton", "AccountSignInButtonComponentView"},
    {"ListValuePicker", "ListValuePickerComponentView"},
    {"AnimationPlayerView", "AnimationPlayerViewComponentView"},
    {"TouchHandlingButton", "TouchHandlingButtonComponentView"},
    {"AdvertBannerView", "AdvertBannerView"},
    {"AdvertNativeView", "AdvertNativeView"},
    {"AdvertNativeMediaView", "AdvertNativeMediaView"},
    {"SwipePager", "PagerSwipeComponentView"},
    {"SafeInsetsProvider", "SafeInsetsProviderComponentView"},
    {"SafeInsetsView", "SafeInsetsViewComponentView"},
    {"VectorCircle", "VectorCircle"},
    {"VectorClipPath", "VectorClipPath"},
    {"VectorDefinitions", "VectorDefinitions"},
    {"VectorEllipse", "VectorEllipse"},
    {"VectorFilterBlend", "VectorFilterBlend"},
    {"VectorFilterColourMatrix", "VectorFilterColourMatrix"},
    {"VectorFilterComposite", "VectorFilterComposite"},
    {"VectorFilterFlood", "VectorFilterFlood"},
    {"VectorFilterGaussianBlur", "VectorFilterGaussianBlur"},
    {"VectorFilterMerge", "VectorFilterMerge"},
    {"VectorFilterOffset", "VectorFilterOffset"},
    {"VectorFilter", "VectorFilter"},
    {"VectorForeignObject", "VectorForeignObject"},
    {"VectorGroup", "VectorGroup"},
    {"VectorImage", "VectorImage"},
    {"VectorLine", "VectorLine"},
    {"VectorLinearGradient", "VectorLinearGradient"},
    {"VectorMarker", "VectorMarker"},
    {"VectorMask", "VectorMask"},
    {"VectorPath", "VectorPath"},
    {"VectorPattern", "VectorPattern"},
    {"VectorRadialGradient", "VectorRadialGradient"},
    {"VectorRectangle", "VectorRectangle"},
    {"VectorDrawing", "VectorDrawing"},
    {"VectorSymbol", "VectorSymbol"},
    {"VectorTextSpan", "VectorTextSpan"},
    {"VectorText", "VectorText"},
    {"VectorTextOnPath", "VectorTextOnPath"},
    {"VectorInstance", "VectorInstance"},
    {"EmbeddedWebView", "EmbeddedWebView"},
    {"NativeWindowOverlay", "NativeWindowOverlay"},
    {"NativeModalScreen", "NativeModalScreen"},
    {"NativeScreenContainer", "NativeScreenContainerView"},
    {"NativeScreenContent", "NativeScreenContent"},
    {"NativeScreenFooter", "NativeScreenFooter"},
    {"NativeScreen", "NativeScreenView"},
    {"NativeScreenNavContainer", "NativeScreenNavContainerView"},
    {"NativeStackHeaderSetup", "NativeStackHeaderSetup"},
    {"NativeStackHeaderItem", "NativeStackHeaderItem"},
    {"NativeScreenStack", "NativeScreenStackView"},
    {"NativeSearchBar", "NativeSearchBar"},
    {"NativeStackScreen", "NativeStackScreenComponentView"},
    {"NativeScreenStackHost", "NativeScreenStackHostComponentView"},
    {"NativeTabScreen", "NativeTabScreenComponentView"},
    {"NativeBottomTabs", "NativeBottomTabsHostComponentView"},
    {"NativeSplitHost", "NativeSplitHostComponentView"},
    {"NativeSplitScreen", "NativeSplitScreenComponentView"},
};
constexpr std::size_t kComponentCount = std::size(kComponents);
// Pins the row count: adding or removing a row fails to compile until this number is updated.
static_assert(kComponentCount == 58);

// Atomic so that the testing accessor may read it from another thread while a build adds to it.
std::atomic<std::size_t> classLookups{0};

} // namespace

const react::RCTComponentViewClassMap* RCTThirdPartyComponentsProvider::buildThirdPartyFabricComponents()
{
    // Fixed-size arrays on the stack, value-initialized to empty views and null pointers.
    std::array<std::string_view, kComponentCount> names{};
    std::array<const foundation::Class*, kComponentCount> classes{};
    for (std::size_t i = 0; i < kComponentCount; ++i) {
        names[i] = kComponents[i].componentName;
        classes[i] = foundation::NSClassFromString(kComponents[i].className);
    }
    // Added once per build for every row, found or not: one build leaves the count at 58.
    classLookups.fetch_add(kComponentCount, std::memory_order_relaxed);

    // The map holds only classes: a row whose class is not in the program is left out, and its
    // component falls back to the renderer's other views.
    std::size_t kept = 0;
    // Compaction in place. Since kept never exceeds i, each write goes to a slot already read. For
    // example, if only row 1 is missing, row 2 moves to slot 1 and kept ends at 57.
    for (std::size_t i = 0; i < kComponentCount; ++i) {
        if (classes[i] == nullptr) {
            // Logged through the plain log call, naming both the class and its component.
            foundation::NSLog("Component view class " + std::string(kComponents[i].className) + " of component " +
                              std::string(kComponents[i].componentName) + " cannot be found in the runtime");
            continue;
        }
        names[kept] = names[i];
        classes[kept] = classes[i];
        ++kept;
    }
    // Classes come first, then names; both spans have length kept, and index k of one pairs with
    // index k of the other. Allocated with new and never deleted, because the header's static
    // pointer holds it.
    return new react::RCTComponentViewClassMap(std::span(classes.data(), kept), std::span(names.data(), kept));
}

std::size_t RCTThirdPartyComponentsProvider::classLookupsForTesting()
{
    // A relaxed load is enough because only the count is read, with no other data ordered against
    // it.
    return classLookups.load(std::memory_order_relaxed);
}

} // namespace app
