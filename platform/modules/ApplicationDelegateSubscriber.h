#pragma once

// The module framework's base subscriber: an application delegate whose callbacks are all optional,
// plus two hooks of the framework's own. The framework asks respondsToSelector before it sends any
// of them, so a subscriber answers true exactly for what it implements.

#include "platform/foundation/Class.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <string>
#include <string_view>

namespace modules {

namespace selectors {
inline constexpr std::string_view didCreateRootView = "didCreateRootView:";
inline constexpr std::string_view didRegisterSubscriber = "didRegisterSubscriber";
} // namespace selectors

class ApplicationDelegateSubscriber : public uikit::UIApplicationDelegate {
public:
    static const foundation::Class& classObject();

    // Receives the runtime's root view when it is created (main thread).
    virtual void didCreateRootView(const std::shared_ptr<uikit::UIView>&) {}
    // Called right after the subscriber has joined the framework's list.
    virtual void didRegisterSubscriber() {}
};

// The class object of a subscriber class T that declares kClassName; the framework creates
// subscribers from it with the plain initialiser.
template <typename T>
const foundation::Class& subscriberClassObject()
{
    static const foundation::Class cls(std::string(T::kClassName), &ApplicationDelegateSubscriber::classObject(),
                                       &foundation::makeInstance<T>);
    return cls;
}

} // namespace modules
