#pragma once

// Stands in for the renderer's component-view registry: it decides, once per component name, which
// view class draws that component, and keeps that answer for the life of the process. The
// process-wide instance is never destroyed; every method may be called from any thread. The
// third-party component provider is held weakly and asked for its map each time a new name that is
// not React Native's own is resolved, under the registry's lock: it must not call back into the
// registry.

#include "platform/foundation/Class.h"
#include "platform/react/fabric/RCTComponentViewFactoryComponentProvider.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace react {

class RCTComponentViewFactory {
public:
    static RCTComponentViewFactory& currentComponentViewFactory();

    // A registry that knows React Native's own components.
    RCTComponentViewFactory();
    RCTComponentViewFactory(const RCTComponentViewFactory&) = delete;
    RCTComponentViewFactory& operator=(const RCTComponentViewFactory&) = delete;

    void setThirdPartyFabricComponentsProvider(std::weak_ptr<RCTComponentViewFactoryComponentProvider> provider);
    std::weak_ptr<RCTComponentViewFactoryComponentProvider> thirdPartyFabricComponentsProvider() const;

    // Registers the class for each component name that its descriptor providers give. A class
    // that is not a component view class answers none, registers nothing and is logged.
    void registerComponentViewClass(const foundation::Class& componentViewClass);

    // _registerComponentIfPossible: resolves name on its first use and answers whether a view
    // class other than the placeholder draws it. The name is normalised first.
    bool registerComponentIfPossible(std::string_view name);
    // __nativeComponentRegistry__hasComponent, as the JavaScript side asks it.
    bool nativeComponentRegistryHasComponent(std::string_view name) { return registerComponentIfPossible(name); }

    // The view class that draws name, resolving it first: the placeholder view when nothing else can.
    const foundation::Class& componentViewClassForName(std::string_view name);

    // A leading "RCT" removed, then an older name of React Native's replaced by its current one.
    static std::string_view normalizedComponentName(std::string_view name);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    struct Component {
        const foundation::Class* viewClass;
        bool registered; // false for the placeholder
    };

    const Component& resolveLocked(std::string_view name);
    // False for a class that is not a component view class.
    bool registerComponentViewClassLocked(const foundation::Class& componentViewClass);

    mutable std::mutex mutex_;
    std::weak_ptr<RCTComponentViewFactoryComponentProvider> thirdPartyFabricComponentsProvider_;
    // Every normalised name met or registered so far; an entry is never resolved again.
    std::unordered_map<std::string, Component, Hash, std::equal_to<>> components_;
};

} // namespace react
