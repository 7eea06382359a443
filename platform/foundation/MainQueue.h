#pragma once

// The main dispatch queue: a run loop on the thread that calls run() (the main thread), built on
// an Asio io_context. Tasks run in FIFO order, one at a time, never inline with async(); deadlines
// are on the dispatch clock. Other threads hand work over with async(). The queue is process-wide
// and is never destroyed, so tasks posted while the process exits stay valid.

#include "platform/foundation/DispatchClock.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <thread>

namespace asio {
class io_context;
}

namespace foundation {

class DescriptorWatch;

class MainQueue {
public:
    using Task = std::function<void()>;

    // The first call makes the loop's event queue: std::system_error when the system refuses its
    // descriptors (as every later call then does, trying again).
    static MainQueue& main();

    // From any thread: runs task on a later turn of the loop.
    void async(Task task);
    // dispatch_after: runs task once the dispatch clock reaches deadline. Not cancellable; a task
    // still pending when the loop stops never runs, as in a process that ends.
    void after(DispatchClock::time_point deadline, Task task);
    void after(DispatchClock::duration delay, Task task) { after(DispatchClock::now() + delay, std::move(task)); }

    // Runs the loop on the calling thread, which becomes the main thread, until quit(). Returns
    // the code given to quit(). A later run() starts again with the async() tasks still queued;
    // deadlines that were pending when it stopped are dropped.
    int run();
    // From any thread. Stops the loop after the task that is running; a quit() that comes while
    // run() is not active makes the next run() return at once with this code.
    void quit(int exitCode = 0);
    // The first of these signals to come quits the loop with 0 (the app runs its loop once). The
    // loop takes them itself, so no thread waits for them; their earlier handlers are replaced. A
    // signal interrupts the system call it lands in (no SA_RESTART), so a blocked write sees it.
    // std::system_error when the system refuses the descriptors it watches them on.
    void quitOnSignals(std::initializer_list<int> signals);
    // Whether one of those signals has come since the process started, and a descriptor that turns
    // readable when one comes (-1 before quitOnSignals()). Safe from any thread, without the
    // queue; writes that wait for room watch them (writeFully), so output nobody reads cannot
    // hold up the end.
    static bool quitSignalReceived();
    static int quitSignalDescriptor();

    // Run ready tasks and due deadlines on the calling thread; for tests and nested waits. Both
    // do nothing while a quit() waits for run().
    // Without waiting; returns how many handlers ran.
    std::size_t poll();
    // Until done() holds or cap passes on the steady clock; true if done() held.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds cap);

    // True on the thread that runs (or last ran) the loop; before any run(), the thread that first
    // asked for the queue.
    bool isMainThread() const;

    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

private:
    friend class DescriptorWatch;
    asio::io_context& context();

    MainQueue();
    ~MainQueue() = delete;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace foundation
