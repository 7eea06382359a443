/*
 * Answers true for the open-URL and continue-activity callbacks, and both return false, so URLs
 * and activities reach it without being claimed.
 */
#include "platform/modules/FrameworkSubscriber.h"

#include "platform/foundation/Class.h"

namespace modules {

bool FrameworkSubscriber::respondsToSelector(std::string_view selector) const
{
    // Every other selector gets the base class's answer.
    return selector == uikit::selectors::openURL || selector == uikit::selectors::continueUserActivity
        || ApplicationDelegateSubscriber::respondsToSelector(selector);
}

bool FrameworkSubscriber::applicationOpenURLOptions(uikit::UIApplication&, const foundation::URL&,
                                                    const foundation::DictionaryRef&)
{
    // Returning false leaves the URL for other handlers.
    return false;
}

bool FrameworkSubscriber::applicationContinueUserActivityRestorationHandler(
    uikit::UIApplication&, const std::shared_ptr<foundation::NSUserActivity>&, uikit::RestorationHandler)
{
    return false;
}

} // namespace modules
