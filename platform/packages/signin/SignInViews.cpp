// The account sign-in package's component view: its sign-in button.

#include "platform/react/fabric/RCTComponentViewClass.h"

namespace {

constexpr react::RCTComponentViewClassRow kViews[] = {
    {"RNSignInButtonComponentView", "RNSignInButton"},
};
RCT_REGISTER_COMPONENT_VIEW_CLASSES(kViews);

} // namespace
