/*
 * Hands out one process-wide screen, created on first use and never freed.
 */
#include "platform/uikit/UIScreen.h"

namespace uikit {

UIScreen& UIScreen::mainScreen()
{
    static UIScreen* const screen = new UIScreen;
    return *screen;
}

} // namespace uikit
