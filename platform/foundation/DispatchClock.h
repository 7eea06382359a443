#pragma once

// The dispatch clock: monotonic time, as dispatch_time counts it. Tests move it forward with
// advanceForTesting so that deadlines ten seconds out come due without sleeping; nothing else
// changes its offset. Satisfies the standard Clock requirements, so Asio timers can run on it.

#include <atomic>
#include <chrono>

namespace foundation {

class DispatchClock {
public:
    using duration = std::chrono::steady_clock::duration;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<DispatchClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept;
    // Moves every later now() forward; timers already due are noticed on the queue's next turn.
    static void advanceForTesting(duration by) noexcept;

private:
    friend class MainQueue;
    static std::atomic<rep> offset_;
    // Told of every advance, so that a loop waiting for a deadline looks at its timers again.
    static std::atomic<void (*)()> advanceObserver_;
};

} // namespace foundation
