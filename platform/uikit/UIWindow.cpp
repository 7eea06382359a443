/*
 * Showing the window and making it key happen together, in one call.
 */
#include "platform/uikit/UIWindow.h"

namespace uikit {

void UIWindow::makeKeyAndVisible()
{
    isHidden_ = false;
    isKeyWindow_ = true;
}

} // namespace uikit
