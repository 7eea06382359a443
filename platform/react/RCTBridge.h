#pragma once

// The legacy bridge, used while the new architecture is off: it asks its delegate for the bundle's
// source URL once at set-up and keeps it.

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

#include <optional>

namespace react {

class RCTBridge : public foundation::Object {
public:
    const std::optional<foundation::URL>& bundleURL() const { return bundleURL_; }
    void setBundleURL(std::optional<foundation::URL> url) { bundleURL_ = std::move(url); }

private:
    std::optional<foundation::URL> bundleURL_;
};

} // namespace react
