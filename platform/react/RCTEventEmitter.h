#pragma once

// A native module that sends events to the JavaScript side. It observes its sources only while the
// JavaScript side listens: startObserving with the first listener, stopObserving after the last
// one (and when the module goes away). Events go out through the module "RCTDeviceEventEmitter",
// method "emit".

#include "platform/foundation/Object.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace react {

class RCTDeviceEventEmitter {
public:
    static void emit(std::string_view eventName, const nlohmann::json& body);
};

class RCTEventEmitter : public foundation::Object {
public:
    ~RCTEventEmitter() override = default;

    virtual std::vector<std::string> supportedEvents() const = 0;
    // An event the module does not support is a programming error: logged, not sent.
    void sendEventWithNameBody(std::string_view eventName, const nlohmann::json& body);

    // The JavaScript side's addListener / removeListeners.
    void addListener(std::string_view eventName);
    void removeListeners(int count);
    bool isObserving() const;

protected:
    virtual void startObserving() {}
    virtual void stopObserving() {}

private:
    mutable std::mutex mutex_;
    int listenerCount_ = 0;
};

} // namespace react
