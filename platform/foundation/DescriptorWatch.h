#pragma once

// Tells the main loop when a descriptor it does not own (standard input) has data to read, or its
// end. Asio would set O_NONBLOCK on the descriptor it waits on, and that flag belongs to the open
// file, which a terminal or socket shares with standard output and error; so the loop waits on a
// private epoll instance that holds the descriptor instead, and the descriptor's flags stay as they
// are. Main thread only; never reads or closes the descriptor.

#include "platform/foundation/Error.h"
#include "platform/foundation/MainQueue.h"

#include <memory>

namespace foundation {

class DescriptorWatch {
public:
    // An error when epoll refuses fd: a regular file or /dev/null (always ready), or a bad one.
    static Expected<std::unique_ptr<DescriptorWatch>> create(int fd);
    ~DescriptorWatch();

    // Runs task once on a later turn of the loop, when fd is ready to read (data, its end or an
    // error); one wait at a time. A wait still pending when the watch goes never runs its task.
    void whenReadable(MainQueue::Task task);

    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;

private:
    struct Impl;
    explicit DescriptorWatch(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace foundation
