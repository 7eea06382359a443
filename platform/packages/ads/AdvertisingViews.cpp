// The advertising package's component views: banner ad, native ad and its media view.

#include "platform/react/fabric/RCTComponentViewClass.h"

namespace {

RCT_COMPONENT_VIEW_CLASS("AdvertBannerView", "AdvertBannerView");
RCT_COMPONENT_VIEW_CLASS("AdvertNativeView", "AdvertNativeView");
RCT_COMPONENT_VIEW_CLASS("AdvertNativeMediaView", "AdvertNativeMediaView");

} // namespace
