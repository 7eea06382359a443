/*
 * Reads the project and application identifiers from the bundle's settings property list and, in
 * configure, publishes one client built from them through an atomic pointer that defaultInstance
 * reads. The release store in configure pairs with the acquire loads, so a reader that sees the
 * pointer also sees the client's options.
 */
#include "platform/cloud/CloudServicesClient.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

#include <atomic>

namespace cloud {

namespace {
// Null until configure succeeds; nothing in this file resets it or deletes the client.
std::atomic<const CloudServicesClient*> gDefaultInstance{nullptr};
} // namespace

foundation::Expected<CloudServicesOptions> CloudServicesClient::readOptions(const std::filesystem::path& appBundle)
{
    const auto file = appBundle / kSettingsFileName;
    auto settings = foundation::readPropertyList(file);
    if (!settings)
        return foundation::makeError(settings.error().message);
    // A missing key and a value that is not a string both give an empty string, which the check
    // below treats as absent: a ProjectIdentifier of 42 is refused.
    auto text = [&](const char* key) -> std::string {
        auto entry = settings->find(key);
        return entry != settings->end() && entry->is_string() ? entry->get<std::string>() : std::string();
    };
    CloudServicesOptions options{text("ProjectIdentifier"), text("AppIdentifier")};
    if (options.projectIdentifier.empty() || options.applicationIdentifier.empty())
        return foundation::makeError(file.string() + ": ProjectIdentifier and AppIdentifier are required");
    return options;
}

void CloudServicesClient::configure()
{
    // A failed first call stores nothing, so a later call reads the file again.
    if (gDefaultInstance.load(std::memory_order_acquire)) {
        foundation::NSLog("[CloudServices] Configured already; a second configure is ignored.");
        return;
    }
    auto options = readOptions(foundation::Bundle::mainBundle().bundlePath());
    if (!options) {
        foundation::NSLog("[CloudServices] Not configured: " + options.error().message);
        return;
    }
    // Lives for the process.
    gDefaultInstance.store(new CloudServicesClient(std::move(*options)), std::memory_order_release);
}

const CloudServicesClient* CloudServicesClient::defaultInstance()
{
    return gDefaultInstance.load(std::memory_order_acquire);
}

} // namespace cloud
