// The native screens package's component views, and four classes of the package that are empty
// placeholders: plain objects that draw nothing and answer no class-level operation.

#include "platform/foundation/ClassRegistry.h"
#include "platform/react/fabric/RCTComponentViewClass.h"

namespace {

constexpr react::RCTComponentViewClassRow kViews[] = {
    {"RNSFullWindowOverlay", "RNSFullWindowOverlay"},
    {"RNSModalScreen", "RNSModalScreen"},
    {"RNSScreenContainerView", "RNSScreenContainer"},
    {"RNSScreenContentWrapper", "RNSScreenContentWrapper"},
    {"RNSScreenFooter", "RNSScreenFooter"},
    {"RNSScreenView", "RNSScreen"},
    {"RNSScreenNavigationContainerView", "RNSScreenNavigationContainer"},
    {"RNSScreenStackHeaderConfig", "RNSScreenStackHeaderConfig"},
    {"RNSScreenStackHeaderSubview", "RNSScreenStackHeaderSubview"},
    {"RNSScreenStackView", "RNSScreenStack"},
    {"RNSSearchBar", "RNSSearchBar"},
    {"RNSBottomTabsScreenComponentView", "RNSBottomTabsScreen"},
    {"RNSBottomTabsHostComponentView", "RNSBottomTabs"},
};
RCT_REGISTER_COMPONENT_VIEW_CLASSES(kViews);

const foundation::Class* placeholderClasses()
{
    static const foundation::Class classes[] = {
        {"RNSStackScreenComponentView", nullptr, &foundation::makeInstance<foundation::Object>},
        {"RNSScreenStackHostComponentView", nullptr, &foundation::makeInstance<foundation::Object>},
        {"RNSSplitViewHostComponentView", nullptr, &foundation::makeInstance<foundation::Object>},
        {"RNSSplitViewScreenComponentView", nullptr, &foundation::makeInstance<foundation::Object>},
    };
    return classes;
}
FOUNDATION_REGISTER_CLASS(placeholderClasses()[0]);
FOUNDATION_REGISTER_CLASS(placeholderClasses()[1]);
FOUNDATION_REGISTER_CLASS(placeholderClasses()[2]);
FOUNDATION_REGISTER_CLASS(placeholderClasses()[3]);

} // namespace
