/*
 * Maps component names to the view classes that draw them. The constructor seeds the table with
 * React Native's built-ins. Any other name is resolved once by resolveLocked, which tries the
 * third-party provider's map, then the legacy interop view, then the placeholder, and stores the
 * outcome. Each public entry takes mutex_ and works on normalised names only.
 */
#include "platform/react/fabric/RCTComponentViewFactory.h"

#include "platform/react/fabric/RCTComponentViewClass.h"
#include "platform/react/fabric/RCTLegacyViewManagerInteropComponentView.h"
#include "platform/react/fabric/RCTUnimplementedViewComponentView.h"
#include "platform/react/fabric/RCTViewComponentView.h"

#include "platform/react/RCTLog.h"

#include <utility>
#include <vector>

namespace react {
namespace {

// React Native's own components besides "View" and "UnimplementedNativeView", whose classes are
// the base view and the placeholder.
constexpr std::string_view kOtherBuiltinComponents[] = {
    "ActivityIndicatorView", "DebuggingOverlay", "InputAccessoryView", "Paragraph",
    "PullToRefreshView",     "SafeAreaView",     "ScrollView",         "Switch",
    "TextInput",             "Image",            "ModalHostView",
};

// Older component names still sent by JavaScript, with the names the renderer knows them by now.
constexpr std::pair<std::string_view, std::string_view> kRenamedComponents[] = {
    {"Text", "Paragraph"},
};

const std::vector<const foundation::Class*>& builtinComponentViewClasses()
{
    // The list is built once and never freed, so its class pointers stay valid. Example: "Switch"
    // gives a class named RCTSwitchComponentView that draws "Switch" and creates base-view
    // instances.
    static const auto* const classes = [] {
        auto* list = new std::vector<const foundation::Class*>{&RCTViewComponentView::classObject(),
                                                               &RCTUnimplementedViewComponentView::classObject()};
        for (std::string_view name : kOtherBuiltinComponents) {
            list->push_back(new RCTComponentViewClass("RCT" + std::string(name) + "ComponentView",
                                                      &RCTViewComponentView::classObject(),
                                                      &foundation::makeInstance<RCTViewComponentView>,
                                                      {std::string(name)}));
        }
        return list;
    }();
    return *classes;
}

} // namespace

RCTComponentViewFactory& RCTComponentViewFactory::currentComponentViewFactory()
{
    // Never destroyed: the renderer may still resolve names while the process exits.
    static auto* const factory = new RCTComponentViewFactory();
    return *factory;
}

RCTComponentViewFactory::RCTComponentViewFactory()
{
    // No other thread can see the object yet; the lock is taken to keep the rule that the Locked
    // helpers run with mutex_ held.
    std::lock_guard lock(mutex_);
    for (const auto* cls : builtinComponentViewClasses())
        registerComponentViewClassLocked(*cls);
}

void RCTComponentViewFactory::setThirdPartyFabricComponentsProvider(
    std::weak_ptr<RCTComponentViewFactoryComponentProvider> provider)
{
    std::lock_guard lock(mutex_);
    thirdPartyFabricComponentsProvider_ = std::move(provider);
}

std::weak_ptr<RCTComponentViewFactoryComponentProvider> RCTComponentViewFactory::thirdPartyFabricComponentsProvider() const
{
    std::lock_guard lock(mutex_);
    return thirdPartyFabricComponentsProvider_;
}

void RCTComponentViewFactory::registerComponentViewClass(const foundation::Class& componentViewClass)
{
    std::lock_guard lock(mutex_);
    registerComponentViewClassLocked(componentViewClass);
}

bool RCTComponentViewFactory::registerComponentViewClassLocked(const foundation::Class& componentViewClass)
{
    // The platform would send componentDescriptorProvider to any class and crash on one that has no
    // such method; such a class registers nothing and its names fall back to the other views.
    const auto* viewClass = dynamic_cast<const RCTComponentViewClass*>(&componentViewClass);
    if (viewClass == nullptr) {
        RCTLogWarn("Class " + componentViewClass.name() + " answers no componentDescriptorProvider; it draws no component");
        return false;
    }
    // insert_or_assign lets a later registration replace an earlier entry for the same name,
    // including a placeholder or interop entry that an earlier resolve stored.
    components_.insert_or_assign(viewClass->componentDescriptorProvider().name, Component{viewClass, true});
    for (const auto& provider : viewClass->supplementalComponentDescriptorProviders())
        components_.insert_or_assign(provider.name, Component{viewClass, true});
    return true;
}

std::string_view RCTComponentViewFactory::normalizedComponentName(std::string_view name)
{
    // Example: "RCTText" becomes "Text", which the rename table turns into "Paragraph", and
    // "RCTSwitch" becomes "Switch". The result views either the static table or the caller's
    // string, so it is valid only as long as name.
    if (name.starts_with("RCT"))
        name.remove_prefix(3);
    for (const auto& [older, current] : kRenamedComponents) {
        if (name == older)
            return current;
    }
    return name;
}

bool RCTComponentViewFactory::registerComponentIfPossible(std::string_view name)
{
    std::lock_guard lock(mutex_);
    return resolveLocked(normalizedComponentName(name)).registered;
}

const foundation::Class& RCTComponentViewFactory::componentViewClassForName(std::string_view name)
{
    std::lock_guard lock(mutex_);
    return *resolveLocked(normalizedComponentName(name)).viewClass;
}

const RCTComponentViewFactory::Component& RCTComponentViewFactory::resolveLocked(std::string_view name)
{
    if (auto known = components_.find(name); known != components_.end())
        return known->second;

    // The provider is asked anew for every new name; it answers with the one map it keeps.
    if (auto provider = thirdPartyFabricComponentsProvider_.lock()) {
        // find gives nullptr for an unknown name. A class that is not a component view class
        // registers nothing, and the name falls through.
        if (const auto* cls = provider->thirdPartyFabricComponents().find(name)) {
            if (registerComponentViewClassLocked(*cls)) {
                // The class may register only names other than the one asked for. In that case its
                // own names stay registered, the mismatch is logged, and resolution goes on.
                if (auto registered = components_.find(name); registered != components_.end())
                    return registered->second;
                RCTLogWarn("Class " + cls->name() + " does not draw component " + std::string(name));
            }
        }
    }

    // Checked after the provider, so a third-party class wins over a legacy view manager of the
    // same name.
    if (RCTLegacyViewManagerInteropComponentView::isSupported(name)) {
        return components_.emplace(name, Component{&RCTLegacyViewManagerInteropComponentView::classObject(), true})
            .first->second;
    }
    // Stored with registered false, so registerComponentIfPossible answers false for this name
    // until a registered class replaces the entry.
    return components_.emplace(name, Component{&RCTUnimplementedViewComponentView::classObject(), false})
        .first->second;
}

} // namespace react
