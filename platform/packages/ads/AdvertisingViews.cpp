// The advertising package's component views: banner ad, native ad and its media view.

#include "platform/react/fabric/RCTComponentViewClass.h"

namespace {

RCT_COMPONENT_VIEW_CLASS("RNAdBannerView", "RNAdBannerView");
RCT_COMPONENT_VIEW_CLASS("RNAdNativeView", "RNAdNativeView");
RCT_COMPONENT_VIEW_CLASS("RNAdNativeMediaView", "RNAdNativeMediaView");

} // namespace
