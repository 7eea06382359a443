#pragma once

// The cloud services client (app configuration, analytics, crash reports, push messages). The app
// configures its default instance once at launch from the service settings file that the app bundle
// carries ("CloudServices.plist"). Main thread.

#include "platform/foundation/Error.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace cloud {

inline constexpr std::string_view kSettingsFileName = "CloudServices.plist";

struct CloudServicesOptions {
    std::string projectIdentifier;
    std::string applicationIdentifier;
};

class CloudServicesClient {
public:
    // Configures the default instance. A missing or incomplete settings file is logged and leaves
    // the client unconfigured; the app goes on without cloud services. A second call is ignored
    // with a log line.
    static void configure();
    // The default instance, or nullptr while unconfigured.
    static const CloudServicesClient* defaultInstance();

    const CloudServicesOptions& options() const { return options_; }

    // Reads the settings file of an app bundle folder.
    static foundation::Expected<CloudServicesOptions> readOptions(const std::filesystem::path& appBundle);

private:
    explicit CloudServicesClient(CloudServicesOptions options) : options_(std::move(options)) {}
    CloudServicesOptions options_;
};

} // namespace cloud
