/*
 * Gives the placeholder's class. It is built on the first call and kept for the process, draws
 * "UnimplementedNativeView", and is the fallback for names nothing else draws.
 */
#include "platform/react/fabric/RCTUnimplementedViewComponentView.h"

namespace react {

const RCTComponentViewClass& RCTUnimplementedViewComponentView::classObject()
{
    static const RCTComponentViewClass cls("RCTUnimplementedViewComponentView", &RCTViewComponentView::classObject(),
                                           &foundation::makeInstance<RCTUnimplementedViewComponentView>,
                                           {"UnimplementedNativeView"});
    return cls;
}

} // namespace react
