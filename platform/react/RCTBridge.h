#pragma once

// The legacy bridge, used while the new architecture is off. At set-up it asks its delegate once
// for the bundle's source URL and keeps it, then has the delegate load the source and starts a
// JavaScript instance on it. Main thread.

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/react/RCTJavaScriptLoader.h"
#include "platform/react/RCTTurboModuleManagerDelegate.h"

#include <memory>
#include <optional>

namespace react {

class RCTBridge;
class RCTInstance;

class RCTBridgeDelegate {
public:
    virtual ~RCTBridgeDelegate() = default;
    virtual std::optional<foundation::URL> sourceURLForBridge(RCTBridge& bridge) = 0;
    // loadSourceForBridge:onProgress:onComplete:
    virtual void loadSourceForBridgeOnProgressOnComplete(RCTBridge& bridge, const RCTSourceLoadProgressBlock& onProgress,
                                                         const RCTSourceLoadBlock& onComplete) = 0;
};

class RCTBridge : public foundation::Object {
public:
    RCTBridge() = default;
    // Both held weakly.
    RCTBridge(std::weak_ptr<RCTBridgeDelegate> delegate, std::weak_ptr<RCTTurboModuleManagerDelegate> moduleDelegate);

    const std::optional<foundation::URL>& bundleURL() const { return bundleURL_; }
    void setBundleURL(std::optional<foundation::URL> url) { bundleURL_ = std::move(url); }

    // Asks the delegate for the source URL, then loads through it and starts the instance.
    void setUp();
    // nullptr before setUp().
    const std::shared_ptr<RCTInstance>& instance() const { return instance_; }

private:
    std::weak_ptr<RCTBridgeDelegate> delegate_;
    std::weak_ptr<RCTTurboModuleManagerDelegate> moduleDelegate_;
    std::optional<foundation::URL> bundleURL_;
    std::shared_ptr<RCTInstance> instance_;
};

} // namespace react
