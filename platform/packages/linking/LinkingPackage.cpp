/*
 * Keeps the latest received link in one process-wide, mutex-guarded optional. The subscriber
 * overwrites it on each opened URL or qualifying web activity, and the module returns a copy of
 * it, so only the most recent link is ever visible.
 */
#include "platform/packages/linking/LinkingPackage.h"

#include <mutex>

namespace packages {

namespace {

// Written on the main thread by the subscriber, read by the module from the JavaScript thread.
class CurrentLink {
public:
    void set(foundation::URL url)
    {
        std::lock_guard lock(mutex_);
        url_ = std::move(url);
    }

    std::optional<foundation::URL> get() const
    {
        std::lock_guard lock(mutex_);
        // Returns a copy made under the lock, so the reader gets a whole value even while the
        // subscriber writes.
        return url_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<foundation::URL> url_;
};

CurrentLink& currentLink()
{
    static auto* const link = new CurrentLink;
    return *link;
}

} // namespace

modules::ModuleDefinition LinkingModule::definition() const
{
    return {"NativeDeepLinks", {"currentLink"}, {"onLink"}};
}

std::optional<foundation::URL> LinkingModule::linkingURL() const
{
    return currentLink().get();
}

bool LinkingSubscriber::respondsToSelector(std::string_view selector) const
{
    return selector == uikit::selectors::openURL || selector == uikit::selectors::continueUserActivity
        || modules::ApplicationDelegateSubscriber::respondsToSelector(selector);
}

bool LinkingSubscriber::applicationOpenURLOptions(uikit::UIApplication&, const foundation::URL& url,
                                                  const foundation::DictionaryRef&)
{
    currentLink().set(url);
    // False leaves the URL unclaimed; SubscriberList answers true only if another subscriber does.
    return false;
}

bool LinkingSubscriber::applicationContinueUserActivityRestorationHandler(
    uikit::UIApplication&, const std::shared_ptr<foundation::NSUserActivity>& activity, uikit::RestorationHandler)
{
    // A null activity, another activity type or a missing page URL leaves the current link
    // unchanged.
    if (activity && activity->activityType() == foundation::NSUserActivityTypeBrowsingWeb && activity->webpageURL())
        currentLink().set(*activity->webpageURL());
    return false;
}

} // namespace packages
