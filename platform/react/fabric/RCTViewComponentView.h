#pragma once

// The renderer's base component view, drawing React Native's "View". Every component view class
// derives from it; instances belong to the renderer and live on the main thread.

#include "platform/react/fabric/RCTComponentViewClass.h"
#include "platform/uikit/UIView.h"

namespace react {

class RCTViewComponentView : public uikit::UIView {
public:
    static const RCTComponentViewClass& classObject();
};

} // namespace react
