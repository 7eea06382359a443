/*
 * Gives the root class of every component view: it has no superclass and draws "View".
 */
#include "platform/react/fabric/RCTViewComponentView.h"

namespace react {

const RCTComponentViewClass& RCTViewComponentView::classObject()
{
    static const RCTComponentViewClass cls("RCTViewComponentView", nullptr,
                                           &foundation::makeInstance<RCTViewComponentView>, {"View"});
    return cls;
}

} // namespace react
