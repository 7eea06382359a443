#pragma once

// The file-system package: its two modules and its subscriber for background URL sessions. The
// system hands the app a completion handler when it wakes it for a background session's events;
// the subscriber keeps it by session identifier until the package reports that the session has
// delivered all of them.

#include "platform/modules/ApplicationDelegateSubscriber.h"
#include "platform/modules/Module.h"

#include <map>
#include <string>

namespace packages {

class FileSystemModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "FileSystemModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override;

    // The container path of each entitled app group; groups without a container are left out, and
    // the map is empty once the context is gone.
    std::map<std::string, std::string> appGroupSharedDirectories() const;
};

class EarlierFileSystemModule final : public modules::Module {
public:
    static constexpr std::string_view kClassName = "EarlierFileSystemModule";
    using Module::Module;
    modules::ModuleDefinition definition() const override;
};

class BackgroundTransferSubscriber final : public modules::ApplicationDelegateSubscriber {
public:
    static constexpr std::string_view kClassName = "BackgroundTransferSubscriber";
    static const foundation::Class& classObject() { return modules::subscriberClassObject<BackgroundTransferSubscriber>(); }

    bool respondsToSelector(std::string_view selector) const override;
    void applicationHandleEventsForBackgroundURLSessionCompletionHandler(uikit::UIApplication& application,
                                                                         const std::string& identifier,
                                                                         std::function<void()> completionHandler) override;
};

// The package's report that a background session has delivered all its events: calls the
// completion handlers kept for it, on this thread, and drops them. False when none was kept.
bool backgroundSessionDidFinishEvents(const std::string& identifier);

} // namespace packages
