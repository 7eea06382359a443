/*
 * Builds component view classes, each carrying the component name it draws plus any supplemental
 * names; the component view factory reads both when it registers the class.
 */
#include "platform/react/fabric/RCTComponentViewClass.h"

#include "platform/react/fabric/RCTViewComponentView.h"

#include <utility>

namespace react {

RCTComponentViewClass::RCTComponentViewClass(std::string name, const foundation::Class* superclass, Factory factory,
                                             ComponentDescriptorProvider provider,
                                             std::vector<ComponentDescriptorProvider> supplementalProviders)
    : Class(std::move(name), superclass, factory)
    , provider_(std::move(provider))
    , supplementalProviders_(std::move(supplementalProviders))
{
}

// The class is heap-allocated and never freed. It derives directly from RCTViewComponentView and
// creates RCTViewComponentView instances, so it differs from the base only in its name and the
// component it draws.
const RCTComponentViewClass* RCTNewComponentViewClass(std::string_view className, std::string_view componentName)
{
    return new RCTComponentViewClass(std::string(className), &RCTViewComponentView::classObject(),
                                     &foundation::makeInstance<RCTViewComponentView>,
                                     ComponentDescriptorProvider{std::string(componentName)});
}

} // namespace react
