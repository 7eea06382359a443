/*
 * Keeps reload listeners as weak pointers in a never-destroyed list under one mutex. Registering
 * prunes expired entries and ignores a listener already present, and triggering copies the live
 * listeners before calling them.
 */
#include "platform/react/RCTReloadCommand.h"

#include <mutex>
#include <vector>

namespace react {
namespace {

struct Listeners {
    std::mutex mutex;
    std::vector<std::weak_ptr<RCTReloadListener>> listeners;
};

Listeners& listeners()
{
    static Listeners* const instance = new Listeners();
    return *instance;
}

} // namespace

void RCTRegisterReloadCommandListener(const std::shared_ptr<RCTReloadListener>& listener)
{
    auto& all = listeners();
    std::lock_guard lock(all.mutex);
    // Pruning here keeps dead entries from piling up in the list.
    std::erase_if(all.listeners, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : all.listeners)
        if (weak.lock() == listener)
            return;
    all.listeners.push_back(listener);
}

void RCTTriggerReloadCommandListeners([[maybe_unused]] std::string_view reason)
{
    // Strong copies keep each listener alive until its call returns, even if its owner drops it
    // meanwhile.
    std::vector<std::shared_ptr<RCTReloadListener>> live;
    {
        auto& all = listeners();
        std::lock_guard lock(all.mutex);
        for (const auto& weak : all.listeners)
            if (auto listener = weak.lock())
                live.push_back(std::move(listener));
    }
    for (const auto& listener : live)
        listener->didReceiveReloadCommand();
}

} // namespace react
