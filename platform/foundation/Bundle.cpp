#include "platform/foundation/Bundle.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/StandardInstances.h"

#include <plist/plist.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <sys/stat.h>

namespace foundation {
namespace {

// Seconds from the Unix epoch to the property-list epoch, 2001-01-01 00:00:00 UTC.
constexpr std::int64_t kPropertyListEpoch = 978307200;

std::string base64(const char* data, std::uint64_t length)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    encoded.reserve((length + 2) / 3 * 4);
    for (std::uint64_t i = 0; i < length; i += 3) {
        std::uint32_t chunk = static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << 16;
        if (i + 1 < length)
            chunk |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[i + 1])) << 8;
        if (i + 2 < length)
            chunk |= static_cast<unsigned char>(data[i + 2]);
        encoded.push_back(kAlphabet[(chunk >> 18) & 0x3F]);
        encoded.push_back(kAlphabet[(chunk >> 12) & 0x3F]);
        encoded.push_back(i + 1 < length ? kAlphabet[(chunk >> 6) & 0x3F] : '=');
        encoded.push_back(i + 2 < length ? kAlphabet[chunk & 0x3F] : '=');
    }
    return encoded;
}

std::string takeString(char* value)
{
    std::string text = value ? value : "";
    std::free(value);
    return text;
}

Dictionary toJSON(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return value != 0;
    }
    case PLIST_UINT: {
        // The library keeps every integer in 64 unsigned bits; a property list's integers are
        // signed, so the top half reads as negative.
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return static_cast<std::int64_t>(value);
    }
    case PLIST_UID: {
        std::uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return value;
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_STRING: {
        char* value = nullptr;
        plist_get_string_val(node, &value);
        return takeString(value);
    }
    case PLIST_KEY: {
        char* value = nullptr;
        plist_get_key_val(node, &value);
        return takeString(value);
    }
    case PLIST_DATA: {
        char* value = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &value, &length);
        std::string encoded = base64(value, length);
        std::free(value);
        return encoded;
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0;
        std::int32_t micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        const std::time_t unixTime = static_cast<std::time_t>(kPropertyListEpoch + seconds);
        std::tm utc{};
        ::gmtime_r(&unixTime, &utc);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
        return std::string(text);
    }
    case PLIST_ARRAY: {
        Dictionary array = Dictionary::array();
        const std::uint32_t size = plist_array_get_size(node);
        for (std::uint32_t i = 0; i < size; ++i)
            array.push_back(toJSON(plist_array_get_item(node, i)));
        return array;
    }
    case PLIST_DICT: {
        Dictionary object = Dictionary::object();
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &key, &value);
            if (value == nullptr) {
                std::free(key);
                break;
            }
            object[takeString(key)] = toJSON(value);
        }
        std::free(iterator);
        return object;
    }
    case PLIST_NONE:
        break;
    }
    return nullptr;
}

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};

} // namespace

Expected<Dictionary> readPropertyList(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return makeError("cannot read property list " + file.string() + ": " + std::strerror(errno));
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return makeError("cannot read property list " + file.string() + ": read error");
    if (data.empty())
        return makeError("property list " + file.string() + " is empty");
    if (data.size() > std::numeric_limits<std::uint32_t>::max())
        return makeError("property list " + file.string() + " is too large");

    plist_t root = nullptr;
    plist_from_memory(data.data(), static_cast<std::uint32_t>(data.size()), &root);
    if (root == nullptr)
        return makeError("property list " + file.string() + " is neither an XML nor a binary property list");
    const std::unique_ptr<void, PlistFree> owner(root);
    return toJSON(root);
}

Bundle::Bundle(std::filesystem::path folder) : folder_(std::move(folder))
{
    if (folder_.empty())
        return;
    const auto plistFile = folder_ / "Info.plist";
    std::error_code error;
    if (!std::filesystem::exists(plistFile, error))
        return;
    auto info = readPropertyList(plistFile);
    if (!info) {
        NSLog("Bundle: " + info.error().message);
        return;
    }
    if (!info->is_object()) {
        NSLog("Bundle: " + plistFile.string() + " does not hold a dictionary");
        return;
    }
    info_ = makeDictionary(std::move(*info));
}

std::optional<URL> Bundle::URLForResourceWithExtension(std::string_view name, std::string_view extension) const
{
    if (folder_.empty())
        return std::nullopt;
    std::string fileName(name);
    if (!extension.empty())
        fileName.append(".").append(extension);
    const auto file = folder_ / fileName;
    struct stat info;
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return URL::fileURLWithPath(file);
}

std::optional<std::string> Bundle::objectForInfoDictionaryKey(std::string_view key) const
{
    if (!info_)
        return std::nullopt;
    const auto found = info_->find(key);
    if (found == info_->end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

bool Bundle::boolForInfoDictionaryKey(std::string_view key, bool fallback) const
{
    if (!info_)
        return fallback;
    const auto found = info_->find(key);
    if (found == info_->end() || !found->is_boolean())
        return fallback;
    return found->get<bool>();
}

namespace {

struct MainBundleSlot {
    std::mutex mutex;
    std::unique_ptr<Bundle> instance;
};

MainBundleSlot& mainBundleSlot()
{
    // Never destroyed: the bundle may be asked for while the process exits.
    static MainBundleSlot* const slot = new MainBundleSlot();
    return *slot;
}

} // namespace

Bundle& Bundle::mainBundle()
{
    auto& slot = mainBundleSlot();
    std::lock_guard lock(slot.mutex);
    if (!slot.instance)
        slot.instance = std::make_unique<Bundle>(Sandbox::current().appBundle);
    return *slot.instance;
}

namespace detail {

void resetMainBundle()
{
    auto& slot = mainBundleSlot();
    std::lock_guard lock(slot.mutex);
    slot.instance.reset();
}

} // namespace detail

} // namespace foundation
