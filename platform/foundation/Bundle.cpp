/*
 * Bundle reads its Info.plist once, when it is built, and keeps the top-level dictionary for the
 * key lookups, which give nullopt or the fallback when there is none. mainBundle builds one
 * process-wide bundle on first use under a mutex; detail::resetMainBundle drops it, so the next
 * call builds it anew.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/StandardInstances.h"

#include <mutex>
#include <sys/stat.h>

namespace foundation {

Bundle::Bundle(std::filesystem::path folder) : folder_(std::move(folder))
{
    // An empty folder gives a bundle with no dictionary and no resources.
    if (folder_.empty())
        return;
    const auto plistFile = folder_ / "Info.plist";
    std::error_code error;
    // An error while checking counts as a missing file; only a file that exists but cannot be read
    // or is not a dictionary is logged.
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
    // An empty extension leaves the bare name: ("main", "") names "main", ("main", "jsbundle")
    // names "main.jsbundle".
    if (!extension.empty())
        fileName.append(".").append(extension);
    const auto file = folder_ / fileName;
    struct stat info;
    // stat follows symbolic links, and S_ISREG refuses folders and other non-regular files.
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
    // An entry of another type, such as the string "YES", gives the fallback.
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
    // The sandbox's app bundle is read only here, so a later sandbox change shows only after
    // resetMainBundle.
    if (!slot.instance)
        slot.instance = std::make_unique<Bundle>(Sandbox::current().appBundle);
    // The reference stays valid after the lock is released, but only until resetMainBundle
    // destroys the instance.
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
