/*
 * Holds the process-wide list of react-delegate handlers as an immutable shared vector that is
 * swapped under a mutex. Readers keep a stable snapshot while registration builds the next one.
 */
#include "platform/modules/ReactDelegateHandler.h"

#include <mutex>

namespace modules {

namespace {

struct HandlerList {
    std::mutex mutex;
    std::shared_ptr<const ReactDelegateHandlers> handlers = std::make_shared<const ReactDelegateHandlers>();
};

HandlerList& handlerList()
{
    // Heap-allocated and never destroyed, so the list stays usable during static destruction.
    static HandlerList* const list = new HandlerList;
    return *list;
}

} // namespace

const foundation::Class& ReactDelegateHandler::classObject()
{
    static const foundation::Class cls("ReactDelegateHandler", nullptr);
    return cls;
}

void registerReactDelegateHandlers(const std::vector<ReactDelegateHandlerEntry>& entries)
{
    if (entries.empty())
        return;
    ReactDelegateHandlers added;
    for (const auto& entry : entries) {
        if (auto handler = std::dynamic_pointer_cast<ReactDelegateHandler>(entry.handlerClass->createInstance()))
            added.push_back(std::move(handler));
    }
    auto& list = handlerList();
    std::lock_guard lock(list.mutex);
    // Copy-on-write: earlier snapshots are never changed, so a caller iterating one is unaffected
    // by this append.
    auto next = std::make_shared<ReactDelegateHandlers>(*list.handlers);
    next->insert(next->end(), added.begin(), added.end());
    list.handlers = std::move(next);
}

std::shared_ptr<const ReactDelegateHandlers> reactDelegateHandlers()
{
    auto& list = handlerList();
    std::lock_guard lock(list.mutex);
    return list.handlers;
}

} // namespace modules
