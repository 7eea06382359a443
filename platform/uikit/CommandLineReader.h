#pragma once

// Reads the system's commands from a descriptor the process shares (standard input), one a line,
// and hands each line to the main loop, in order. The hand-over is bounded: while lines wait for
// the loop nothing more is read, so a writer that floods the input waits instead of growing memory,
// and a quit never queues behind a backlog. Where the loop can watch the descriptor (a pipe, socket
// or terminal) it reads it itself; where it cannot (a regular file, /dev/null) a thread reads it;
// input already at its end needs neither. The end of input ends the reading, not the process.

#include "platform/foundation/Error.h"

#include <cstddef>
#include <functional>
#include <string>

namespace uikit {

class CommandLineReader {
public:
    using LineHandler = std::function<void(std::string line)>;

    // How many lines a reading thread may have handed over and not yet seen handled.
    static constexpr std::size_t kMaxLinesInFlight = 16;

    // Main thread. Each line goes to onLine on the main thread, on a later turn of the loop and
    // one a turn, without its line break (nor a '\r' before it). A line longer than maxLineLength
    // arrives cut to maxLineLength + 1 bytes, its rest dropped, so the handler can tell. Nothing
    // ever closes fd; the reading lives as long as the process. An error when the system refuses
    // what the reading needs (its thread, for one): nothing is then read.
    static foundation::Expected<void> start(int fd, std::size_t maxLineLength, LineHandler onLine);
};

} // namespace uikit
