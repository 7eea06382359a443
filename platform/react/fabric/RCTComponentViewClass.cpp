#include "platform/react/fabric/RCTComponentViewClass.h"

#include "platform/foundation/ClassRegistry.h"
#include "platform/react/fabric/RCTViewComponentView.h"

#include <memory>
#include <mutex>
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

void RCTRegisterComponentViewClasses(std::span<const RCTComponentViewClassRow> rows)
{
    // Held here, never destroyed, so the classes outlive every lookup made while the process exits.
    static std::mutex mutex;
    static auto* const classes = new std::vector<std::unique_ptr<RCTComponentViewClass>>();

    std::lock_guard lock(mutex);
    for (const auto& row : rows) {
        auto cls = std::make_unique<RCTComponentViewClass>(
            std::string(row.className), &RCTViewComponentView::classObject(),
            &foundation::makeInstance<RCTViewComponentView>, ComponentDescriptorProvider{std::string(row.componentName)});
        foundation::ClassRegistry::shared().registerClass(*cls);
        classes->push_back(std::move(cls));
    }
}

} // namespace react
