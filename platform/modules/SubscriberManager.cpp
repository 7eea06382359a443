/*
 * Keeps the process-wide subscriber list as a shared, copy-on-write vector behind a mutex, and
 * forwards each SubscriberManager event to a SubscriberList built on a fresh snapshot of it. A
 * hook that runs at class loading fills the list: first the framework's own subscriber, then each
 * subscriber class the app's modules provider names, then that provider's React delegate handler
 * entries. Registration replaces the list under the lock. Reading only copies the pointer, so
 * dispatch never holds the lock while subscribers run. The file also registers the bridge module
 * with the React runtime.
 */
#include "platform/modules/SubscriberManager.h"

#include "platform/foundation/ClassRegistry.h"
#include "platform/modules/FrameworkSubscriber.h"
#include "platform/modules/ModuleFrameworkBridgeModule.h"
#include "platform/modules/ModulesProviderBase.h"
#include "platform/modules/ReactDelegateHandler.h"
#include "platform/react/RCTModuleClasses.h"

#include <mutex>

namespace modules {

namespace {

class Registry {
public:
    // Copies the current list, appends to the copy and swaps the pointer, so a snapshot already
    // handed out never changes. With two subscribers registered, a third append copies both and
    // publishes a three-element vector.
    void append(std::shared_ptr<ApplicationDelegateSubscriber> subscriber)
    {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<Subscribers>(*list_);
        next->push_back(std::move(subscriber));
        list_ = std::move(next);
    }

    // The caller shares ownership of the vector, so it outlives a later append that replaces
    // list_.
    std::shared_ptr<const Subscribers> snapshot() const
    {
        std::lock_guard lock(mutex_);
        return list_;
    }

private:
    // Mutable so that the const snapshot can lock it.
    mutable std::mutex mutex_;
    // Replaced, never changed in place: a snapshot stays valid while others register.
    std::shared_ptr<const Subscribers> list_ = std::make_shared<const Subscribers>();
};

// A function-local static is built on the first call, so the hook that runs before main can use it
// whatever order static objects are initialised in.
Registry& registry()
{
    // Never destroyed: events that arrive while the process exits still find the list.
    static Registry* const instance = new Registry;
    return *instance;
}

// Runs before main. The main bundle is not configured yet then, so the qualified lookup finds
// nothing and the plain name finds the app's manifest.
void registerSubscribersAtClassLoading()
{
    // Registration order is list order: this subscriber is appended before any of the provider's,
    // so it is offered every event first.
    auto own = std::make_shared<FrameworkSubscriber>();
    auto provider = modulesProviderNamed(kAppModulesProviderName);
    SubscriberManager::registerSubscriber(std::move(own));
    for (const foundation::Class* subscriberClass : provider->subscriberClasses()) {
        // A class whose instance is not an ApplicationDelegateSubscriber casts to null and is
        // skipped instead of registered.
        auto subscriber = std::dynamic_pointer_cast<ApplicationDelegateSubscriber>(subscriberClass->createInstance());
        if (subscriber)
            SubscriberManager::registerSubscriber(std::move(subscriber));
    }
    registerReactDelegateHandlers(provider->reactDelegateHandlerEntries());
}

} // namespace

// The framework's registrations before main sit in this file because every app links it (its
// delegate forwards here); a file nothing refers to would be dropped from the static library.
FOUNDATION_CLASS_LOAD_HOOK(&registerSubscribersAtClassLoading);
RCT_REGISTER_MODULE(ModuleFrameworkBridgeModule::classObject(), kBridgeModuleName, true);

void SubscriberManager::registerSubscriber(std::shared_ptr<ApplicationDelegateSubscriber> subscriber)
{
    // Appended before being told, so a snapshot taken inside didRegisterSubscriber already
    // contains this subscriber.
    registry().append(subscriber);
    if (subscriber->respondsToSelector(selectors::didRegisterSubscriber))
        subscriber->didRegisterSubscriber();
}

SubscriberList SubscriberManager::subscribers()
{
    return SubscriberList(registry().snapshot());
}

// Each forwarder builds its SubscriberList anew, so two events in a row may see different lists if
// a registration falls between them.
bool SubscriberManager::applicationDidFinishLaunchingWithOptions(uikit::UIApplication& application,
                                                                 const foundation::DictionaryRef& launchOptions)
{
    return subscribers().applicationDidFinishLaunchingWithOptions(application, launchOptions);
}

bool SubscriberManager::applicationOpenURLOptions(uikit::UIApplication& application, const foundation::URL& url,
                                                  const foundation::DictionaryRef& options)
{
    return subscribers().applicationOpenURLOptions(application, url, options);
}

bool SubscriberManager::applicationContinueUserActivityRestorationHandler(
    uikit::UIApplication& application, const std::shared_ptr<foundation::NSUserActivity>& activity,
    uikit::RestorationHandler restorationHandler)
{
    return subscribers().applicationContinueUserActivityRestorationHandler(application, activity,
                                                                           std::move(restorationHandler));
}

void SubscriberManager::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    uikit::UIApplication& application, const std::vector<std::uint8_t>& deviceToken)
{
    subscribers().applicationDidRegisterForRemoteNotificationsWithDeviceToken(application, deviceToken);
}

void SubscriberManager::applicationDidFailToRegisterForRemoteNotificationsWithError(uikit::UIApplication& application,
                                                                                    const foundation::Error& error)
{
    subscribers().applicationDidFailToRegisterForRemoteNotificationsWithError(application, error);
}

void SubscriberManager::applicationHandleEventsForBackgroundURLSessionCompletionHandler(
    uikit::UIApplication& application, const std::string& identifier, std::function<void()> completionHandler)
{
    subscribers().applicationHandleEventsForBackgroundURLSessionCompletionHandler(application, identifier,
                                                                                 std::move(completionHandler));
}

void SubscriberManager::didCreateRootView(const std::shared_ptr<uikit::UIView>& rootView)
{
    subscribers().didCreateRootView(rootView);
}

} // namespace modules
