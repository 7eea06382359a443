// The date-time picker package's component view.

#include "platform/react/fabric/RCTComponentViewClass.h"

namespace {

constexpr react::RCTComponentViewClassRow kViews[] = {
    {"RNDateTimePickerComponentView", "RNDateTimePicker"},
};
RCT_REGISTER_COMPONENT_VIEW_CLASSES(kViews);

} // namespace
