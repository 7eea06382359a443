#include "platform/foundation/DescriptorWatch.h"

#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/epoll.h>
#include <system_error>
#include <unistd.h>

namespace foundation {

struct DescriptorWatch::Impl {
    Impl(asio::io_context& io, int watchedFd, int epollFd) : fd(watchedFd), epoll(io, epollFd) {}
    int fd;
    asio::posix::stream_descriptor epoll; // owns the epoll instance, which holds fd level-triggered
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

Expected<std::unique_ptr<DescriptorWatch>> DescriptorWatch::create(int fd)
{
    const int epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    if (epollFd < 0)
        return makeError(std::string("epoll_create1: ") + std::strerror(errno));
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    if (::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event) != 0) {
        const int error = errno;
        ::close(epollFd);
        return makeError(std::string("epoll_ctl: ") + std::strerror(error));
    }
    std::unique_ptr<Impl> impl;
    try {
        impl = std::make_unique<Impl>(MainQueue::main().context(), fd, epollFd);
    } catch (const std::system_error& error) {
        // The loop could not take the instance in (its own epoll refused it): not ours to keep.
        ::close(epollFd);
        return makeError(std::string("cannot watch: ") + error.what(), error.code().value());
    }
    return std::unique_ptr<DescriptorWatch>(new DescriptorWatch(std::move(impl)));
}

DescriptorWatch::DescriptorWatch(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DescriptorWatch::~DescriptorWatch()
{
    *impl_->alive = false;
}

void DescriptorWatch::whenReadable(MainQueue::Task task)
{
    auto& impl = *impl_;
    // Asio learns of readiness by edge: one that came while nobody waited does not come again, so
    // look at the level first.
    pollfd ready{impl.fd, POLLIN, 0};
    if (::poll(&ready, 1, 0) > 0) {
        MainQueue::main().async([alive = impl.alive, task = std::move(task)] {
            if (*alive)
                task();
        });
        return;
    }
    impl.epoll.async_wait(asio::posix::descriptor_base::wait_read,
                          [alive = impl.alive, task = std::move(task)](const asio::error_code& error) {
                              if (!error && *alive)
                                  task();
                          });
}

} // namespace foundation
