#pragma once

// The deep-linking package: its module, which tells the JavaScript side the current link, and its
// subscriber, which records each link the app receives (an opened URL, or the web page URL of a
// web-browsing activity) as the current link. The subscriber claims nothing, so the runtime's own
// linking still gets every URL.

#include "platform/foundation/URL.h"
#include "platform/modules/ApplicationDelegateSubscriber.h"
#include "platform/modules/Module.h"

#include <optional>

namespace packages {

class LinkingModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "LinkingModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override;

    // The last link the app received, or nullopt before any.
    std::optional<foundation::URL> linkingURL() const;
};

class LinkingSubscriber final : public modules::ApplicationDelegateSubscriber {
public:
    static constexpr std::string_view kClassName = "LinkingSubscriber";
    static const foundation::Class& classObject() { return modules::subscriberClassObject<LinkingSubscriber>(); }

    bool respondsToSelector(std::string_view selector) const override;
    bool applicationOpenURLOptions(uikit::UIApplication& application, const foundation::URL& url,
                                   const foundation::DictionaryRef& options) override;
    bool applicationContinueUserActivityRestorationHandler(uikit::UIApplication& application,
                                                           const std::shared_ptr<foundation::NSUserActivity>& activity,
                                                           uikit::RestorationHandler restorationHandler) override;
};

} // namespace packages
