/*
 * Observers are kept as entries of token, name and shared callback in one vector, in the order
 * they were added, and tokens count up from 1. Posting copies the matching callbacks under the
 * lock. It then calls each one outside the lock, after checking that its token is still
 * registered.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace foundation {

NSNotificationCenter& NSNotificationCenter::defaultCenter()
{
    static NSNotificationCenter* const center = new NSNotificationCenter;
    return *center;
}

NSNotificationCenter::Token NSNotificationCenter::addObserverForName(std::string name, Observer observer)
{
    std::lock_guard lock(mutex_);
    const Token token = nextToken_++;
    entries_.push_back({token, std::move(name), std::make_shared<Observer>(std::move(observer))});
    return token;
}

void NSNotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(mutex_);
    // An unknown or already removed token changes nothing.
    std::erase_if(entries_, [token](const Entry& entry) { return entry.token == token; });
}

void NSNotificationCenter::postNotificationName(std::string_view name, const void* object, DictionaryRef userInfo)
{
    // Observers run outside the lock, so that they may post, add or remove.
    std::vector<std::pair<Token, std::shared_ptr<Observer>>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const Entry& entry : entries_) {
            if (entry.name == name)
                matching.emplace_back(entry.token, entry.observer);
        }
    }
    const NSNotification notification{std::string(name), object, std::move(userInfo)};
    for (const auto& [token, observer] : matching) {
        bool stillObserving;
        {
            std::lock_guard lock(mutex_);
            // Checked again for each observer, so one removed by an earlier observer of the same
            // post is skipped.
            stillObserving = std::any_of(entries_.begin(), entries_.end(), [token = token](const Entry& e) { return e.token == token; });
        }
        if (stillObserving)
            (*observer)(notification);
    }
}

} // namespace foundation
