#include "platform/uikit/CommandLineReader.h"

#include "platform/foundation/MainQueue.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using uikit::CommandLineReader;

constexpr std::size_t kMaxLength = 64;
constexpr auto kCap = 20s;

// What the reader must make of kInput: lines without their breaks, a long one cut to kMaxLength+1
// bytes, a last line without its break.
const std::string kInput = "reload\r\nopen app://x\n\n" + std::string(100, 'z') + "\nlast";
const std::vector<std::string> kLines = {"reload", "open app://x", "", std::string(kMaxLength + 1, 'z'), "last"};

// The reader keeps reading as long as the process lives, so the descriptors it gets stay open to
// the end of the test program: a number closed and reused would have it read someone else's file.
int pipeHolding(const std::string& contents, bool endInput)
{
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    EXPECT_EQ(::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20), 1 << 20);
    EXPECT_EQ(::write(ends[1], contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    if (endInput)
        ::close(ends[1]);
    return ends[0];
}

int fileHolding(const std::string& contents)
{
    static testing_support::TempDir* const dir = new testing_support::TempDir();
    static int count = 0;
    const auto path = dir->path() / std::to_string(count++);
    testing_support::writeFile(path, contents);
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

TEST(CommandLineReader, HandsOverEveryLineInOrderFromAPipeOrAFile)
{
    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "pipe");
        const int fd = fromFile ? fileHolding(kInput) : pipeHolding(kInput, true);
        ASSERT_GE(fd, 0);
        std::vector<std::string> lines;
        ASSERT_TRUE(CommandLineReader::start(fd, kMaxLength, [&](std::string line) { lines.push_back(std::move(line)); }));
        EXPECT_TRUE(lines.empty()) << "a line ran before the loop did";
        foundation::MainQueue::main().runUntil([&] { return lines.size() >= kLines.size(); }, kCap);
        EXPECT_EQ(lines, kLines);
        // Only a watched pipe: the loop must leave the open file's flags alone, which a terminal
        // shares with standard output.
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    }
}

TEST(CommandLineReader, ReadsNoFurtherWhileLinesWaitForTheLoop)
{
    std::string input;
    for (int i = 0; i < 2000; ++i)
        input += "open app://item/" + std::to_string(i) + "\n";
    std::vector<std::string> lines;
    auto collect = [&](std::string line) { lines.push_back(std::move(line)); };
    auto& queue = foundation::MainQueue::main();

    // The loop reads a pipe: one read, then its lines, one a turn.
    const int pipe = pipeHolding(input, false);
    ASSERT_TRUE(CommandLineReader::start(pipe, kMaxLength, collect));
    ASSERT_TRUE(queue.runUntil([&] { return lines.size() >= 10; }, kCap));
    int unread = 0;
    ASSERT_EQ(::ioctl(pipe, FIONREAD, &unread), 0);
    EXPECT_GT(unread, static_cast<int>(input.size()) - 8192);
    queue.runUntil([&] { return lines.size() == 2000; }, kCap);
    ASSERT_EQ(lines.size(), 2000u);
    EXPECT_EQ(lines.back(), "open app://item/1999");
    lines.clear();

    // A thread reads a file: it stops once kMaxLinesInFlight of its lines wait.
    const int fd = fileHolding(input);
    ASSERT_TRUE(CommandLineReader::start(fd, kMaxLength, collect));
    for (int look = 0; look < 50; ++look) {
        EXPECT_LE(::lseek(fd, 0, SEEK_CUR), 8192) << "read on with nothing handled";
        std::this_thread::sleep_for(2ms);
    }
    queue.runUntil([&] { return lines.size() == 2000; }, kCap);
    ASSERT_EQ(lines.size(), 2000u);
    EXPECT_EQ(lines.front(), "open app://item/0");
    EXPECT_EQ(lines.back(), "open app://item/1999");
}

} // namespace
