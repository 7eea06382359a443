/*
 * Gives dispatch time as steady_clock time plus a shared offset that only tests raise;
 * advanceForTesting adds to the offset before telling the observer, so a loop it wakes already
 * reads the later time.
 */
#include "platform/foundation/DispatchClock.h"

namespace foundation {

// Starts at zero, so until a test advances it now() equals steady_clock time.
std::atomic<DispatchClock::rep> DispatchClock::offset_{0};
std::atomic<void (*)()> DispatchClock::advanceObserver_{nullptr};

DispatchClock::time_point DispatchClock::now() noexcept
{
    const auto steady = std::chrono::steady_clock::now().time_since_epoch();
    return time_point(steady + duration(offset_.load(std::memory_order_acquire)));
}

void DispatchClock::advanceForTesting(duration by) noexcept
{
    offset_.fetch_add(by.count(), std::memory_order_acq_rel);
    if (auto observer = advanceObserver_.load(std::memory_order_acquire))
        observer();
}

} // namespace foundation
