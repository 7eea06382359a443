// The pager package's component view.

#include "platform/react/fabric/RCTComponentViewClass.h"

namespace {

constexpr react::RCTComponentViewClassRow kViews[] = {
    {"RNViewPagerComponentView", "RNPagerView"},
};
RCT_REGISTER_COMPONENT_VIEW_CLASSES(kViews);

} // namespace
