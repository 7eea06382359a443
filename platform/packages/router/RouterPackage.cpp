/*
 * Claims the continue-user-activity callback and accepts only activities of the router's route
 * type; a null activity or any other type returns false.
 */
#include "platform/packages/router/RouterPackage.h"

namespace packages {

bool RouterSubscriber::respondsToSelector(std::string_view selector) const
{
    return selector == uikit::selectors::continueUserActivity
        || modules::ApplicationDelegateSubscriber::respondsToSelector(selector);
}

bool RouterSubscriber::applicationContinueUserActivityRestorationHandler(
    uikit::UIApplication&, const std::shared_ptr<foundation::NSUserActivity>& activity, uikit::RestorationHandler)
{
    return activity && activity->activityType() == kRouteActivityType;
}

} // namespace packages
