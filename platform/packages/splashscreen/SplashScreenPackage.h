#pragma once

// The splash-screen package: its module and its subscriber, which hands the runtime's root view to
// the splash-screen controller. The controller covers the root view with the launch screen's view
// until the JavaScript side hides it. Main thread.

#include "platform/modules/ApplicationDelegateSubscriber.h"
#include "platform/modules/Module.h"
#include "platform/uikit/UIView.h"

#include <memory>

namespace packages {

class SplashScreenModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "SplashScreenModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeSplashScreen", {"setOptions", "hide", "preventAutoHide"}, {}};
    }
};

class SplashScreenController {
public:
    static SplashScreenController& shared();

    // Covers rootView with a launch-screen view of its size. The root view is held weakly.
    void showOn(const std::shared_ptr<uikit::UIView>& rootView);
    std::shared_ptr<uikit::UIView> rootView() const { return rootView_.lock(); }
    const std::shared_ptr<uikit::UIView>& launchScreenView() const { return launchScreenView_; }

private:
    std::weak_ptr<uikit::UIView> rootView_;
    std::shared_ptr<uikit::UIView> launchScreenView_;
};

class SplashScreenSubscriber final : public modules::ApplicationDelegateSubscriber {
public:
    static constexpr std::string_view kClassName = "SplashScreenSubscriber";
    static const foundation::Class& classObject() { return modules::subscriberClassObject<SplashScreenSubscriber>(); }

    bool respondsToSelector(std::string_view selector) const override;
    void didCreateRootView(const std::shared_ptr<uikit::UIView>& rootView) override;
};

} // namespace packages
