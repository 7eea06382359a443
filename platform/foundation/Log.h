#pragma once

// The system log (NSLog): one line on stderr, "YYYY-MM-DD hh:mm:ss.mmm process[pid:tid] message",
// written with a single write so that lines from several threads do not interleave. The message is
// formatted by the caller.

#include <functional>
#include <string_view>

namespace foundation {

void NSLog(std::string_view message);

// Also hands each message (without the prefix) to observer, from the logging thread; null removes
// it. For tests that check what was logged.
void setLogObserverForTesting(std::function<void(std::string_view message)> observer);

} // namespace foundation
