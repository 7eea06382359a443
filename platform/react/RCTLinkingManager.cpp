/*
 * Connects application-delegate callbacks to the JavaScript event "url". The static callbacks post
 * an RCTOpenURLNotification that carries the URL's absolute string, and any module instance that
 * is observing turns each such notification into an event. startObserving and stopObserving share
 * observer_ under observerMutex_, so each instance has at most one registered token, and the
 * destructor removes it. Posting needs no instance; a URL posted while no instance observes is
 * never turned into an event here.
 */
#include "platform/react/RCTLinkingManager.h"

#include "platform/foundation/ClassRegistry.h"
#include "platform/react/RCTModuleClasses.h"

namespace react {

namespace {

void postURL(const foundation::URL& url)
{
    // The sender is the class object because the static callbacks have no instance; the userInfo
    // dictionary becomes the event body in handleOpenURLNotification.
    foundation::NSNotificationCenter::defaultCenter().postNotificationName(
        RCTOpenURLNotification, &RCTLinkingManager::classObject(),
        foundation::makeDictionary({{"url", url.absoluteString()}}));
}

} // namespace

const foundation::Class& RCTLinkingManager::classObject()
{
    // A function-local static, built once on first call under C++ initialisation rules; the
    // registrations below and postURL all use this same object.
    static const foundation::Class cls("RCTLinkingManager", nullptr, &foundation::makeInstance<RCTLinkingManager>);
    return cls;
}

FOUNDATION_REGISTER_CLASS("RCTLinkingManager", RCTLinkingManager::classObject());
// false: the module is not listed by RCTEagerModuleNames.
RCT_REGISTER_MODULE(RCTLinkingManager::classObject(), kLinkingModuleName, false);

RCTLinkingManager::~RCTLinkingManager()
{
    stopObserving();
}

bool RCTLinkingManager::applicationOpenURLOptions(uikit::UIApplication&, const foundation::URL& url,
                                                  const foundation::DictionaryRef&)
{
    postURL(url);
    return true;
}

bool RCTLinkingManager::applicationContinueUserActivityRestorationHandler(
    uikit::UIApplication&, const std::shared_ptr<foundation::NSUserActivity>& activity, const uikit::RestorationHandler&)
{
    // A null activity, any other activity type, or an activity without a web page URL posts
    // nothing; the result is true either way.
    if (activity && activity->activityType() == foundation::NSUserActivityTypeBrowsingWeb && activity->webpageURL())
        postURL(*activity->webpageURL());
    return true;
}

void RCTLinkingManager::handleOpenURLNotification(const foundation::NSNotification& notification)
{
    // A notification without userInfo still emits "url", with an empty object as its body.
    sendEventWithNameBody("url", notification.userInfo ? *notification.userInfo : nlohmann::json::object());
}

void RCTLinkingManager::startObserving()
{
    std::lock_guard lock(observerMutex_);
    // Repeated start calls keep the first token; a second registration would emit each URL twice.
    if (observer_)
        return;
    // The center holds the module weakly: a module that goes away stops receiving at once.
    std::weak_ptr<RCTLinkingManager> weakSelf = std::static_pointer_cast<RCTLinkingManager>(shared_from_this());
    // shared_from_this throws std::bad_weak_ptr unless a shared_ptr owns this module, so observing
    // needs shared ownership.
    observer_ = foundation::NSNotificationCenter::defaultCenter().addObserverForName(
        std::string(RCTOpenURLNotification), [weakSelf](const foundation::NSNotification& notification) {
            if (auto self = weakSelf.lock())
                self->handleOpenURLNotification(notification);
        });
}

void RCTLinkingManager::stopObserving()
{
    std::lock_guard lock(observerMutex_);
    if (observer_)
        foundation::NSNotificationCenter::defaultCenter().removeObserver(*observer_);
    // Cleared after removal so a later startObserving registers afresh, and a second stop finds
    // nothing to remove.
    observer_.reset();
}

} // namespace react
