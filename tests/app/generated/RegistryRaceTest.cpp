// The registries' first requests racing from 16 threads, in a fresh process each round: only a
// new process has registries that were never asked.

#include "ChildProcess.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(RegistryFirstRequests, SixteenThreadsAtOnceGetOneBuildAndTheSameObjects)
{
    constexpr int kRounds = 100;
    for (int round = 1; round <= kRounds && !testing::Test::HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        testing_support::ChildProcess driver(REGISTRY_RACE_DRIVER_PATH, {});
        const auto verdict = driver.readLine(60s);
        EXPECT_EQ(driver.wait(60s), 0) << driver.standardError();
        EXPECT_EQ(verdict, "ok") << driver.standardError();
    }
}

} // namespace
