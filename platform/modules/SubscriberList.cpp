/*
 * Fans each application-delegate event out to the shared, immutable subscriber vector, asking only
 * subscribers whose respondsToSelector claims the event's selector. Plain notifications call
 * subscribers in list order, and open-URL ORs their answers. The user-activity and
 * background-session events give each asked subscriber its own callback. They call the system's
 * single handler only once every asked subscriber has called back, joining restorable objects
 * along the way. State for those joins lives in shared objects captured by the callbacks, so it
 * survives until the last callback runs.
 */
#include "platform/modules/SubscriberList.h"

#include <mutex>
#include <utility>

namespace modules {

namespace {

// Filters in list order; the result's size is the number of callbacks an event must wait for.
Subscribers respondingTo(const Subscribers& subscribers, std::string_view selector)
{
    Subscribers responding;
    for (const auto& subscriber : subscribers) {
        if (subscriber->respondsToSelector(selector))
            responding.push_back(subscriber);
    }
    return responding;
}

// The reports of one user-activity event. The mutex is the event's serial queue: reports are taken
// one at a time, and the last one calls the system's handler on its own thread.
class RestorationReports {
public:
    RestorationReports(std::size_t expected, uikit::RestorationHandler handler)
        : expected_(expected), handler_(std::move(handler)) {}

    // A report without objects still counts toward the total but adds nothing to the joined list.
    void report(const std::optional<uikit::RestorableObjects>& objects)
    {
        uikit::RestorationHandler handler;
        uikit::RestorableObjects joined;
        {
            std::lock_guard lock(mutex_);
            if (objects)
                joined_.insert(joined_.end(), objects->begin(), objects->end());
            // With three expected reports, the first two only append; the third takes the handler
            // and the joined objects.
            if (++reports_ != expected_)
                return;
            handler = std::move(handler_);
            joined = std::move(joined_);
        }
        // Outside the lock, so a handler that reports again cannot deadlock; the count makes it once.
        if (handler)
            handler(std::optional<uikit::RestorableObjects>(std::move(joined)));
    }

private:
    std::mutex mutex_;
    std::size_t expected_;
    std::size_t reports_ = 0;
    uikit::RestorableObjects joined_;
    uikit::RestorationHandler handler_;
};

} // namespace

// A null list becomes an empty one, so the loops below never dereference null.
SubscriberList::SubscriberList(std::shared_ptr<const Subscribers> subscribers)
    : subscribers_(subscribers ? std::move(subscribers) : std::make_shared<const Subscribers>())
{
}

bool SubscriberList::applicationDidFinishLaunchingWithOptions(uikit::UIApplication& application,
                                                              const foundation::DictionaryRef& launchOptions) const
{
    for (const auto& subscriber : *subscribers_) {
        if (subscriber->respondsToSelector(uikit::selectors::didFinishLaunching))
            subscriber->applicationDidFinishLaunchingWithOptions(application, launchOptions);
    }
    // Always true, whatever the subscribers return; their results are ignored.
    return true;
}

bool SubscriberList::applicationOpenURLOptions(uikit::UIApplication& application, const foundation::URL& url,
                                               const foundation::DictionaryRef& options) const
{
    bool handled = false;
    for (const auto& subscriber : *subscribers_) {
        if (subscriber->respondsToSelector(uikit::selectors::openURL))
            handled = subscriber->applicationOpenURLOptions(application, url, options) || handled;
    }
    return handled;
}

bool SubscriberList::applicationContinueUserActivityRestorationHandler(
    uikit::UIApplication& application, const std::shared_ptr<foundation::NSUserActivity>& activity,
    uikit::RestorationHandler restorationHandler) const
{
    // Counted before anyone is asked, so a subscriber that reports at once is measured against the
    // full number.
    const Subscribers asked = respondingTo(*subscribers_, uikit::selectors::continueUserActivity);
    // With no one asked, false is returned and the system's handler is never called.
    if (asked.empty())
        return false;
    auto reports = std::make_shared<RestorationReports>(asked.size(), std::move(restorationHandler));
    bool handled = false;
    for (const auto& subscriber : asked) {
        // Each subscriber gets its own wrapper, and all of them share one reports object that the
        // wrappers keep alive.
        uikit::RestorationHandler own = [reports](const std::optional<uikit::RestorableObjects>& objects) {
            reports->report(objects);
        };
        handled = subscriber->applicationContinueUserActivityRestorationHandler(application, activity, std::move(own)) || handled;
    }
    return handled;
}

void SubscriberList::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    uikit::UIApplication& application, const std::vector<std::uint8_t>& deviceToken) const
{
    for (const auto& subscriber : *subscribers_) {
        if (subscriber->respondsToSelector(uikit::selectors::didRegisterForRemoteNotifications))
            subscriber->applicationDidRegisterForRemoteNotificationsWithDeviceToken(application, deviceToken);
    }
}

void SubscriberList::applicationDidFailToRegisterForRemoteNotificationsWithError(uikit::UIApplication& application,
                                                                                 const foundation::Error& error) const
{
    for (const auto& subscriber : *subscribers_) {
        if (subscriber->respondsToSelector(uikit::selectors::didFailToRegisterForRemoteNotifications))
            subscriber->applicationDidFailToRegisterForRemoteNotificationsWithError(application, error);
    }
}

void SubscriberList::applicationHandleEventsForBackgroundURLSessionCompletionHandler(
    uikit::UIApplication& application, const std::string& identifier, std::function<void()> completionHandler) const
{
    const Subscribers asked = respondingTo(*subscribers_, uikit::selectors::handleEventsForBackgroundURLSession);
    // Nothing will call back, so the completion runs at once here.
    if (asked.empty()) {
        if (completionHandler)
            completionHandler();
        return;
    }
    struct Pending {
        std::mutex mutex;
        std::size_t left;
        std::function<void()> completion;
    };
    auto pending = std::make_shared<Pending>();
    // For two subscribers, left starts at 2; the second callback takes it to 0 and runs the
    // completion.
    pending->left = asked.size();
    pending->completion = std::move(completionHandler);
    for (const auto& subscriber : asked) {
        subscriber->applicationHandleEventsForBackgroundURLSessionCompletionHandler(application, identifier, [pending] {
            std::function<void()> completion;
            {
                std::lock_guard lock(pending->mutex);
                // The zero check makes extra callbacks after completion do nothing instead of
                // wrapping the count below zero.
                if (pending->left == 0 || --pending->left != 0)
                    return;
                completion = std::move(pending->completion);
            }
            // Run outside the lock, so a completion that re-enters cannot deadlock on this mutex.
            if (completion)
                completion();
        });
    }
}

void SubscriberList::didCreateRootView(const std::shared_ptr<uikit::UIView>& rootView) const
{
    for (const auto& subscriber : *subscribers_) {
        // Same filtering as the other events, keyed by the framework's root-view selector.
        if (subscriber->respondsToSelector(selectors::didCreateRootView))
            subscriber->didCreateRootView(rootView);
    }
}

} // namespace modules
