#pragma once

// An immutable map from component name to component view class (NSDictionary<NSString *, Class>),
// made in one step from two arrays of equal length. Lookups take a string_view and allocate nothing;
// names compare exactly, case-sensitively.

#include "platform/foundation/Class.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <unordered_map>

namespace react {

class RCTComponentViewClassMap {
public:
    RCTComponentViewClassMap() = default;
    // dictionaryWithObjects:forKeys:count: — keys must outlive the map (they are the program's
    // constant names).
    RCTComponentViewClassMap(std::span<const foundation::Class* const> classes, std::span<const std::string_view> names);

    // nullptr when the name is not a key.
    const foundation::Class* find(std::string_view name) const;
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Iteration in no particular order.
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    // The one shared empty map, answered when there is no dependency provider.
    static const RCTComponentViewClassMap& empty();

private:
    std::unordered_map<std::string_view, const foundation::Class*> entries_;
};

} // namespace react
