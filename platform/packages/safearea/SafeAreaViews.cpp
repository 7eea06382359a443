// The safe-area package's component views: the insets provider and the view that applies them.

#include "platform/react/fabric/RCTComponentViewClass.h"

namespace {

RCT_COMPONENT_VIEW_CLASS("SafeInsetsProviderComponentView", "SafeInsetsProvider");
RCT_COMPONENT_VIEW_CLASS("SafeInsetsViewComponentView", "SafeInsetsView");

} // namespace
