// The native screens package's component views, and four classes of the package that are empty
// placeholders: plain objects that draw nothing and answer no class-level operation.

#include "platform/foundation/ClassRegistry.h"
#include "platform/react/fabric/RCTComponentViewClass.h"

namespace {

RCT_COMPONENT_VIEW_CLASS("RNSFullWindowOverlay", "RNSFullWindowOverlay");
RCT_COMPONENT_VIEW_CLASS("RNSModalScreen", "RNSModalScreen");
RCT_COMPONENT_VIEW_CLASS("RNSScreenContainerView", "RNSScreenContainer");
RCT_COMPONENT_VIEW_CLASS("RNSScreenContentWrapper", "RNSScreenContentWrapper");
RCT_COMPONENT_VIEW_CLASS("RNSScreenFooter", "RNSScreenFooter");
RCT_COMPONENT_VIEW_CLASS("RNSScreenView", "RNSScreen");
RCT_COMPONENT_VIEW_CLASS("RNSScreenNavigationContainerView", "RNSScreenNavigationContainer");
RCT_COMPONENT_VIEW_CLASS("RNSScreenStackHeaderConfig", "RNSScreenStackHeaderConfig");
RCT_COMPONENT_VIEW_CLASS("RNSScreenStackHeaderSubview", "RNSScreenStackHeaderSubview");
RCT_COMPONENT_VIEW_CLASS("RNSScreenStackView", "RNSScreenStack");
RCT_COMPONENT_VIEW_CLASS("RNSSearchBar", "RNSSearchBar");
RCT_COMPONENT_VIEW_CLASS("RNSBottomTabsScreenComponentView", "RNSBottomTabsScreen");
RCT_COMPONENT_VIEW_CLASS("RNSBottomTabsHostComponentView", "RNSBottomTabs");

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
FOUNDATION_REGISTER_CLASS("RNSStackScreenComponentView", placeholderClasses()[0]);
FOUNDATION_REGISTER_CLASS("RNSScreenStackHostComponentView", placeholderClasses()[1]);
FOUNDATION_REGISTER_CLASS("RNSSplitViewHostComponentView", placeholderClasses()[2]);
FOUNDATION_REGISTER_CLASS("RNSSplitViewScreenComponentView", placeholderClasses()[3]);

} // namespace
