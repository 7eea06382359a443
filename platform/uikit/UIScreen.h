#pragma once

// The device's main screen. Its bounds are a launch parameter of the simulated device.

#include "platform/uikit/Geometry.h"

namespace uikit {

class UIScreen {
public:
    static UIScreen& mainScreen();
    CGRect bounds() const { return bounds_; }
    // The simulated device's screen size in points; set before the application starts.
    void setBoundsForDevice(CGRect bounds) { bounds_ = bounds; }

private:
    UIScreen() = default;
    CGRect bounds_{0, 0, 390, 844};
};

} // namespace uikit
