#pragma once

// The bridgeless runtime host (RCTHost). It asks its bundle-URL provider once at start() and once
// on every reload, each time before it creates a new JavaScript instance: a present answer that
// differs from the current bundle URL replaces it; no answer, or the same one, keeps the current
// one (none at first). The host is a reload listener: a reload runs on the thread that triggered
// it. Starts and reloads are serialised. The first host of the process adds the system command
// "reload", which triggers React Native's reload broadcast.

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/react/RCTInstance.h"
#include "platform/react/RCTReloadCommand.h"
#include "platform/react/RCTTurboModuleManagerDelegate.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace react {

class RCTHost : public foundation::Object, public RCTReloadListener {
public:
    using BundleURLProvider = std::function<std::optional<foundation::URL>()>;

    // The delegate (React Native's factory) is held weakly.
    explicit RCTHost(std::weak_ptr<RCTTurboModuleManagerDelegate> delegate);

    void setBundleURLProvider(BundleURLProvider provider);
    // Registers the host for reloads, asks for the bundle URL and starts the first instance.
    // The host must be owned by a shared_ptr.
    void start();
    void didReceiveReloadCommand() override;

    std::optional<foundation::URL> bundleURL() const;
    // The current instance; nullptr before start().
    std::shared_ptr<RCTInstance> instance() const;

private:
    void startInstance();

    std::weak_ptr<RCTTurboModuleManagerDelegate> delegate_;
    std::mutex startMutex_; // held through a whole start or reload
    mutable std::mutex mutex_; // guards the members below
    BundleURLProvider bundleURLProvider_;
    std::optional<foundation::URL> bundleURL_;
    std::shared_ptr<RCTInstance> instance_;
};

} // namespace react
