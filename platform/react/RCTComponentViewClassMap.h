#pragma once

// An immutable map from component name to component view class (NSDictionary<NSString *, Class>),
// made in one step from two arrays of equal length. Lookups take a string_view and allocate nothing;
// names compare exactly, case-sensitively. Safe to read from any thread once built.

#include "platform/foundation/Class.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace react {

class RCTComponentViewClassMap {
public:
    using Entry = std::pair<std::string_view, const foundation::Class*>;

    RCTComponentViewClassMap() = default;
    // dictionaryWithObjects:forKeys:count: — keys must outlive the map (they are the program's
    // constant names). Arrays of different lengths, an empty class or a key given twice are
    // programming errors and stop the process.
    RCTComponentViewClassMap(std::span<const foundation::Class* const> classes, std::span<const std::string_view> names);

    // nullptr when the name is not a key.
    const foundation::Class* find(std::string_view name) const;
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Iteration in no particular order; each entry has .first (name) and .second (class).
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    // The one shared empty map, answered when there is no dependency provider.
    static const RCTComponentViewClassMap& emptyMap();

private:
    // Open addressing over a power-of-two table at most half full, so an absent name stops at an
    // empty slot within a probe or two. A slot keeps the key's hash to skip most comparisons.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t entry = kEmptySlot;
    };
    static constexpr std::uint32_t kEmptySlot = UINT32_MAX;

    static std::uint32_t hashOf(std::string_view name);

    std::vector<Entry> entries_;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

} // namespace react
