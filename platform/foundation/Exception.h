#pragma once

// NSException: a named exception raised by platform code for a programming error (an abstract
// hook that was not overridden, for one). Nothing catches it on the launch path.

#include <stdexcept>
#include <string>

namespace foundation {

class NSException : public std::runtime_error {
public:
    NSException(std::string name, const std::string& reason) : std::runtime_error(reason), name_(std::move(name)) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

} // namespace foundation
