/*
 * Counts JavaScript listeners under a mutex and turns the first add and the last removal into
 * startObserving and stopObserving. Sends are checked against supportedEvents and forwarded to the
 * shared JavaScript output.
 */
#include "platform/react/RCTEventEmitter.h"

#include "platform/react/JavaScriptOutput.h"
#include "platform/react/RCTLog.h"

#include <algorithm>

namespace react {

void RCTDeviceEventEmitter::emit(std::string_view eventName, const nlohmann::json& body)
{
    JavaScriptOutput::shared().emitWithBody(eventName, body);
}

void RCTEventEmitter::sendEventWithNameBody(std::string_view eventName, const nlohmann::json& body)
{
    const auto events = supportedEvents();
    // supportedEvents() is called and copied on every send, then scanned linearly.
    if (std::find(events.begin(), events.end(), eventName) == events.end()) {
        RCTLogError("`" + std::string(eventName) + "` is not a supported event type");
        return;
    }
    RCTDeviceEventEmitter::emit(eventName, body);
}

void RCTEventEmitter::addListener(std::string_view)
{
    bool first;
    {
        std::lock_guard lock(mutex_);
        first = listenerCount_++ == 0;
    }
    // Called after the lock is released, so an override may call isObserving() without deadlocking
    // on the non-recursive mutex.
    if (first)
        startObserving();
}

void RCTEventEmitter::removeListeners(int count)
{
    bool last;
    {
        std::lock_guard lock(mutex_);
        const int before = listenerCount_;
        // A negative count counts as zero, and the total never drops below zero. Removing 3 with 2
        // listeners gives 0 and stops once; removing with 0 listeners stops nothing.
        listenerCount_ = std::max(0, listenerCount_ - std::max(0, count));
        last = before > 0 && listenerCount_ == 0;
    }
    if (last)
        stopObserving();
}

bool RCTEventEmitter::isObserving() const
{
    std::lock_guard lock(mutex_);
    return listenerCount_ > 0;
}

} // namespace react
