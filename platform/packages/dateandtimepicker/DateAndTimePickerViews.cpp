// The date-time picker package's component view.

#include "platform/react/fabric/RCTComponentViewClass.h"

namespace {

RCT_COMPONENT_VIEW_CLASS("DateAndTimePickerComponentView", "DateAndTimePicker");

} // namespace
