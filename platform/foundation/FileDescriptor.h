#pragma once

#include <string_view>

namespace foundation {

// Writes all of data to fd, going on after short writes and interrupted calls. A line written this
// way in one call is not interleaved with another thread's line. It waits for a reader that is
// slow (also when the descriptor is non-blocking), but once a quit signal has come it gives up on
// one that takes nothing more. False when the descriptor fails (a closed pipe, for one) or it gave
// up; the rest is then dropped.
bool writeFully(int fd, std::string_view data);

// Opens /dev/null on each of the standard descriptors 0-2 that is closed, so that no descriptor
// the process opens later lands there and gets taken for standard input or output. Call it first
// thing in main, before anything opens a descriptor.
void openClosedStandardDescriptors();

} // namespace foundation
