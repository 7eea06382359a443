#pragma once

// The cloud services client (app configuration, analytics, crash reports, push messages). The app
// configures its default instance once at launch.

#include <string>
#include <optional>

namespace cloud {

class CloudServicesClient {
public:
    // Configures the default instance from the app bundle's service settings file. Calling it
    // twice is a programming error, as on the platform.
    static void configure();
    // The default instance, or nullptr before configure().
    static CloudServicesClient* defaultInstance();

    const std::string& projectIdentifier() const { return projectIdentifier_; }

private:
    std::string projectIdentifier_;
};

} // namespace cloud
