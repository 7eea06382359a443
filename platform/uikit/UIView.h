/*
 * Holds a view's frame together with the subviews it owns, kept in insertion order, and a
 * controller that owns one root view; neither class does any layout or drawing.
 */
#pragma once

// A view: a frame and an ordered list of subviews. Main thread only.

#include "platform/foundation/Object.h"
#include "platform/uikit/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace uikit {

class UIView : public foundation::Object {
public:
    explicit UIView(CGRect frame = {}) : frame_(frame) {}

    const CGRect& frame() const { return frame_; }
    void setFrame(CGRect frame) { frame_ = frame; }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    // Appends without any check, so adding the same view twice lists it twice.
    void addSubview(std::shared_ptr<UIView> view) { subviews_.push_back(std::move(view)); }

private:
    CGRect frame_;
    std::vector<std::shared_ptr<UIView>> subviews_;
};

class UIViewController : public foundation::Object {
public:
    const std::shared_ptr<UIView>& view() const { return view_; }
    void setView(std::shared_ptr<UIView> view) { view_ = std::move(view); }

private:
    std::shared_ptr<UIView> view_;
};

} // namespace uikit
