#pragma once

// The one result type of the platform layer: a value or an error that says what failed.

#include <string>
#include <tl/expected.hpp>

namespace foundation {

struct Error {
    std::string message;
    // The errno of the system call that failed, where one did; 0 otherwise.
    int code = 0;
};

template <typename T>
using Expected = tl::expected<T, Error>;

inline tl::unexpected<Error> makeError(std::string message, int code = 0)
{
    return tl::unexpected<Error>(Error{std::move(message), code});
}

} // namespace foundation
