// The gestures package's component view: a button with native touch handling.

#include "platform/react/fabric/RCTComponentViewClass.h"

namespace {

RCT_COMPONENT_VIEW_CLASS("TouchHandlingButtonComponentView", "TouchHandlingButton");

} // namespace
