/*
 * Keeps a process-wide set of component names whose legacy view managers the interop view can
 * draw, guarded by the set's own mutex. Also gives the interop view's class, which draws
 * "LegacyViewManagerInterop".
 */
#include "platform/react/fabric/RCTLegacyViewManagerInteropComponentView.h"

#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace react {
namespace {

struct SupportedNames {
    std::mutex mutex;
    std::set<std::string, std::less<>> names;
};

SupportedNames& supportedNames()
{
    // Never freed, so lookups made while the process exits still find a live set and mutex.
    static auto* const names = new SupportedNames();
    return *names;
}

} // namespace

const RCTComponentViewClass& RCTLegacyViewManagerInteropComponentView::classObject()
{
    static const RCTComponentViewClass cls("RCTLegacyViewManagerInteropComponentView",
                                           &RCTViewComponentView::classObject(),
                                           &foundation::makeInstance<RCTLegacyViewManagerInteropComponentView>,
                                           {"LegacyViewManagerInterop"});
    return cls;
}

void RCTLegacyViewManagerInteropComponentView::supportLegacyViewManagerWithName(std::string_view componentName)
{
    auto& supported = supportedNames();
    std::lock_guard lock(supported.mutex);
    // Adding a name twice keeps one entry. A name added after the factory has already cached a
    // placeholder for it does not change that cached answer.
    supported.names.emplace(componentName);
}

bool RCTLegacyViewManagerInteropComponentView::isSupported(std::string_view componentName)
{
    auto& supported = supportedNames();
    std::lock_guard lock(supported.mutex);
    return supported.names.contains(componentName);
}

} // namespace react
