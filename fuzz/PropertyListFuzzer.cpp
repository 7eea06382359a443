// Feeds arbitrary bytes, XML or binary, to the property-list reader. Beyond not crashing: the tree
// the parser builds from bytes the pre-scan let through must be no deeper and hold no more values
// and bytes than the scan allows, since the parser recurses and copies shared objects. The scan runs with a
// small depth limit so that a disagreement shows in small inputs.

#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kSmallDepth = 6;

struct TreeSize {
    std::size_t depth = 0;
    std::uint64_t values = 0;
    std::uint64_t bytes = 0; // of text, keys and data
};

TreeSize measure(plist_t root)
{
    TreeSize size;
    std::vector<std::pair<plist_t, std::size_t>> pending{{root, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        size.depth = std::max(size.depth, depth);
        ++size.values;
        std::uint64_t length = 0;
        if (plist_get_node_type(node) == PLIST_STRING) {
            plist_get_string_ptr(node, &length);
            size.bytes += length;
        } else if (plist_get_node_type(node) == PLIST_DATA) {
            plist_get_data_ptr(node, &length);
            size.bytes += length;
        } else if (plist_get_node_type(node) == PLIST_ARRAY) {
            for (std::uint32_t i = 0; i < plist_array_get_size(node); ++i)
                pending.emplace_back(plist_array_get_item(node, i), depth + 1);
        } else if (plist_get_node_type(node) == PLIST_DICT) {
            plist_dict_iter iterator = nullptr;
            plist_dict_new_iter(node, &iterator);
            for (;;) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, iterator, &key, &value);
                if (key)
                    size.bytes += std::strlen(key);
                std::free(key);
                if (value == nullptr)
                    break;
                ++size.values; // the key
                pending.emplace_back(value, depth + 1);
            }
            std::free(iterator);
        }
    }
    return size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // What is accepted must be JSON that can be written out (dump() throws on text that is not UTF-8).
    if (const auto list = foundation::propertyListFromData(bytes))
        (void)list->dump();

    const auto bound = foundation::propertyListNestingBound(bytes, kSmallDepth);
    if (!bound)
        return 0;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    if (root == nullptr)
        return 0;
    const TreeSize tree = measure(root);
    plist_free(root);
    if (*bound > kSmallDepth || tree.depth > *bound || tree.values > foundation::kPropertyListMaxObjects
        || tree.bytes > foundation::kPropertyListMaxValueBytes)
        std::abort();
    return 0;
}
