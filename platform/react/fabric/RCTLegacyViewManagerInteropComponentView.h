#pragma once

// The renderer's interop view, which draws a component through a view manager of the legacy
// architecture. It supports exactly the component names whose legacy view managers have been
// made known to it. Callable from any thread.

#include "platform/react/fabric/RCTViewComponentView.h"

#include <string_view>

namespace react {

class RCTLegacyViewManagerInteropComponentView : public RCTViewComponentView {
public:
    static const RCTComponentViewClass& classObject();

    // Makes the legacy view manager of componentName known to the interop layer.
    static void supportLegacyViewManagerWithName(std::string_view componentName);
    static bool isSupported(std::string_view componentName);
};

} // namespace react
