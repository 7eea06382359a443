#pragma once

// React Native's reload broadcast (RCTReloadCommand). Listeners are held weakly; triggering a
// reload calls every live listener on the calling thread, in registration order. The system
// command "reload" on standard input triggers it on the main thread.

#include <memory>
#include <string_view>

namespace react {

class RCTReloadListener {
public:
    virtual ~RCTReloadListener() = default;
    virtual void didReceiveReloadCommand() = 0;
};

void RCTRegisterReloadCommandListener(const std::shared_ptr<RCTReloadListener>& listener);
// reason names the requester; listeners are called outside any lock, so one may register another.
void RCTTriggerReloadCommandListeners(std::string_view reason);

} // namespace react
