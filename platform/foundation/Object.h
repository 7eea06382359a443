#pragma once

// The root of the platform's object model. Objects are shared: a strong reference is a
// std::shared_ptr, a weak one a std::weak_ptr. Optional callbacks are asked for by selector name
// before they are sent, so a subclass that implements one answers respondsToSelector for it.

#include <memory>
#include <string_view>

namespace foundation {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // Selectors are the platform's names, e.g. "application:openURL:options:".
    virtual bool respondsToSelector(std::string_view selector) const;
};

} // namespace foundation
