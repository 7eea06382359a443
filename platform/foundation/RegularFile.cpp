/*
 * Opens a path read-only, checks on the opened descriptor that it is a regular file, and reads it
 * whole up to a byte cap. open() and read() retry calls cut short by EINTR and return other errno
 * failures as error values with the system's message. readRegularFile joins them: it refuses a
 * file whose reported size is over the cap, then reads into a buffer it grows by doubling until
 * read() returns 0 or the buffer holds one byte more than the cap.
 */
#include "platform/foundation/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace foundation {
namespace {

std::string describeType(mode_t mode)
{
    if (S_ISDIR(mode))
        return "it is a directory";
    if (S_ISFIFO(mode))
        return "it is a FIFO, not a regular file";
    if (S_ISCHR(mode))
        return "it is a character device, not a regular file";
    if (S_ISBLK(mode))
        return "it is a block device, not a regular file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a regular file";
    return "it is not a regular file";
}

} // namespace

Expected<RegularFile> RegularFile::open(const std::filesystem::path& path)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer. It changes nothing for regular files.
    FileDescriptor fd;
    do
        fd.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    while (fd.get() < 0 && errno == EINTR);
    if (fd.get() < 0) {
        // errno is copied first because strerror or any later call may change it.
        const int error = errno;
        return makeError(std::strerror(error), error);
    }
    struct stat info;
    if (::fstat(fd.get(), &info) != 0) {
        const int error = errno;
        return makeError(std::strerror(error), error);
    }
    // The type is judged on the descriptor, not the path, so the file judged is the one that was
    // opened.
    if (!S_ISREG(info.st_mode))
        return makeError(describeType(info.st_mode));
    return RegularFile(std::move(fd), static_cast<std::uint64_t>(info.st_size));
}

Expected<std::size_t> RegularFile::read(std::span<char> buffer)
{
    for (;;) {
        const ssize_t count = ::read(fd_.get(), buffer.data(), buffer.size());
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (const int error = errno; error != EINTR)
            return makeError(std::strerror(error), error);
    }
}

Expected<std::string> readRegularFile(const std::filesystem::path& path, std::size_t maxBytes)
{
    auto file = RegularFile::open(path);
    if (!file)
        return tl::unexpected(file.error());
    const std::string tooLarge = "it holds more than " + std::to_string(maxBytes) + " bytes";
    if (file->size() > maxBytes)
        return makeError(tooLarge);
    // Files of /proc and the like say 0 and hold more: read to the end, one byte past the cap at most.
    std::string data(std::min<std::uint64_t>(file->size(), maxBytes) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        // A full buffer holding maxBytes + 1 bytes means the file is longer than the cap.
        if (filled == data.size()) {
            if (filled > maxBytes)
                return makeError(tooLarge);
            // Here filled is at most maxBytes, so the buffer always grows. A file reporting 0
            // grows 1, 2, 4… up to maxBytes + 1.
            data.resize(std::min(data.size() * 2, maxBytes + 1));
        }
        auto count = file->read(std::span(data).subspan(filled));
        if (!count)
            return tl::unexpected(count.error());
        if (*count == 0)
            break;
        filled += *count;
    }
    data.resize(filled);
    return data;
}

} // namespace foundation
