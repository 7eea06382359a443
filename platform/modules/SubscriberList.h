#pragma once

// Offers application events to one fixed list of subscribers: in list order, only to those that
// answer respondsToSelector for the event's callback, with no early stop. SubscriberManager's
// class-level operations use a snapshot of the registered list; tests use lists of their own.
// The list is immutable, so one SubscriberList may be used from any thread.

#include "platform/modules/ApplicationDelegateSubscriber.h"

#include <memory>
#include <vector>

namespace modules {

using Subscribers = std::vector<std::shared_ptr<ApplicationDelegateSubscriber>>;

class SubscriberList {
public:
    explicit SubscriberList(std::shared_ptr<const Subscribers> subscribers);

    const Subscribers& subscribers() const { return *subscribers_; }

    // The options reach every subscriber as the same object (nil stays nil). Answers are ignored;
    // the answer is true.
    bool applicationDidFinishLaunchingWithOptions(uikit::UIApplication& application,
                                                  const foundation::DictionaryRef& launchOptions) const;
    // Every URL-handling subscriber is asked, also after one has answered true; true if any did.
    bool applicationOpenURLOptions(uikit::UIApplication& application, const foundation::URL& url,
                                   const foundation::DictionaryRef& options) const;
    // Each subscriber that is asked gets a handler of its own. The given handler is called at most
    // once: when the reports made through those handlers reach the number of subscribers asked, on
    // the thread of the last report, with the joined list of every report that carried one (present
    // even when empty). Never called when no subscriber is asked or one never reports.
    bool applicationContinueUserActivityRestorationHandler(uikit::UIApplication& application,
                                                           const std::shared_ptr<foundation::NSUserActivity>& activity,
                                                           uikit::RestorationHandler restorationHandler) const;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(uikit::UIApplication& application,
                                                                    const std::vector<std::uint8_t>& deviceToken) const;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(uikit::UIApplication& application,
                                                                    const foundation::Error& error) const;
    // The completion handler runs once, when every subscriber that was handed it has called its
    // own; at once when none handles the event, since the system waits for it.
    void applicationHandleEventsForBackgroundURLSessionCompletionHandler(uikit::UIApplication& application,
                                                                         const std::string& identifier,
                                                                         std::function<void()> completionHandler) const;
    void didCreateRootView(const std::shared_ptr<uikit::UIView>& rootView) const;

private:
    std::shared_ptr<const Subscribers> subscribers_;
};

} // namespace modules
