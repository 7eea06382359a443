#pragma once

// The main bundle (NSBundle): the app bundle folder of the current sandbox, its resources and its
// Info.plist (XML or binary property list, read with libplist).

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace foundation {

class Bundle {
public:
    static Bundle& mainBundle();

    // Reads the bundle at folder; a missing or unreadable Info.plist leaves infoDictionary null.
    explicit Bundle(std::filesystem::path folder);

    const std::filesystem::path& bundlePath() const { return folder_; }
    // "<folder>/<name>.<extension>" when that file exists, else nullopt.
    std::optional<URL> URLForResourceWithExtension(std::string_view name, std::string_view extension) const;
    // The Info.plist's top-level dictionary as JSON (strings, numbers, booleans, arrays,
    // dictionaries; dates and data as strings); null when there is none.
    const DictionaryRef& infoDictionary() const { return info_; }
    // A string entry of the Info.plist, or nullopt.
    std::optional<std::string> objectForInfoDictionaryKey(std::string_view key) const;
    // A boolean entry, or fallback when absent or not a boolean.
    bool boolForInfoDictionaryKey(std::string_view key, bool fallback) const;

private:
    std::filesystem::path folder_;
    DictionaryRef info_;
};

} // namespace foundation
