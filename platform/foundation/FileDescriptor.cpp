#include "platform/foundation/FileDescriptor.h"

#include "platform/foundation/MainQueue.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace foundation {

namespace {

// Waits until fd takes more data. False once a quit signal has come and fd still takes nothing.
bool waitForRoom(int fd)
{
    for (;;) {
        const bool quitting = MainQueue::quitSignalReceived();
        pollfd fds[2] = {{fd, POLLOUT, 0}, {MainQueue::quitSignalDescriptor(), POLLIN, 0}};
        const int ready = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, quitting ? 0 : -1);
        if (ready < 0 && errno == EINTR)
            continue;
        // Room, or a failure that the write itself reports.
        if (ready < 0 || fds[0].revents != 0)
            return true;
        if (quitting)
            return false;
        // The quit signal's descriptor woke us: look again with the flag set.
    }
}

} // namespace

bool writeFully(int fd, std::string_view data)
{
    while (!data.empty()) {
        if (!waitForRoom(fd))
            return false;
        // Once quitting, no more than a pipe with room takes without sleeping: no signal comes
        // any more to wake a write that waits.
        const std::size_t size = MainQueue::quitSignalReceived() ? std::min<std::size_t>(data.size(), PIPE_BUF) : data.size();
        const ssize_t written = ::write(fd, data.data(), size);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void openClosedStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: fd itself, as those below it are open by now.
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

} // namespace foundation
