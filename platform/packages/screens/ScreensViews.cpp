// The native screens package's component views, and four classes of the package that are empty
// placeholders: plain objects that draw nothing and answer no class-level operation.

#include "platform/foundation/ClassRegistry.h"
#include "platform/react/fabric/RCTComponentViewClass.h"

namespace {

// Each line pairs two names that are not always equal, e.g. NativeScreenView with NativeScreen, so
// neither can be derived from the other; inside the anonymous namespace, whatever the macro
// defines has internal linkage.
RCT_COMPONENT_VIEW_CLASS("NativeWindowOverlay", "NativeWindowOverlay");
RCT_COMPONENT_VIEW_CLASS("NativeModalScreen", "NativeModalScreen");
RCT_COMPONENT_VIEW_CLASS("NativeScreenContainerView", "NativeScreenContainer");
RCT_COMPONENT_VIEW_CLASS("NativeScreenContent", "NativeScreenContent");
RCT_COMPONENT_VIEW_CLASS("NativeScreenFooter", "NativeScreenFooter");
RCT_COMPONENT_VIEW_CLASS("NativeScreenView", "NativeScreen");
RCT_COMPONENT_VIEW_CLASS("NativeScreenNavContainerView", "NativeScreenNavContainer");
RCT_COMPONENT_VIEW_CLASS("NativeStackHeaderSetup", "NativeStackHeaderSetup");
RCT_COMPONENT_VIEW_CLASS("NativeStackHeaderItem", "NativeStackHeaderItem");
RCT_COMPONENT_VIEW_CLASS("NativeScreenStackView", "NativeScreenStack");
RCT_COMPONENT_VIEW_CLASS("NativeSearchBar", "NativeSearchBar");
RCT_COMPONENT_VIEW_CLASS("NativeTabScreenComponentView", "NativeTabScreen");
RCT_COMPONENT_VIEW_CLASS("NativeBottomTabsHostComponentView", "NativeBottomTabs");

const foundation::Class* placeholderClasses()
{
    // A function-local static is built on the first call, so the array already exists when the
    // first registration below evaluates placeholderClasses(), whatever order the namespace-scope
    // statements initialise in.
    static const foundation::Class classes[] = {
        {"NativeStackScreenComponentView", nullptr, &foundation::makeInstance<foundation::Object>},
        {"NativeScreenStackHostComponentView", nullptr, &foundation::makeInstance<foundation::Object>},
        {"NativeSplitHostComponentView", nullptr, &foundation::makeInstance<foundation::Object>},
        {"NativeSplitScreenComponentView", nullptr, &foundation::makeInstance<foundation::Object>},
    };
    return classes;
}
// The indexes 0 to 3 must follow the array's order and each name must repeat its entry's name;
// reordering one side without the other registers a class under another class's name.
FOUNDATION_REGISTER_CLASS("NativeStackScreenComponentView", placeholderClasses()[0]);
FOUNDATION_REGISTER_CLASS("NativeScreenStackHostComponentView", placeholderClasses()[1]);
FOUNDATION_REGISTER_CLASS("NativeSplitHostComponentView", placeholderClasses()[2]);
FOUNDATION_REGISTER_CLASS("NativeSplitScreenComponentView", placeholderClasses()[3]);

} // namespace
