/*
 * Tests the React layer's output paths. JavaScriptOutput must write one whole JSON line per event
 * to stdout, even from several threads. RCTJavaScriptLoader must read bundles from file URLs and
 * give a non-empty error message for anything else. RCTLog must pass a record to the test observer
 * and write a glog line to stderr. DescriptorCapture redirects a descriptor into a pipe, and drain
 * must be called only after the writers have finished.
 */
#include "ReactTestSupport.h"

#include "platform/react/RCTJavaScriptLoader.h"
#include "platform/react/RCTLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <sstream>

namespace {

// Points a standard descriptor at a pipe while it lives; drain() returns what was written.
class DescriptorCapture {
public:
    explicit DescriptorCapture(int fd) : fd_(fd)
    {
        // The read end is made non-blocking so drain stops once the pipe is empty instead of
        // waiting. The original descriptor is saved with dup before the pipe's write end replaces
        // it.
        if (::pipe(pipe_) != 0)
            throw std::runtime_error("pipe");
        ::fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
        saved_ = ::dup(fd_);
        ::dup2(pipe_[1], fd_);
    }
    ~DescriptorCapture()
    {
        // Restores the descriptor even when drain was never called.
        restore();
        ::close(pipe_[0]);
    }
    DescriptorCapture(const DescriptorCapture&) = delete;
    DescriptorCapture& operator=(const DescriptorCapture&) = delete;

    std::string drain()
    {
        // Restoring first puts the descriptor back and closes the write end held here, so the loop
        // below only reads what was already written.
        restore();
        std::string text;
        char buffer[4096];
        ssize_t n;
        // The loop ends on end of file or, with the non-blocking read end, on an error once
        // nothing is left.
        while ((n = ::read(pipe_[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    void restore()
    {
        // saved_ is -1 after the first restore, so drain followed by the destructor restores only
        // once.
        if (saved_ < 0)
            return;
        ::dup2(saved_, fd_);
        ::close(saved_);
        ::close(pipe_[1]);
        saved_ = -1;
    }
    int fd_;
    int pipe_[2];
    int saved_ = -1;
};

TEST(JavaScriptOutput, LinesFromManyThreadsReachAPipeWholeAndInOrderPerThread)
{
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 50;
    // Redirected before any thread starts, so no line escapes to the real stdout.
    DescriptorCapture stdoutPipe(STDOUT_FILENO);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLinesEach; ++i)
                react::JavaScriptOutput::shared().emitWithBody("url", {{"thread", t}, {"index", i}, {"text", "\"quoted\"\n"}});
        });
    for (auto& thread : threads)
        thread.join();

    std::istringstream lines(stdoutPipe.drain());
    std::string line;
    // The expected next index per thread; lines from one thread must arrive in order, though
    // threads may interleave.
    int next[kThreads] = {};
    int count = 0;
    while (std::getline(lines, line)) {
        const auto json = nlohmann::json::parse(line); // throws on a torn line
        ASSERT_EQ(json["event"], "url");
        const int t = json["body"]["thread"];
        EXPECT_EQ(json["body"]["index"], next[t]++);
        EXPECT_EQ(json["body"]["text"], "\"quoted\"\n");
        ++count;
    }
    // 4 threads × 50 lines = 200, so no line was lost or split.
    EXPECT_EQ(count, kThreads * kLinesEach);
}

TEST(RCTJavaScriptLoader, ReadsFileURLsAndSaysWhyOthersFail)
{
    testing_support::TempDir dir;
    // Three bytes with an embedded NUL; the length of 3 checked below shows the load is not cut at
    // the NUL.
    testing_support::writeFile(dir.path() / "main.jsbundle", std::string("a\0b", 3));
    std::filesystem::create_directories(dir.path() / "folder.jsbundle");

    const auto loaded = react::RCTJavaScriptLoader::loadBundleAtURL(react_test::fileURL(dir.path() / "main.jsbundle"));
    // On failure the loader's message is printed.
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message;
    EXPECT_EQ(loaded->length, 3u);

    struct Case {
        const char* name;
        std::optional<foundation::URL> url;
    };
    const Case failures[] = {
        {"no URL", std::nullopt},
        {"missing file", react_test::fileURL(dir.path() / "missing.jsbundle")},
        {"a folder", react_test::fileURL(dir.path() / "folder.jsbundle")},
        {"not a file URL", foundation::URL::URLWithString("https://example.com/main.jsbundle").value()},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        const auto result = react::RCTJavaScriptLoader::loadBundleAtURL(c.url);
        ASSERT_FALSE(result.has_value());
        EXPECT_FALSE(result.error().message.empty());
    }
}

TEST(RCTLog, RecordsLevelFileAndLineAndWritesThroughGlogToStderr)
{
    std::vector<react::RCTLogRecord> records;
    react::setRCTLogObserverForTesting([&](const react::RCTLogRecord& record) { records.push_back(record); });
    DescriptorCapture stderrPipe(STDERR_FILENO);
    // __LINE__ + 1 is the line holding the RCTLogError call.
    const int line = __LINE__ + 1;
    RCTLogError("Module provider Example cannot be found in the runtime");
    // Flushed so text buffered in stderr reaches the pipe before drain.
    std::fflush(stderr);
    const std::string written = stderrPipe.drain();
    // Cleared so later logging does not push into records after this test ends.
    react::setRCTLogObserverForTesting(nullptr);

    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, react::RCTLogLevel::Error);
    EXPECT_EQ(records[0].lineNumber, line);
    EXPECT_TRUE(records[0].fileName.ends_with("JavaScriptOutputTest.cpp")) << records[0].fileName;
    EXPECT_EQ(records[0].message, "Module provider Example cannot be found in the runtime");
    EXPECT_NE(written.find("JavaScriptOutputTest.cpp:" + std::to_string(line) + "] Module provider Example cannot be found"),
              std::string::npos)
        << written;
    EXPECT_EQ(written.front(), 'E') << "glog's error severity";
}

} // namespace
