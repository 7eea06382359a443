// The account sign-in package's component view: its sign-in button.

#include "platform/react/fabric/RCTComponentViewClass.h"

namespace {

RCT_COMPONENT_VIEW_CLASS("AccountSignInButtonComponentView", "AccountSignInButton");

} // namespace
