#include "platform/uikit/CommandLineReader.h"

#include "platform/foundation/DescriptorWatch.h"
#include "platform/foundation/MainQueue.h"

#include <cerrno>
#include <deque>
#include <memory>
#include <semaphore>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace uikit {

namespace {

constexpr std::size_t kReadSize = 4096;

// Cuts bytes into lines; keeps at most maxLength + 1 bytes of the line it is in.
class LineSplitter {
public:
    explicit LineSplitter(std::size_t maxLength) : maxLength_(maxLength) {}

    template <typename Emit>
    void feed(const char* bytes, std::size_t count, Emit&& emit)
    {
        for (std::size_t i = 0; i < count; ++i) {
            if (bytes[i] == '\n')
                emitLine(emit);
            else if (line_.size() <= maxLength_)
                line_.push_back(bytes[i]);
        }
    }

    // At the end of input: a last line without its line break still counts.
    template <typename Emit>
    void finish(Emit&& emit)
    {
        if (!line_.empty())
            emitLine(emit);
    }

private:
    template <typename Emit>
    void emitLine(Emit& emit)
    {
        if (!line_.empty() && line_.back() == '\r' && line_.size() <= maxLength_)
            line_.pop_back();
        emit(std::move(line_));
        line_.clear();
    }

    std::size_t maxLength_;
    std::string line_;
};

// True when a read of fd would find its end at once: a regular file read to its end, or /dev/null.
bool isAtEnd(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return true;
    if (S_ISREG(status.st_mode)) {
        const off_t offset = ::lseek(fd, 0, SEEK_CUR);
        return offset >= 0 && offset >= status.st_size;
    }
    struct stat null {};
    return S_ISCHR(status.st_mode) && ::stat("/dev/null", &null) == 0 && status.st_rdev == null.st_rdev;
}

// The loop reads: one read at a time, and the next only when every line of the last is handled.
class LoopReader : public std::enable_shared_from_this<LoopReader> {
public:
    LoopReader(int fd, std::size_t maxLineLength, CommandLineReader::LineHandler onLine,
               std::unique_ptr<foundation::DescriptorWatch> watch)
        : fd_(fd), onLine_(std::move(onLine)), watch_(std::move(watch)), splitter_(maxLineLength)
    {
    }

    void waitForInput()
    {
        watch_->whenReadable([self = shared_from_this()] { self->readSome(); });
    }

private:
    void readSome()
    {
        char buffer[kReadSize];
        const ssize_t count = ::read(fd_, buffer, sizeof buffer);
        auto keep = [this](std::string line) { ready_.push_back(std::move(line)); };
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitForInput();
            return;
        }
        if (count > 0) {
            splitter_.feed(buffer, static_cast<std::size_t>(count), keep);
        } else {
            splitter_.finish(keep);
            watch_.reset();
        }
        handNextLine();
    }

    // One line a turn, so that a quit among them stops the rest and a signal gets its turn.
    void handNextLine()
    {
        if (ready_.empty()) {
            if (watch_)
                waitForInput();
            return;
        }
        std::string line = std::move(ready_.front());
        ready_.pop_front();
        onLine_(std::move(line));
        foundation::MainQueue::main().async([self = shared_from_this()] { self->handNextLine(); });
    }

    int fd_;
    CommandLineReader::LineHandler onLine_;
    std::unique_ptr<foundation::DescriptorWatch> watch_;
    LineSplitter splitter_;
    std::deque<std::string> ready_;
};

// A thread reads where the loop cannot wait (epoll takes no regular file); it waits while
// kMaxLinesInFlight of its lines are not yet handled.
foundation::Expected<void> readOnThread(int fd, std::size_t maxLineLength, CommandLineReader::LineHandler onLine)
{
    struct Shared {
        CommandLineReader::LineHandler onLine;
        std::counting_semaphore<CommandLineReader::kMaxLinesInFlight> slots{CommandLineReader::kMaxLinesInFlight};
    };
    // Shared with the tasks; a quit leaves some never run, and the thread then waits until exit.
    auto shared = std::make_shared<Shared>();
    shared->onLine = std::move(onLine);
    auto read = [fd, maxLineLength, shared] {
        auto handOver = [&shared](std::string line) {
            shared->slots.acquire();
            foundation::MainQueue::main().async([shared, line = std::move(line)]() mutable {
                shared->onLine(std::move(line));
                shared->slots.release();
            });
        };
        LineSplitter splitter(maxLineLength);
        char buffer[kReadSize];
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            splitter.feed(buffer, static_cast<std::size_t>(count), handOver);
        }
        splitter.finish(handOver);
    };
    try {
        std::thread(std::move(read)).detach();
    } catch (const std::system_error& error) {
        return foundation::makeError(std::string("cannot start a thread to read: ") + error.what(), error.code().value());
    }
    return {};
}

} // namespace

foundation::Expected<void> CommandLineReader::start(int fd, std::size_t maxLineLength, LineHandler onLine)
{
    if (isAtEnd(fd))
        return {};
    auto watch = foundation::DescriptorWatch::create(fd);
    if (!watch)
        return readOnThread(fd, maxLineLength, std::move(onLine));
    std::make_shared<LoopReader>(fd, maxLineLength, std::move(onLine), std::move(*watch))->waitForInput();
    return {};
}

} // namespace uikit
