#pragma once

// NSNotificationCenter: named notifications delivered synchronously, on the posting thread, to
// every observer of that name, in the order the observers were added. Safe from any thread; an
// observer may remove itself (or add others) while a notification is delivered.

#include "platform/foundation/Dictionary.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

struct NSNotification {
    std::string name;
    // The sender's identity (an object or a class object), compared by address only.
    const void* object = nullptr;
    DictionaryRef userInfo;
};

class NSNotificationCenter {
public:
    using Observer = std::function<void(const NSNotification&)>;
    using Token = std::uint64_t;

    static NSNotificationCenter& defaultCenter();

    Token addObserverForName(std::string name, Observer observer);
    // After it returns, the observer is not called again (unless a delivery on another thread
    // already started calling it).
    void removeObserver(Token token);
    void postNotificationName(std::string_view name, const void* object, DictionaryRef userInfo);

private:
    struct Entry {
        Token token;
        std::string name;
        std::shared_ptr<Observer> observer;
    };
    std::mutex mutex_;
    Token nextToken_ = 1;
    std::vector<Entry> entries_;
};

} // namespace foundation
