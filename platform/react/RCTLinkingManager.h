#pragma once

// React Native's linking component. Its class operations take the URLs and user activities that
// the application delegate hands over and post them as "RCTOpenURLNotification"; its module
// instance, while the JavaScript side listens, turns each such notification into the event "url"
// with the body {"url": absolute string}.

#include "platform/foundation/Class.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/react/RCTEventEmitter.h"
#include "platform/uikit/UIApplicationDelegate.h"

#include <optional>

namespace react {

inline constexpr std::string_view RCTOpenURLNotification = "RCTOpenURLNotification";
inline constexpr std::string_view kLinkingModuleName = "LinkingManager";

class RCTLinkingManager : public RCTEventEmitter {
public:
    static const foundation::Class& classObject();

    ~RCTLinkingManager() override;

    // Posts the URL; ignores application and options. Always true.
    static bool applicationOpenURLOptions(uikit::UIApplication& application, const foundation::URL& url,
                                          const foundation::DictionaryRef& options);
    // Posts the web page URL of a web-browsing activity, nothing for any other activity. Never calls
    // or keeps the restoration handler. Always true.
    static bool applicationContinueUserActivityRestorationHandler(uikit::UIApplication& application,
                                                                  const std::shared_ptr<foundation::NSUserActivity>& activity,
                                                                  const uikit::RestorationHandler& restorationHandler);

    std::vector<std::string> supportedEvents() const override { return {"url"}; }
    void handleOpenURLNotification(const foundation::NSNotification& notification);

protected:
    void startObserving() override;
    void stopObserving() override;

private:
    std::mutex observerMutex_;
    std::optional<foundation::NSNotificationCenter::Token> observer_;
};

} // namespace react
