#pragma once

// The module framework's own subscriber, registered first at class loading. It watches opened URLs
// and continued user activities but claims none of them, so the app's routing goes on as if it
// were not there.

#include "platform/modules/ApplicationDelegateSubscriber.h"

namespace modules {

class FrameworkSubscriber final : public ApplicationDelegateSubscriber {
public:
    static constexpr std::string_view kClassName = "FrameworkSubscriber";
    static const foundation::Class& classObject() { return subscriberClassObject<FrameworkSubscriber>(); }

    bool respondsToSelector(std::string_view selector) const override;
    bool applicationOpenURLOptions(uikit::UIApplication& application, const foundation::URL& url,
                                   const foundation::DictionaryRef& options) override;
    bool applicationContinueUserActivityRestorationHandler(uikit::UIApplication& application,
                                                           const std::shared_ptr<foundation::NSUserActivity>& activity,
                                                           uikit::RestorationHandler restorationHandler) override;
};

} // namespace modules
