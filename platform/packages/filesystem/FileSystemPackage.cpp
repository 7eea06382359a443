/*
 * Implements the file-system package: the two modules' definitions, the app-group directory
 * lookup, and a process-wide store of background-session completion handlers keyed by session
 * identifier. The subscriber puts each handler into the store as the system hands it over.
 * backgroundSessionDidFinishEvents later removes every handler for that identifier under the lock
 * and calls them after releasing it, so a handler that reaches the store again cannot deadlock.
 */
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
        // extract removes the entry in the same locked step, so two reports for one identifier
        // cannot both receive the same handlers.
        auto node = handlers_.extract(identifier);
        return node ? std::move(node.mapped()) : std::vector<std::function<void()>>{};
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::vector<std::function<void()>>> handlers_;
};

BackgroundSessionHandlers& backgroundSessionHandlers()
{
    // Never destroyed, so a handler that arrives during exit still finds the store.
    static auto* const handlers = new BackgroundSessionHandlers;
    return *handlers;
}

} // namespace

modules::ModuleDefinition FileSystemModule::definition() const
{
    return {"NativeFileSystem",
            {"info", "create", "remove", "copy", "move", "readText", "readBytes", "write", "list", "download",
             "totalSpace", "freeSpace", "appGroupDirectories", "pickFile", "pickDirectory"},
            {}};
}

std::map<std::string, std::string> FileSystemModule::appGroupSharedDirectories() const
{
    std::map<std::string, std::string> directories;
    // emplace keeps the first path if a group name repeats.
    if (auto context = appContext()) {
        for (const auto& [group, container] : modules::appGroupContainers(context->entitlements()))
            directories.emplace(group, container.path().string());
    }
    return directories;
}

modules::ModuleDefinition EarlierFileSystemModule::definition() const
{
    return {"NativeEarlierFileSystem",
            {"read", "write", "remove", "move", "copy", "makeDirectory", "listDirectory", "download", "upload",
             "startTask", "pauseTask", "resumeTask", "freeSpace", "totalSpace"},
            {"downloadProgress", "uploadProgress"}};
}

bool BackgroundTransferSubscriber::respondsToSelector(std::string_view selector) const
{
    return selector == uikit::selectors::handleEventsForBackgroundURLSession
        || modules::ApplicationDelegateSubscriber::respondsToSelector(selector);
}

void BackgroundTransferSubscriber::applicationHandleEventsForBackgroundURLSessionCompletionHandler(
    uikit::UIApplication&, const std::string& identifier, std::function<void()> completionHandler)
{
    backgroundSessionHandlers().keep(identifier, std::move(completionHandler));
}

bool backgroundSessionDidFinishEvents(const std::string& identifier)
{
    auto handlers = backgroundSessionHandlers().take(identifier);
    for (auto& handler : handlers) {
        // An empty std::function is skipped; calling it would throw std::bad_function_call.
        if (handler)
            handler();
    }
    // True when an entry existed, even if every handler in it was empty.
    return !handlers.empty();
}

} // namespace packages
