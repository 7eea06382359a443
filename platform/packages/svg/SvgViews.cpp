// The vector-graphics package's component views, one per element kind of a drawing.

#include "platform/react/fabric/RCTComponentViewClass.h"

namespace {

// Twenty-nine rows, each pairing a name with itself. Because the table is constexpr, it is built
// at compile time and needs no static initialisation order. Its internal linkage keeps these names
// from clashing with another file's.
constexpr react::RCTComponentViewClassRow kViews[] = {
    {"RNSVGCircle", "RNSVGCircle"},
    {"RNSVGClipPath", "RNSVGClipPath"},
    {"RNSVGDefs", "RNSVGDefs"},
    {"RNSVGEllipse", "RNSVGEllipse"},
    {"RNSVGFeBlend", "RNSVGFeBlend"},
    {"RNSVGFeColorMatrix", "RNSVGFeColorMatrix"},
    {"RNSVGFeComposite", "RNSVGFeComposite"},
    {"RNSVGFeFlood", "RNSVGFeFlood"},
    {"RNSVGFeGaussianBlur", "RNSVGFeGaussianBlur"},
    {"RNSVGFeMerge", "RNSVGFeMerge"},
    {"RNSVGFeOffset", "RNSVGFeOffset"},
    {"RNSVGFilter", "RNSVGFilter"},
    {"RNSVGForeignObject", "RNSVGForeignObject"},
    {"RNSVGGroup", "RNSVGGroup"},
    {"RNSVGImage", "RNSVGImage"},
    {"RNSVGLine", "RNSVGLine"},
    {"RNSVGLinearGradient", "RNSVGLinearGradient"},
    {"RNSVGMarker", "RNSVGMarker"},
    {"RNSVGMask", "RNSVGMask"},
    {"RNSVGPath", "RNSVGPath"},
    {"RNSVGPattern", "RNSVGPattern"},
    {"RNSVGRadialGradient", "RNSVGRadialGradient"},
    {"RNSVGRect", "RNSVGRect"},
    {"RNSVGSvgView", "RNSVGSvgView"},
    {"RNSVGSymbol", "RNSVGSymbol"},
    {"RNSVGTSpan", "RNSVGTSpan"},
    {"RNSVGText", "RNSVGText"},
    {"RNSVGTextPath", "RNSVGTextPath"},
    {"RNSVGUse", "RNSVGUse"},
};
// Hands the whole table to one registration, so another view needs only a new row rather than
// another macro line.
RCT_REGISTER_COMPONENT_VIEW_CLASSES(kViews);

} // namespace
