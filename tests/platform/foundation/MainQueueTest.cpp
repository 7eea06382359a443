/*
 * Tests the process-wide main queue: ordering of async tasks, tasks posted from other threads,
 * deadline tasks driven by a test-advanced DispatchClock as well as by real time, and quit codes.
 * Each case pumps the queue with run, runUntil or poll. The fixture's TearDown stops the queue
 * after every case.
 */
#include "platform/foundation/MainQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using foundation::DispatchClock;
using foundation::MainQueue;
using namespace std::chrono_literals;

namespace {

// The queue is process-wide: every case ends by stopping it, which drops the deadlines it left
// behind and runs what it queued, so that nothing reaches the next case.
class MainQueueTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        queue.async([] { MainQueue::main().quit(0); });
        queue.run();
    }

    // Pumps the queue until done is true, with a ten-second cap; false means the cap was hit.
    bool pumpUntil(const std::function<bool()>& done) { return queue.runUntil(done, 10s); }

    MainQueue& queue = MainQueue::main();
};

} // namespace

TEST_F(MainQueueTest, RunsTasksInOrderAndNeverInline)
{
    std::vector<int> order;
    for (int i = 0; i < 100; ++i)
        queue.async([&order, i] { order.push_back(i); });
    // Nothing runs until the queue is pumped, so async never runs a task inline.
    EXPECT_TRUE(order.empty());

    // A task posted from a task runs after those already queued.
    queue.async([&] { queue.async([&order] { order.push_back(1000); }); });
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 101; }));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(order.back(), 1000);
}

TEST_F(MainQueueTest, TakesTasksFromOtherThreadsAndRunsThemOnTheMainThread)
{
    constexpr int kThreads = 4;
    constexpr int kTasks = 500;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offMain{0};
    int total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // A spawned thread must not report itself as the main thread.
            if (queue.isMainThread())
                ++offMain;
            for (int i = 0; i < kTasks; ++i) {
                queue.async([&, t, i] {
                    if (!queue.isMainThread())
                        ++offMain;
                    seen[static_cast<std::size_t>(t)].push_back(i);
                    // total is only touched by tasks on the main thread, so a plain int is enough.
                    ++total;
                });
            }
        });
    }
    // The queue is pumped before the workers are joined, so tasks are taken while they are still
    // being posted.
    ASSERT_TRUE(pumpUntil([&] { return total == kThreads * kTasks; }));
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(offMain, 0);
    for (const auto& perThread : seen) {
        ASSERT_EQ(perThread.size(), static_cast<std::size_t>(kTasks));
        // Tasks from one thread keep the order in which that thread posted them.
        for (int i = 0; i < kTasks; ++i)
            ASSERT_EQ(perThread[static_cast<std::size_t>(i)], i);
    }
}

TEST_F(MainQueueTest, ADeadlineTaskRunsOnceAndNeverBeforeItsDeadline)
{
    std::vector<std::string> ran;
    const auto deadline = DispatchClock::now() + 10s;
    queue.after(deadline, [&] { ran.push_back("first"); });
    queue.after(deadline, [&] { ran.push_back("second"); });
    queue.after(deadline + 1ms, [&] { ran.push_back("later"); });

    queue.poll();
    // Nine of the ten test seconds pass, and still nothing is due.
    DispatchClock::advanceForTesting(9s);
    queue.poll();
    EXPECT_TRUE(ran.empty());

    // Advancing exactly to the deadline makes both tasks due, in the order they were added;
    // "later", 1 ms further on, is not yet due.
    DispatchClock::advanceForTesting(deadline - DispatchClock::now());
    ASSERT_TRUE(pumpUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));

    DispatchClock::advanceForTesting(1s);
    ASSERT_TRUE(pumpUntil([&] { return ran.size() == 3; }));
    // A further 60 s and more polls run nothing again, so each deadline task runs once.
    DispatchClock::advanceForTesting(60s);
    queue.poll();
    queue.poll();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "later"}));
}

TEST_F(MainQueueTest, AdvancingTheClockFromAnotherThreadWakesAWaitingLoop)
{
    bool ran = false;
    queue.after(10s, [&] { ran = true; });
    std::thread advancer;
    // The advancer starts from inside a task, so runUntil is already waiting when the clock moves.
    queue.async([&] { advancer = std::thread([] { DispatchClock::advanceForTesting(10s); }); });
    // The cap is only a safety net: without the wake-up the loop would sleep for ten real seconds.
    EXPECT_TRUE(queue.runUntil([&] { return ran; }, 5s));
    advancer.join();
}

TEST_F(MainQueueTest, DeadlinesComeDueInRealTimeToo)
{
    std::vector<int> ran;
    // Only the 1 ms and 20 ms tasks come due in real time; the one-hour task is dropped when
    // TearDown stops the queue.
    queue.after(1h, [&] { ran.push_back(3600); });
    queue.after(20ms, [&] { ran.push_back(20); });
    queue.after(1ms, [&] { ran.push_back(1); });
    ASSERT_TRUE(pumpUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 20}));
}

TEST_F(MainQueueTest, RunReturnsTheQuitCodeAndCanRunAgain)
{
    std::vector<std::string> ran;
    queue.async([&] {
        ran.push_back("a");
        // quit ends run after this task, so "b" stays queued for the next run.
        queue.quit(3);
    });
    queue.async([&] { ran.push_back("b"); });
    EXPECT_EQ(queue.run(), 3);
    EXPECT_EQ(ran, (std::vector<std::string>{"a"}));

    // The task left queued runs on the next run, before the quit posted after it.
    queue.async([&] { queue.quit(4); });
    EXPECT_EQ(queue.run(), 4);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
}

TEST_F(MainQueueTest, QuitComesFromAnyThread)
{
    std::thread quitter;
    queue.async([&] { quitter = std::thread([&] { queue.quit(9); }); });
    EXPECT_EQ(queue.run(), 9);
    quitter.join();

    // A quit that arrives before run() starts is not lost.
    std::thread early([&] { queue.quit(5); });
    early.join();
    EXPECT_EQ(queue.run(), 5);
}

TEST_F(MainQueueTest, DeadlinesPendingWhenTheLoopStopsNeverRun)
{
    bool ran = false;
    // The deadline task is still pending when the loop stops, so it is dropped.
    queue.after(1s, [&] { ran = true; });
    queue.async([&] { queue.quit(0); });
    queue.run();

    // Moving the clock past the old deadline afterwards must not revive the dropped task.
    DispatchClock::advanceForTesting(2s);
    bool marker = false;
    queue.async([&] { marker = true; });
    // The marker proves the loop ran again after the clock moved.
    ASSERT_TRUE(pumpUntil([&] { return marker; }));
    queue.poll();
    EXPECT_FALSE(ran);
}

TEST_F(MainQueueTest, RunMakesTheCallingThreadTheMainThread)
{
    std::atomic<bool> onMain{false};
    std::thread other([&] {
        queue.async([&] {
            onMain = queue.isMainThread();
            queue.quit(0);
        });
        // run on the other thread makes that thread the main thread while it runs.
        queue.run();
    });
    other.join();
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(queue.isMainThread());
    queue.poll();
    // Polling from the test thread makes it the main thread again.
    EXPECT_TRUE(queue.isMainThread());
}
