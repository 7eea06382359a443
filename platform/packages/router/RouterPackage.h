#pragma once

// The file-based router's package: its two modules and its subscriber, which continues the user
// activities that the router creates for the app's routes.

#include "platform/modules/ApplicationDelegateSubscriber.h"
#include "platform/modules/Module.h"

namespace packages {

// The activity type of the router's route activities.
inline constexpr std::string_view kRouteActivityType = "router.route";

class RouterModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "RouterModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeRouter",
                {"createActivity", "suspendActivity", "revokeActivity", "clearActivities", "launchActivity"},
                {}};
    }
};

class LinkPreviewModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "LinkPreviewModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override
    {
        return {"NativeLinkPreview", {}, {"onPreviewTap", "onPreviewOpening", "onPreviewOpened", "onAction"}};
    }
};

class RouterSubscriber final : public modules::ApplicationDelegateSubscriber {
public:
    static constexpr std::string_view kClassName = "RouterSubscriber";
    static const foundation::Class& classObject() { return modules::subscriberClassObject<RouterSubscriber>(); }

    bool respondsToSelector(std::string_view selector) const override;
    // True for the router's own route activities, false for any other.
    bool applicationContinueUserActivityRestorationHandler(uikit::UIApplication& application,
                                                           const std::shared_ptr<foundation::NSUserActivity>& activity,
                                                           uikit::RestorationHandler restorationHandler) override;
};

} // namespace packages
