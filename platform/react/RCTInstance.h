#pragma once

// One JavaScript runtime instance (RCTInstance): its module registry and its bundle. start() runs
// on the calling thread: it sets up the modules flagged for eager set-up and, while
// enableMainQueueModulesOnIOS is on, the delegate's main-queue modules on the main queue, then
// loads the bundle and reports the load on the JavaScript output.

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/react/RCTJavaScriptLoader.h"
#include "platform/react/RCTTurboModuleManager.h"

#include <functional>
#include <memory>

namespace react {

class RCTInstance : public foundation::Object {
public:
    using SourceLoader = std::function<foundation::Expected<RCTSource>()>;

    explicit RCTInstance(std::weak_ptr<RCTTurboModuleManagerDelegate> delegate);

    // Writes "bundle-loaded" with the URL and size read, or "bundle-load-failed" with the error.
    void start(const SourceLoader& loadSource);

    const std::shared_ptr<RCTTurboModuleManager>& moduleRegistry() const { return moduleRegistry_; }

private:
    void setUpMainQueueModules();

    std::weak_ptr<RCTTurboModuleManagerDelegate> delegate_;
    std::shared_ptr<RCTTurboModuleManager> moduleRegistry_;
};

} // namespace react
