// The pager package's component view.

#include "platform/react/fabric/RCTComponentViewClass.h"

namespace {

RCT_COMPONENT_VIEW_CLASS("PagerSwipeComponentView", "SwipePager");

} // namespace
