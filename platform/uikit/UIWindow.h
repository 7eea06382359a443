#pragma once

// The app's window. Created hidden; makeKeyAndVisible shows it and makes it the key window.

#include "platform/uikit/UIView.h"

namespace uikit {

class UIWindow : public UIView {
public:
    // initWithFrame:
    explicit UIWindow(CGRect frame) : UIView(frame) {}

    const std::shared_ptr<UIViewController>& rootViewController() const { return rootViewController_; }
    void setRootViewController(std::shared_ptr<UIViewController> controller) { rootViewController_ = std::move(controller); }
    void makeKeyAndVisible();
    bool isKeyWindow() const { return isKeyWindow_; }
    bool isHidden() const { return isHidden_; }

private:
    std::shared_ptr<UIViewController> rootViewController_;
    bool isKeyWindow_ = false;
    bool isHidden_ = true;
};

} // namespace uikit
