/*
 * Keeps the process-wide module table: one vector of registrations behind one mutex. It is seeded
 * with six placeholder core classes plus ImageLoader and Networking, then extended by static
 * registrars and tests through RCTRegisterModule. Lookups match names exactly and return copies,
 * so no caller holds a reference into the vector while another thread changes it. Each name
 * appears at most once, because registering a known name overwrites that entry where it stands.
 */
#include "platform/react/RCTModuleClasses.h"

#include "platform/react/RCTImageLoader.h"
#include "platform/react/RCTNetworking.h"

#include <algorithm>
#include <mutex>

namespace react {
namespace {

// React Native's own modules that the app's lists name; they hold no behaviour here.
class RCTCoreModule : public foundation::Object {};

// Name is a template argument, so each distinct array gets its own function and its own static
// Class, named "RCT" followed by the array's text.
template <const char* Name>
const foundation::Class& coreModuleClass()
{
    static const foundation::Class cls(std::string("RCT") + Name, nullptr, &foundation::makeInstance<RCTCoreModule>);
    return cls;
}

constexpr char kAccessibilityManager[] = "AccessibilityManager";
constexpr char kAppearance[] = "Appearance";
constexpr char kAppState[] = "AppState";
constexpr char kDeviceInfo[] = "DeviceInfo";
constexpr char kPlatformConstants[] = "PlatformConstants";
constexpr char kStatusBarManager[] = "StatusBarManager";

struct Table {
    // substr(3) strips the "RCT" prefix that coreModuleClass added; for example "RCTAppState" is
    // registered as "AppState".
    Table()
    {
        // Part of the table itself, not static registrations: nothing can drop them at link time.
        for (const auto* cls : {&coreModuleClass<kAccessibilityManager>(), &coreModuleClass<kAppearance>(),
                                &coreModuleClass<kAppState>(), &coreModuleClass<kDeviceInfo>(),
                                &coreModuleClass<kPlatformConstants>(), &coreModuleClass<kStatusBarManager>()})
            entries.push_back({cls->name().substr(3), cls, false});
        // These classObject calls build those statics here, during the first table() call, if
        // nothing built them earlier.
        entries.push_back({"ImageLoader", &RCTImageLoader::classObject(), false});
        entries.push_back({"Networking", &RCTNetworking::classObject(), false});
    }
    std::mutex mutex;
    // Order matters: RCTEagerModuleNames returns names in this order.
    std::vector<RCTModuleRegistration> entries; // registration order
};

Table& table()
{
    // Filled from static initialisers in other files: built on first use, never destroyed.
    static Table* const instance = new Table();
    return *instance;
}

} // namespace

void RCTRegisterModule(const foundation::Class& moduleClass, std::string_view moduleName, bool requiresEagerSetup)
{
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto existing = std::find_if(t.entries.begin(), t.entries.end(), [&](const auto& e) { return e.moduleName == moduleName; });
    RCTModuleRegistration entry{std::string(moduleName), &moduleClass, requiresEagerSetup};
    // Replacing in place keeps the old position; for example, overriding "Networking" leaves it
    // eighth, so eager order does not shift.
    if (existing != t.entries.end())
        *existing = std::move(entry);
    else
        t.entries.push_back(std::move(entry));
}

void RCTUnregisterModule(std::string_view moduleName)
{
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // Removes every entry with that name; an unknown name leaves the table unchanged.
    std::erase_if(t.entries, [&](const auto& e) { return e.moduleName == moduleName; });
}

std::optional<RCTModuleRegistration> RCTModuleRegistrationNamed(std::string_view moduleName)
{
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto found = std::find_if(t.entries.begin(), t.entries.end(), [&](const auto& e) { return e.moduleName == moduleName; });
    if (found == t.entries.end())
        return std::nullopt;
    // A copy, so later registrations or removals do not alter what the caller holds.
    return *found;
}

std::vector<std::string> RCTEagerModuleNames()
{
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // Names are copied out under the lock, so a caller may register modules while it walks the
    // result.
    std::vector<std::string> names;
    for (const auto& e : t.entries)
        if (e.requiresEagerSetup)
            names.push_back(e.moduleName);
    return names;
}

} // namespace react
