/*
 * Passes a non-null root view reported by the runtime to the shared controller. The controller
 * adds a fresh subview at 0,0 with the root's size and keeps the root weakly and the launch view
 * strongly.
 */
#include "platform/packages/splashscreen/SplashScreenPackage.h"

namespace packages {

SplashScreenController& SplashScreenController::shared()
{
    static auto* const controller = new SplashScreenController;
    return *controller;
}

void SplashScreenController::showOn(const std::shared_ptr<uikit::UIView>& rootView)
{
    rootView_ = rootView;
    // Sized from the root's frame at call time: a 390 by 844 frame gives a 390 by 844 view.
    launchScreenView_ = std::make_shared<uikit::UIView>(uikit::CGRect{0, 0, rootView->frame().width, rootView->frame().height});
    rootView->addSubview(launchScreenView_);
}

bool SplashScreenSubscriber::respondsToSelector(std::string_view selector) const
{
    return selector == modules::selectors::didCreateRootView
        || modules::ApplicationDelegateSubscriber::respondsToSelector(selector);
}

void SplashScreenSubscriber::didCreateRootView(const std::shared_ptr<uikit::UIView>& rootView)
{
    // Null root views are ignored, since showOn dereferences the pointer.
    if (rootView)
        SplashScreenController::shared().showOn(rootView);
}

} // namespace packages
