// The gestures package's component view: a button with native touch handling.

#include "platform/react/fabric/RCTComponentViewClass.h"

namespace {

constexpr react::RCTComponentViewClassRow kViews[] = {
    {"RNGestureHandlerButtonComponentView", "RNGestureHandlerButton"},
};
RCT_REGISTER_COMPONENT_VIEW_CLASSES(kViews);

} // namespace
