#pragma once

// The platform's dictionaries (launch options, URL-open options, user info) are JSON objects with
// string keys. A nil dictionary is a null DictionaryRef; an empty one is an empty object. Holders
// pass the same shared object on, so the entries reach every consumer unchanged.

#include <memory>
#include <nlohmann/json.hpp>

namespace foundation {

using Dictionary = nlohmann::json;
using DictionaryRef = std::shared_ptr<const Dictionary>;

inline DictionaryRef makeDictionary(Dictionary entries = Dictionary::object())
{
    return std::make_shared<const Dictionary>(std::move(entries));
}

} // namespace foundation
