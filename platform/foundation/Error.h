#pragma once

// The one result type of the platform layer: a value or an error that says what failed.

#include <string>
#include <tl/expected.hpp>

namespace foundation {

struct Error {
    std::string message;
};

template <typename T>
using Expected = tl::expected<T, Error>;

inline tl::unexpected<Error> makeError(std::string message)
{
    return tl::unexpected<Error>(Error{std::move(message)});
}

} // namespace foundation
