/*
 * Checks NSLog's output format by parsing each stderr line back into its parts, and checks that
 * lines written by concurrent threads come out whole. A LogCapture also records the bare message.
 */
#include "platform/foundation/Log.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

using foundation::NSLog;

namespace {

// The process id and the message; the thread id is only checked to be digits.
struct LogLine {
    std::string pid;
    std::string message;
};

// Reads "YYYY-MM-DD hh:mm:ss.mmm foundation_tests[pid:tid] message"; nullopt when the line has
// another shape.
std::optional<LogLine> parseLogLine(const std::string& line)
{
    // In the template, each 'd' stands for any digit and every other character must match exactly.
    const std::string stamp = "dddd-dd-dd dd:dd:dd.ddd ";
    if (line.size() < stamp.size())
        return std::nullopt;
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(line[i])) != 0;
        if (stamp[i] == 'd' ? !digit : line[i] != stamp[i])
            return std::nullopt;
    }
    const std::string process = "foundation_tests[";
    if (line.compare(stamp.size(), process.size(), process) != 0)
        return std::nullopt;
    std::size_t at = stamp.size() + process.size();
    const auto digits = [&] {
        const std::size_t start = at;
        while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])))
            ++at;
        return line.substr(start, at - start);
    };
    LogLine parsed;
    parsed.pid = digits();
    // After the pid come ':' and a non-empty run of thread-id digits, then "] " before the
    // message.
    if (parsed.pid.empty() || at >= line.size() || line[at++] != ':' || digits().empty())
        return std::nullopt;
    if (line.compare(at, 2, "] ") != 0)
        return std::nullopt;
    parsed.message = line.substr(at + 2);
    return parsed;
}

} // namespace

TEST(Log, WritesOneTimestampedLineWithProcessAndThread)
{
    const std::string message = "[OTA] App stable \xE2\x80\x94 crash counter reset";
    testing_support::LogCapture capture;
    ::testing::internal::CaptureStderr();
    NSLog(message);
    const std::string written = ::testing::internal::GetCapturedStderr();

    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), '\n');
    // The first newline is the last character, so the call wrote exactly one line.
    EXPECT_EQ(written.find('\n'), written.size() - 1) << written;
    const auto line = parseLogLine(written.substr(0, written.size() - 1));
    ASSERT_TRUE(line) << written;
    EXPECT_EQ(line->pid, std::to_string(::getpid()));
    EXPECT_EQ(line->message, message);
    // The capture receives the message alone, without the timestamp or process prefix.
    EXPECT_EQ(capture.lines(), std::vector<std::string>{message});
}

TEST(Log, LinesFromSeveralThreadsStayWhole)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 100;
    // 200 bytes of padding make each line long, so a write split between threads would show up as
    // a broken line.
    const std::string padding(200, 'x');
    ::testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &padding] {
            for (int i = 0; i < kLines; ++i)
                NSLog("thread " + std::to_string(t) + " line " + std::to_string(i) + " " + padding);
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::istringstream written(::testing::internal::GetCapturedStderr());

    int count = 0;
    for (std::string text; std::getline(written, text); ++count) {
        const auto line = parseLogLine(text);
        ASSERT_TRUE(line) << text;
        ASSERT_EQ(line->message.substr(0, 7), "thread ") << text;
        // The padding must sit whole after the last space; a line torn apart or joined to another
        // would fail here.
        ASSERT_EQ(line->message.size() - line->message.rfind(' ') - 1, padding.size()) << text;
    }
    // Exactly 800 lines, so none were lost or merged.
    EXPECT_EQ(count, kThreads * kLines);
}
