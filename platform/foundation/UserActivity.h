#pragma once

// A user activity handed to the app to continue (NSUserActivity): its type and, for web browsing,
// the web page's URL.

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

#include <optional>
#include <string>

namespace foundation {

inline constexpr std::string_view NSUserActivityTypeBrowsingWeb = "NSUserActivityTypeBrowsingWeb";

class NSUserActivity : public Object {
public:
    explicit NSUserActivity(std::string activityType, std::optional<URL> webpageURL = std::nullopt)
        : activityType_(std::move(activityType)), webpageURL_(std::move(webpageURL)) {}

    const std::string& activityType() const { return activityType_; }
    const std::optional<URL>& webpageURL() const { return webpageURL_; }

private:
    std::string activityType_;
    std::optional<URL> webpageURL_;
};

} // namespace foundation
