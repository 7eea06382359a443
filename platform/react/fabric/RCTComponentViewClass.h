#pragma once

// The class side of a component view (RCTComponentViewProtocol's class methods): a view class
// that draws a component answers componentDescriptorProvider with the component's name, and may
// name further components it draws. A class that is a plain foundation::Class answers neither.
// Class objects live for the whole process.

#include "platform/foundation/Class.h"
#include "platform/foundation/ClassRegistry.h"

#include <span>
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

// One row of a package's view classes: the class's runtime name and the component it draws.
struct RCTComponentViewClassRow {
    std::string_view className;
    std::string_view componentName;
};

// Makes one class per row, a direct subclass of RCTViewComponentView, and registers it by name.
// Meant for static initialisers (see RCT_REGISTER_COMPONENT_VIEW_CLASSES); the classes are never
// destroyed.
void RCTRegisterComponentViewClasses(std::span<const RCTComponentViewClassRow> rows);

struct RCTComponentViewClassesRegistration {
    explicit RCTComponentViewClassesRegistration(std::span<const RCTComponentViewClassRow> rows)
    {
        RCTRegisterComponentViewClasses(rows);
    }
};

} // namespace react

// Registers a package's view classes before main, with the other class registrations and so
// before any class-load hook runs.
#define RCT_REGISTER_COMPONENT_VIEW_CLASSES(rows)                                                 \
    __attribute__((init_priority(1000))) static const ::react::RCTComponentViewClassesRegistration \
        FOUNDATION_CONCAT(componentViewClasses_, __LINE__) { rows }
