#pragma once

// The class side of a component view (RCTComponentViewProtocol's class methods): a view class
// that draws a component answers componentDescriptorProvider with the component's name, and may
// name further components it draws. A class that is a plain foundation::Class answers neither.
// Class objects live for the whole process.

#include "platform/foundation/Class.h"
#include "platform/foundation/ClassRegistry.h"

#include <string>
#include <string_view>
#include <vector>

namespace react {

struct ComponentDescriptorProvider {
    std::string name;
};

class RCTComponentViewClass : public foundation::Class {
public:
    RCTComponentViewClass(std::string name, const foundation::Class* superclass, Factory factory,
                          ComponentDescriptorProvider provider,
                          std::vector<ComponentDescriptorProvider> supplementalProviders = {});

    const ComponentDescriptorProvider& componentDescriptorProvider() const { return provider_; }
    const std::vector<ComponentDescriptorProvider>& supplementalComponentDescriptorProviders() const
    {
        return supplementalProviders_;
    }

private:
    ComponentDescriptorProvider provider_;
    std::vector<ComponentDescriptorProvider> supplementalProviders_;
};

// The class of one component view, a direct subclass of RCTViewComponentView named className that
// draws componentName. The caller keeps it for the whole process (RCT_COMPONENT_VIEW_CLASS does).
const RCTComponentViewClass* RCTNewComponentViewClass(std::string_view className, std::string_view componentName);

} // namespace react

// Adds a package's view class to the program's linked classes; it is made on its first lookup.
#define RCT_COMPONENT_VIEW_CLASS(className, componentName) \
    FOUNDATION_REGISTER_CLASS(className, *::react::RCTNewComponentViewClass(className, componentName))
