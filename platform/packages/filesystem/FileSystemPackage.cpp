#include "platform/packages/filesystem/FileSystemPackage.h"

#include "platform/modules/AppContext.h"

#include <mutex>
#include <vector>

namespace packages {

namespace {

class BackgroundSessionHandlers {
public:
    void keep(const std::string& identifier, std::function<void()> handler)
    {
        std::lock_guard lock(mutex_);
        // The system sends no second handler for a session before the first is called; if it did,
        // both would be kept and called, since a handler never called keeps the app awake.
        handlers_[identifier].push_back(std::move(handler));
    }

    std::vector<std::function<void()>> take(const std::string& identifier)
    {
        std::lock_guard lock(mutex_);
        auto node = handlers_.extract(identifier);
        return node ? std::move(node.mapped()) : std::vector<std::function<void()>>{};
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::vector<std::function<void()>>> handlers_;
};

BackgroundSessionHandlers& backgroundSessionHandlers()
{
    static auto* const handlers = new BackgroundSessionHandlers;
    return *handlers;
}

} // namespace

modules::ModuleDefinition FileSystemModule::definition() const
{
    return {"FileSystem",
            {"info", "create", "delete", "copy", "move", "text", "bytes", "write", "list", "downloadFileAsync",
             "totalDiskSpace", "availableDiskSpace", "appleSharedContainers", "pickFileAsync", "pickDirectoryAsync"},
            {}};
}

std::map<std::string, std::string> FileSystemModule::appGroupSharedDirectories() const
{
    std::map<std::string, std::string> directories;
    if (auto context = appContext()) {
        for (const auto& [group, container] : modules::appGroupContainers(context->entitlements()))
            directories.emplace(group, container.path().string());
    }
    return directories;
}

modules::ModuleDefinition FileSystemLegacyModule::definition() const
{
    return {"LegacyFileSystem",
            {"getInfoAsync", "readAsStringAsync", "writeAsStringAsync", "deleteAsync", "moveAsync", "copyAsync",
             "makeDirectoryAsync", "readDirectoryAsync", "downloadAsync", "uploadAsync", "downloadResumableStartAsync",
             "downloadResumablePauseAsync", "getFreeDiskStorageAsync", "getTotalDiskCapacityAsync"},
            {"expo-file-system.downloadProgress", "expo-file-system.uploadProgress"}};
}

bool FileSystemBackgroundSessionSubscriber::respondsToSelector(std::string_view selector) const
{
    return selector == uikit::selectors::handleEventsForBackgroundURLSession
        || modules::ApplicationDelegateSubscriber::respondsToSelector(selector);
}

void FileSystemBackgroundSessionSubscriber::applicationHandleEventsForBackgroundURLSessionCompletionHandler(
    uikit::UIApplication&, const std::string& identifier, std::function<void()> completionHandler)
{
    backgroundSessionHandlers().keep(identifier, std::move(completionHandler));
}

bool backgroundSessionDidFinishEvents(const std::string& identifier)
{
    auto handlers = backgroundSessionHandlers().take(identifier);
    for (auto& handler : handlers) {
        if (handler)
            handler();
    }
    return !handlers.empty();
}

} // namespace packages
