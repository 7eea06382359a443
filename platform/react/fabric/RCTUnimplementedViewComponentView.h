#pragma once

// The placeholder view the renderer draws for a component name nothing else can draw.

#include "platform/react/fabric/RCTViewComponentView.h"

namespace react {

class RCTUnimplementedViewComponentView : public RCTViewComponentView {
public:
    static const RCTComponentViewClass& classObject();
};

} // namespace react
