/*
 * Builds an immutable open-addressing hash table from parallel class and name arrays and answers
 * exact-name lookups. Entries live in entries_ in insertion order, slots_ maps a hash to an index
 * into entries_, and the constructor reuses find() to reject duplicate names while it inserts.
 */
#include "platform/react/RCTComponentViewClassMap.h"

#include "platform/react/RCTLog.h"

#include <string>

#include <bit>
#include <cstring>

namespace react {
namespace {

std::uint64_t load64(const char* bytes)
{
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::uint64_t mix(std::uint64_t hash, std::uint64_t value)
{
    hash ^= value;
    hash *= 0x9E3779B97F4A7C15ULL;
    return hash ^ (hash >> 29);
}

} // namespace

// Component names are short, so a few overlapping 8-byte loads cover most or all of a name; any
// collision is settled by the exact comparison in find().
std::uint32_t RCTComponentViewClassMap::hashOf(std::string_view name)
{
    const char* bytes = name.data();
    const std::size_t length = name.size();
    // The length is mixed in first, so a short name and the same bytes followed by zeros hash
    // differently.
    std::uint64_t hash = mix(0xD6E8FEB86659FD93ULL, length);
    if (length >= 8) {
        hash = mix(hash, load64(bytes));
        // For 12 bytes the loads cover bytes 0–7 and 4–11; for 20 they cover 0–7, 6–13 and 12–19;
        // names over 24 bytes leave gaps.
        if (length > 16)
            hash = mix(hash, load64(bytes + length / 2 - 4));
        hash = mix(hash, load64(bytes + length - 8));
    } else {
        // Under 8 bytes a full load would read past the name, so only its bytes are copied into a
        // zeroed word.
        std::uint64_t tail = 0;
        if (length > 0)
            std::memcpy(&tail, bytes, length);
        hash = mix(hash, tail);
    }
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

RCTComponentViewClassMap::RCTComponentViewClassMap(std::span<const foundation::Class* const> classes,
                                                   std::span<const std::string_view> names)
{
    RCTAssert(classes.size() == names.size(), "component map needs one class per name");
    // Keeps every entry index below kEmptySlot, the marker of a free slot.
    RCTAssert(names.size() < std::size_t{kEmptySlot} / 2, "component map too large");
    if (names.empty())
        return;

    entries_.reserve(names.size());
    // Twice the count rounded up to a power of two: 3 names give 8 slots and mask 7. The table
    // stays at most half full, so every probe reaches an empty slot.
    slots_.resize(std::bit_ceil(names.size() * 2));
    mask_ = slots_.size() - 1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        RCTAssert(classes[i] != nullptr, "component " + std::string(names[i]) + " has no class");
        RCTAssert(find(names[i]) == nullptr, "component named twice: " + std::string(names[i]));
        const std::uint32_t hash = hashOf(names[i]);
        std::size_t slot = hash & mask_;
        while (slots_[slot].entry != kEmptySlot)
            slot = (slot + 1) & mask_;
        slots_[slot] = Slot{hash, static_cast<std::uint32_t>(entries_.size())};
        entries_.emplace_back(names[i], classes[i]);
    }
}

const foundation::Class* RCTComponentViewClassMap::find(std::string_view name) const
{
    if (slots_.empty())
        return nullptr;
    const std::uint32_t hash = hashOf(name);
    for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
        const Slot& candidate = slots_[slot];
        if (candidate.entry == kEmptySlot)
            return nullptr;
        if (candidate.hash == hash && entries_[candidate.entry].first == name)
            return entries_[candidate.entry].second;
    }
}

const RCTComponentViewClassMap& RCTComponentViewClassMap::emptyMap()
{
    // Allocated on the heap and never deleted, so the reference stays valid during static
    // destruction.
    static const auto* const map = new RCTComponentViewClassMap();
    return *map;
}

} // namespace react
