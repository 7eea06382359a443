#pragma once

#include <string_view>
#include <unistd.h>
#include <utility>

namespace foundation {

// Owns one open descriptor and closes it; -1 holds none.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(-1); }

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Writes all of data to fd, going on after short writes and interrupted calls. A line written this
// way in one call is not interleaved with another thread's line. It waits for a reader that is
// slow (also when the descriptor is non-blocking), but once a quit signal has come it gives up on
// one that takes nothing more. False when the descriptor fails (a closed pipe, for one) or it gave
// up; the rest is then dropped.
bool writeFully(int fd, std::string_view data);

// Opens /dev/null on each of the standard descriptors 0-2 that is closed, so that no descriptor
// the process opens later lands there and gets taken for standard input or output. Call it first
// thing in main, before anything opens a descriptor.
void openClosedStandardDescriptors();

} // namespace foundation
