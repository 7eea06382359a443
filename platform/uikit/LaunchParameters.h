#pragma once

// The simulated device's launch parameters, read from the command line:
//   --container DIR   the app's data container (created when missing); without it, a folder named
//                     after the bundle identifier under an absolute XDG_DATA_HOME, else under an
//                     absolute HOME's .local/share, else none: the launch is refused
//   --app DIR         the app bundle folder
//   --url URL         launch as if opened with URL
//   --screen WxH      the main screen's bounds in points
//   --run-for SECONDS end the main loop that long after the launch

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Geometry.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace uikit {

struct LaunchParameters {
    std::filesystem::path container;
    std::filesystem::path appBundle;
    std::optional<foundation::URL> url;
    CGRect screen{0, 0, 390, 844};
    std::optional<std::chrono::nanoseconds> runFor;

    // nil without --url; otherwise {"UIApplicationLaunchOptionsURLKey": absolute string}.
    foundation::DictionaryRef launchOptions() const;
};

struct LaunchParametersResult {
    enum class Outcome { Launch, Help, Error };
    Outcome outcome = Outcome::Launch;
    LaunchParameters parameters;
    // The help text, or the error message naming the option.
    std::string message;
};

// defaultAppBundle is where the app bundle lies when --app is not given.
LaunchParametersResult parseLaunchParameters(int argc, const char* const argv[],
                                             const std::filesystem::path& defaultAppBundle);

// "390x844" -> 390 by 844 points; both sides positive and finite.
foundation::Expected<CGRect> parseScreenSize(std::string_view text);

} // namespace uikit
