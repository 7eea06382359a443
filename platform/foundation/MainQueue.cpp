#include "platform/foundation/MainQueue.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <queue>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace foundation {

namespace {

// Written from the signal handler, so lock-free atomics with static initialisation only.
std::atomic<bool> gQuitSignalReceived{false};
std::atomic<int> gQuitSignalReadEnd{-1};
std::atomic<int> gQuitSignalWriteEnd{-1};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void onQuitSignal(int)
{
    const int savedErrno = errno;
    gQuitSignalReceived.store(true);
    const char byte = 1;
    // Non-blocking: a full pipe already wakes the loop.
    [[maybe_unused]] const ssize_t written = ::write(gQuitSignalWriteEnd.load(), &byte, 1);
    errno = savedErrno;
}

} // namespace

// Deadlines are on the dispatch clock, which tests move forward, so Asio cannot keep them: its
// timers sleep on the system's clock. The queue keeps its own heap of deadlines and one steady
// timer armed for the earliest; a clock advance wakes the loop to look again.
struct MainQueue::Impl {
    struct Deadline {
        DispatchClock::time_point when;
        std::uint64_t sequence;
        Task task;
    };
    struct Later {
        bool operator()(const Deadline& a, const Deadline& b) const
        {
            return a.when != b.when ? a.when > b.when : a.sequence > b.sequence;
        }
    };

    asio::io_context io{1};
    asio::executor_work_guard<asio::io_context::executor_type> keepAlive{io.get_executor()};
    asio::steady_timer wake{io};
    std::unique_ptr<asio::posix::stream_descriptor> quitSignals;
    std::atomic<std::thread::id> mainThread{std::this_thread::get_id()};

    std::mutex mutex;
    std::priority_queue<Deadline, std::vector<Deadline>, Later> deadlines;
    std::uint64_t nextSequence = 0;
    bool servicePosted = false;
    bool quitRequested = false;
    int exitCode = 0;

    // From any thread: has the loop look at its deadlines on its next turn.
    void requestService()
    {
        {
            std::lock_guard lock(mutex);
            if (servicePosted)
                return;
            servicePosted = true;
        }
        asio::post(io, [this] { serviceDeadlines(); });
    }

    void serviceDueOnNextTurnIfAny()
    {
        bool due = false;
        {
            std::lock_guard lock(mutex);
            due = !deadlines.empty() && deadlines.top().when <= DispatchClock::now();
        }
        if (due)
            requestService();
    }

    // On the loop: runs every task whose deadline has come, in deadline order, then arms the
    // steady timer for the next one. Stops early when a task quits the loop; the rest wait.
    void serviceDeadlines()
    {
        std::unique_lock lock(mutex);
        servicePosted = false;
        while (!deadlines.empty() && deadlines.top().when <= DispatchClock::now() && !quitRequested) {
            Task task = std::move(const_cast<Deadline&>(deadlines.top()).task);
            deadlines.pop();
            lock.unlock();
            task();
            lock.lock();
        }
        if (deadlines.empty() || quitRequested)
            return;
        const auto wait = deadlines.top().when - DispatchClock::now();
        lock.unlock();
        wake.expires_after(wait);
        wake.async_wait([this](const asio::error_code& error) {
            if (!error)
                requestService();
        });
    }

    // Returns false when a quit is pending: the loop is stopped and keeps that for run().
    bool prepareTurn()
    {
        std::lock_guard lock(mutex);
        mainThread = std::this_thread::get_id();
        if (quitRequested)
            return false;
        // Under the lock, so that a quit() from another thread cannot fall between the check
        // above and this restart and be lost.
        io.restart();
        return true;
    }
};

MainQueue& MainQueue::main()
{
    // Never destroyed: tasks posted while the process exits stay valid.
    static MainQueue* const queue = new MainQueue();
    return *queue;
}

MainQueue::MainQueue() : impl_(std::make_unique<Impl>())
{
    DispatchClock::advanceObserver_.store([] { MainQueue::main().impl_->requestService(); });
}

void MainQueue::async(Task task)
{
    asio::post(impl_->io, std::move(task));
}

void MainQueue::after(DispatchClock::time_point deadline, Task task)
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->deadlines.push({deadline, impl_->nextSequence++, std::move(task)});
    }
    // Re-arms the timer on the loop thread, where the timer lives, also for a deadline earlier
    // than the one it waits for now.
    impl_->requestService();
}

int MainQueue::run()
{
    auto& impl = *impl_;
    if (impl.prepareTurn()) {
        impl.serviceDueOnNextTurnIfAny();
        impl.io.run();
    }
    // Stopped: deadlines still pending never run, as in a process that ends. Tasks already
    // posted with async() stay queued for a later run().
    impl.wake.cancel();
    decltype(impl.deadlines) dropped;
    int exitCode = 0;
    {
        std::lock_guard lock(impl.mutex);
        impl.quitRequested = false;
        dropped.swap(impl.deadlines);
        exitCode = impl.exitCode;
    }
    return exitCode; // dropped goes outside the lock: its tasks' captures may post again
}

void MainQueue::quitOnSignals(std::initializer_list<int> signals)
{
    auto& impl = *impl_;
    if (!impl.quitSignals) {
        // Our own handler rather than Asio's signal_set: a write blocked on a full pipe must learn
        // of the signal, and only the handler runs while the loop is stuck in it.
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::system_error(errno, std::system_category(), "cannot create the quit signal pipe");
        gQuitSignalWriteEnd.store(ends[1]);
        gQuitSignalReadEnd.store(ends[0]);
        impl.quitSignals = std::make_unique<asio::posix::stream_descriptor>(impl.io, ends[0]);
        // A latch: the pipe is never drained, so that a writer on another thread waiting for it in
        // poll() cannot miss the signal; the loop quits once.
        impl.quitSignals->async_wait(asio::posix::descriptor_base::wait_read, [](const asio::error_code& error) {
            if (!error)
                MainQueue::main().quit(0);
        });
    }
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigfillset(&action.sa_mask);
    action.sa_flags = 0;
    for (int signal : signals)
        ::sigaction(signal, &action, nullptr);
}

bool MainQueue::quitSignalReceived()
{
    return gQuitSignalReceived.load();
}

int MainQueue::quitSignalDescriptor()
{
    return gQuitSignalReadEnd.load();
}

asio::io_context& MainQueue::context()
{
    return impl_->io;
}

void MainQueue::quit(int exitCode)
{
    std::lock_guard lock(impl_->mutex);
    impl_->quitRequested = true;
    impl_->exitCode = exitCode;
    impl_->io.stop();
}

std::size_t MainQueue::poll()
{
    auto& impl = *impl_;
    if (!impl.prepareTurn())
        return 0;
    impl.serviceDueOnNextTurnIfAny();
    return impl.io.poll();
}

bool MainQueue::runUntil(const std::function<bool()>& done, std::chrono::milliseconds cap)
{
    auto& impl = *impl_;
    const auto giveUp = std::chrono::steady_clock::now() + cap;
    while (!done()) {
        if (!impl.prepareTurn() || std::chrono::steady_clock::now() >= giveUp)
            return done();
        impl.serviceDueOnNextTurnIfAny();
        impl.io.run_one_until(giveUp);
    }
    return true;
}

bool MainQueue::isMainThread() const
{
    return impl_->mainThread.load() == std::this_thread::get_id();
}

} // namespace foundation
