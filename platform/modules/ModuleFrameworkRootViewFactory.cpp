/*
 * Lets registered react-delegate handlers override the bundle URL and relays each new root view to
 * SubscriberManager.
 */
#include "platform/modules/ModuleFrameworkRootViewFactory.h"

#include "platform/modules/ReactDelegateHandler.h"
#include "platform/modules/SubscriberManager.h"

namespace modules {

std::optional<foundation::URL> ModuleFrameworkRootViewFactory::bundleURL()
{
    // Handlers are tried in registration order on one snapshot; the first non-empty URL wins.
    for (const auto& handler : *reactDelegateHandlers()) {
        if (auto url = handler->bundleURL())
            return url;
    }
    return react::RCTRootViewFactory::bundleURL();
}

void ModuleFrameworkRootViewFactory::didCreateRootView(const std::shared_ptr<uikit::UIView>& rootView)
{
    SubscriberManager::didCreateRootView(rootView);
}

} // namespace modules
