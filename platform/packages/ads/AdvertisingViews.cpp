// The advertising package's component views: banner ad, native ad and its media view.

#include "platform/react/fabric/RCTComponentViewClass.h"

namespace {

constexpr react::RCTComponentViewClassRow kViews[] = {
    {"RNAdBannerView", "RNAdBannerView"},
    {"RNAdNativeView", "RNAdNativeView"},
    {"RNAdNativeMediaView", "RNAdNativeMediaView"},
};
RCT_REGISTER_COMPONENT_VIEW_CLASSES(kViews);

} // namespace
