/*
 * NSLog builds one stderr line from a prefix (local time to the millisecond, the program's short
 * name, pid and thread id) and the message, and writes it with one writeFully call. It then passes
 * the bare message to the observer kept in a process-wide slot, which setLogObserverForTesting
 * replaces under the same mutex.
 */
#include "platform/foundation/Log.h"

#include "platform/foundation/FileDescriptor.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace foundation {
namespace {

struct ObserverSlot {
    std::mutex mutex;
    std::function<void(std::string_view)> observer;
};

ObserverSlot& observerSlot()
{
    // Never destroyed: threads may still log while the process exits.
    static ObserverSlot* const slot = new ObserverSlot();
    return *slot;
}

std::string linePrefix()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Milliseconds within the current second: 12345 ms past the epoch gives 12345 % 1000 = 345,
    // printed as .345.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis));
    return std::string(stamp) + " " + program_invocation_short_name + "[" + std::to_string(::getpid()) + ":" +
           std::to_string(::gettid()) + "] ";
}


} // namespace

void NSLog(std::string_view message)
{
    std::string line = linePrefix();
    line.append(message);
    // The line always holds the prefix, so back() has a character to read, and a message already
    // ending in a newline gets no second one.
    if (line.back() != '\n')
        line.push_back('\n');
    writeFully(STDERR_FILENO, line);

    auto& slot = observerSlot();
    // Held through the observer call, so a replacement waits until the running call returns.
    std::lock_guard lock(slot.mutex);
    if (slot.observer)
        slot.observer(message);
}

void setLogObserverForTesting(std::function<void(std::string_view message)> observer)
{
    auto& slot = observerSlot();
    std::lock_guard lock(slot.mutex);
    slot.observer = std::move(observer);
}

} // namespace foundation
