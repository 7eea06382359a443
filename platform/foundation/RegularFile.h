#pragma once

// Reading a file the app did not write itself (a property list, a JavaScript bundle). The path is
// opened without blocking and close-on-exec, links followed as the platform's readers follow them,
// and only a regular file is accepted, judged on the opened descriptor: a folder, a FIFO or a device
// is refused before anything waits on it. Read failures (EIO, for one) are values. Any thread; the
// object owns its descriptor.

#include "platform/foundation/Error.h"
#include "platform/foundation/FileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace foundation {

class RegularFile {
public:
    // The error says why in one line, e.g. "it is a directory" or "No such file or directory", with
    // the errno where a system call failed.
    static Expected<RegularFile> open(const std::filesystem::path& path);


    // The size when opened; the file may change after, so readers go by what read() returns.
    std::uint64_t size() const { return size_; }
    // Up to buffer.size() bytes; 0 at the end. Interrupted calls are retried.
    Expected<std::size_t> read(std::span<char> buffer);

private:
    RegularFile(FileDescriptor fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}
    FileDescriptor fd_;
    std::uint64_t size_ = 0;
};

// The whole file when it holds at most maxBytes; a longer one is an error, found without reading
// more than maxBytes + 1 of it.
Expected<std::string> readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

} // namespace foundation
