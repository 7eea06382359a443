// The safe-area package's component views: the insets provider and the view that applies them.

#include "platform/react/fabric/RCTComponentViewClass.h"

namespace {

constexpr react::RCTComponentViewClassRow kViews[] = {
    {"RNSafeAreaProviderComponentView", "RNSafeAreaProvider"},
    {"RNSafeAreaViewComponentView", "RNSafeAreaView"},
};
RCT_REGISTER_COMPONENT_VIEW_CLASSES(kViews);

} // namespace
