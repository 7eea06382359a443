#pragma once

#include <string_view>

namespace foundation {

// Writes all of data to fd, going on after short writes and interrupted calls. A line written this
// way in one call is not interleaved with another thread's line. False when the descriptor fails
// (a closed pipe, for one); the rest is then dropped.
bool writeFully(int fd, std::string_view data);

} // namespace foundation
