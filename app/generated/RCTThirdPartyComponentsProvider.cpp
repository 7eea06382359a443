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

struct ComponentRow {
    std::string_view componentName;
    std::string_view className;
};

constexpr ComponentRow kComponents[] = {
    {"RNDateTimePicker", "RNDateTimePickerComponentView"},
    {"RNSignInButton", "RNSignInButtonComponentView"},
    {"RNListPicker", "RNListPickerComponentView"},
    {"AnimationPlayerView", "AnimationPlayerViewComponentView"},
    {"RNGestureHandlerButton", "RNGestureHandlerButtonComponentView"},
    {"RNAdBannerView", "RNAdBannerView"},
    {"RNAdNativeView", "RNAdNativeView"},
    {"RNAdNativeMediaView", "RNAdNativeMediaView"},
    {"RNPagerView", "RNViewPagerComponentView"},
    {"RNSafeAreaProvider", "RNSafeAreaProviderComponentView"},
    {"RNSafeAreaView", "RNSafeAreaViewComponentView"},
    {"RNSVGCircle", "RNSVGCircle"},
    {"RNSVGClipPath", "RNSVGClipPath"},
    {"RNSVGDefs", "RNSVGDefs"},
    {"RNSVGEllipse", "RNSVGEllipse"},
    {"RNSVGFeBlend", "RNSVGFeBlend"},
    {"RNSVGFeColorMatrix", "RNSVGFeColorMatrix"},
    {"RNSVGFeComposite", "RNSVGFeComposite"},
    {"RNSVGFeFlood", "RNSVGFeFlood"},
    {"RNSVGFeGaussianBlur", "RNSVGFeGaussianBlur"},
    {"RNSVGFeMerge", "RNSVGFeMerge"},
    {"RNSVGFeOffset", "RNSVGFeOffset"},
    {"RNSVGFilter", "RNSVGFilter"},
    {"RNSVGForeignObject", "RNSVGForeignObject"},
    {"RNSVGGroup", "RNSVGGroup"},
    {"RNSVGImage", "RNSVGImage"},
    {"RNSVGLine", "RNSVGLine"},
    {"RNSVGLinearGradient", "RNSVGLinearGradient"},
    {"RNSVGMarker", "RNSVGMarker"},
    {"RNSVGMask", "RNSVGMask"},
    {"RNSVGPath", "RNSVGPath"},
    {"RNSVGPattern", "RNSVGPattern"},
    {"RNSVGRadialGradient", "RNSVGRadialGradient"},
    {"RNSVGRect", "RNSVGRect"},
    {"RNSVGSvgView", "RNSVGSvgView"},
    {"RNSVGSymbol", "RNSVGSymbol"},
    {"RNSVGTSpan", "RNSVGTSpan"},
    {"RNSVGText", "RNSVGText"},
    {"RNSVGTextPath", "RNSVGTextPath"},
    {"RNSVGUse", "RNSVGUse"},
    {"RNCWebView", "RNCWebView"},
    {"RNSFullWindowOverlay", "RNSFullWindowOverlay"},
    {"RNSModalScreen", "RNSModalScreen"},
    {"RNSScreenContainer", "RNSScreenContainerView"},
    {"RNSScreenContentWrapper", "RNSScreenContentWrapper"},
    {"RNSScreenFooter", "RNSScreenFooter"},
    {"RNSScreen", "RNSScreenView"},
    {"RNSScreenNavigationContainer", "RNSScreenNavigationContainerView"},
    {"RNSScreenStackHeaderConfig", "RNSScreenStackHeaderConfig"},
    {"RNSScreenStackHeaderSubview", "RNSScreenStackHeaderSubview"},
    {"RNSScreenStack", "RNSScreenStackView"},
    {"RNSSearchBar", "RNSSearchBar"},
    {"RNSStackScreen", "RNSStackScreenComponentView"},
    {"RNSScreenStackHost", "RNSScreenStackHostComponentView"},
    {"RNSBottomTabsScreen", "RNSBottomTabsScreenComponentView"},
    {"RNSBottomTabs", "RNSBottomTabsHostComponentView"},
    {"RNSSplitViewHost", "RNSSplitViewHostComponentView"},
    {"RNSSplitViewScreen", "RNSSplitViewScreenComponentView"},
};
constexpr std::size_t kComponentCount = std::size(kComponents);
static_assert(kComponentCount == 58);

std::atomic<std::size_t> classLookups{0};

} // namespace

const react::RCTComponentViewClassMap* RCTThirdPartyComponentsProvider::buildThirdPartyFabricComponents()
{
    std::array<std::string_view, kComponentCount> names{};
    std::array<const foundation::Class*, kComponentCount> classes{};
    for (std::size_t i = 0; i < kComponentCount; ++i) {
        names[i] = kComponents[i].componentName;
        classes[i] = foundation::NSClassFromString(kComponents[i].className);
    }
    classLookups.fetch_add(kComponentCount, std::memory_order_relaxed);

    // The map holds only classes: a row whose class is not in the program is left out, and its
    // component falls back to the renderer's other views.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < kComponentCount; ++i) {
        if (classes[i] == nullptr) {
            foundation::NSLog("Component view class " + std::string(kComponents[i].className) + " of component " +
                              std::string(kComponents[i].componentName) + " cannot be found in the runtime");
            continue;
        }
        names[kept] = names[i];
        classes[kept] = classes[i];
        ++kept;
    }
    return new react::RCTComponentViewClassMap(std::span(classes.data(), kept), std::span(names.data(), kept));
}

std::size_t RCTThirdPartyComponentsProvider::classLookupsForTesting()
{
    return classLookups.load(std::memory_order_relaxed);
}

} // namespace app
