// The vector-graphics package's component views, one per element kind of a drawing.

#include "platform/react/fabric/RCTComponentViewClass.h"

namespace {

// Twenty-nine separate registrations, one macro line per class, each passing the same string
// twice, so a rename has to change both arguments. Inside the anonymous namespace, whatever the
// macro defines has internal linkage.
RCT_COMPONENT_VIEW_CLASS("VectorCircle", "VectorCircle");
RCT_COMPONENT_VIEW_CLASS("VectorClipPath", "VectorClipPath");
RCT_COMPONENT_VIEW_CLASS("VectorDefinitions", "VectorDefinitions");
RCT_COMPONENT_VIEW_CLASS("VectorEllipse", "VectorEllipse");
RCT_COMPONENT_VIEW_CLASS("VectorFilterBlend", "VectorFilterBlend");
RCT_COMPONENT_VIEW_CLASS("VectorFilterColourMatrix", "VectorFilterColourMatrix");
RCT_COMPONENT_VIEW_CLASS("VectorFilterComposite", "VectorFilterComposite");
RCT_COMPONENT_VIEW_CLASS("VectorFilterFlood", "VectorFilterFlood");
RCT_COMPONENT_VIEW_CLASS("VectorFilterGaussianBlur", "VectorFilterGaussianBlur");
RCT_COMPONENT_VIEW_CLASS("VectorFilterMerge", "VectorFilterMerge");
RCT_COMPONENT_VIEW_CLASS("VectorFilterOffset", "VectorFilterOffset");
// The plain VectorFilter entry follows its prefixed relatives, so the list is not strictly
// alphabetical.
RCT_COMPONENT_VIEW_CLASS("VectorFilter", "VectorFilter");
RCT_COMPONENT_VIEW_CLASS("VectorForeignObject", "VectorForeignObject");
RCT_COMPONENT_VIEW_CLASS("VectorGroup", "VectorGroup");
RCT_COMPONENT_VIEW_CLASS("VectorImage", "VectorImage");
RCT_COMPONENT_VIEW_CLASS("VectorLine", "VectorLine");
RCT_COMPONENT_VIEW_CLASS("VectorLinearGradient", "VectorLinearGradient");
RCT_COMPONENT_VIEW_CLASS("VectorMarker", "VectorMarker");
RCT_COMPONENT_VIEW_CLASS("VectorMask", "VectorMask");
RCT_COMPONENT_VIEW_CLASS("VectorPath", "VectorPath");
RCT_COMPONENT_VIEW_CLASS("VectorPattern", "VectorPattern");
RCT_COMPONENT_VIEW_CLASS("VectorRadialGradient", "VectorRadialGradient");
RCT_COMPONENT_VIEW_CLASS("VectorRectangle", "VectorRectangle");
RCT_COMPONENT_VIEW_CLASS("VectorDrawing", "VectorDrawing");
RCT_COMPONENT_VIEW_CLASS("VectorSymbol", "VectorSymbol");
RCT_COMPONENT_VIEW_CLASS("VectorTextSpan", "VectorTextSpan");
RCT_COMPONENT_VIEW_CLASS("VectorText", "VectorText");
RCT_COMPONENT_VIEW_CLASS("VectorTextOnPath", "VectorTextOnPath");
RCT_COMPONENT_VIEW_CLASS("VectorInstance", "VectorInstance");

} // namespace
