/*
 * Tests foundation::readRegularFile with a table of paths, each with a byte cap and either an
 * expected error substring or expected contents. Each case's lambda makes its path inside a
 * temporary folder just before the read. Cases therefore run in table order, and later ones may
 * rely on files that earlier ones made, as the link to "a" does.
 */
#include "platform/foundation/RegularFile.h"

#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using testing::HasSubstr;
using testing_support::TempDir;
using testing_support::writeFile;
namespace fs = std::filesystem;

// Leaves a UNIX-domain socket file at path by binding a socket and closing it. A failing ASSERT
// here only ends this helper, so the calling test still goes on and reads the path.
void bindSocket(const fs::path& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs one byte for the terminating NUL: copy writes at most size - 1 bytes, and the
    // zero-initialised address supplies the NUL.
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd); // the socket file stays
}

TEST(RegularFile, ReadsRegularFilesUpToTheCapAndSaysWhyOthersFail)
{
    TempDir dir;
    struct Case {
        const char* name;
        // Called in the loop rather than when the table is built, so each file appears just before
        // its own read.
        std::function<fs::path()> place;
        std::size_t maxBytes;
        const char* error;    // nullptr: read
        const char* contents; // when read and known
    };
    // A FIFO with no writer would block a plain read-only open, and /dev/zero never ends, so both
    // cases expect a refusal that names the type. The socket case expects the system's own error
    // text instead.
    const Case cases[] = {
        {"a file", [&] { writeFile(dir.path() / "a", "0123456789"); return dir.path() / "a"; }, 10, nullptr, "0123456789"},
        {"an empty file", [&] { writeFile(dir.path() / "e", ""); return dir.path() / "e"; }, 10, nullptr, ""},
        {"a link to a file", [&] { fs::create_symlink(dir.path() / "a", dir.path() / "l"); return dir.path() / "l"; }, 10, nullptr, "0123456789"},
        {"one byte past the cap", [&] { writeFile(dir.path() / "b", "0123456789x"); return dir.path() / "b"; }, 10, "it holds more than 10 bytes", nullptr},
        // Says 0 bytes and holds more: read to its end, or to the cap.
        {"a /proc file", [] { return fs::path("/proc/self/status"); }, 1 << 20, nullptr, nullptr},
        {"a /proc file past the cap", [] { return fs::path("/proc/self/status"); }, 10, "it holds more than 10 bytes", nullptr},
        {"missing", [&] { return dir.path() / "missing"; }, 10, "No such file or directory", nullptr},
        {"a dangling link", [&] { fs::create_symlink(dir.path() / "nowhere", dir.path() / "d"); return dir.path() / "d"; }, 10, "No such file or directory", nullptr},
        {"a folder", [&] { return dir.path(); }, 10, "it is a directory", nullptr},
        {"a FIFO without a writer", [&] { ::mkfifo((dir.path() / "f").c_str(), 0644); return dir.path() / "f"; }, 10, "it is a FIFO", nullptr},
        {"a socket", [&] { bindSocket(dir.path() / "s"); return dir.path() / "s"; }, 10, "No such device or address", nullptr},
        {"/dev/zero", [] { return fs::path("/dev/zero"); }, 10, "it is a character device", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = foundation::readRegularFile(c.place(), c.maxBytes);
        if (c.error) {
            ASSERT_FALSE(read);
            EXPECT_THAT(read.error().message, HasSubstr(c.error));
            continue;
        }
        ASSERT_TRUE(read) << read.error().message;
        // Unknown contents only occur for /proc/self/status, whose text begins with its Name:
        // field.
        if (c.contents)
            EXPECT_EQ(*read, c.contents);
        else
            EXPECT_THAT(*read, testing::StartsWith("Name:"));
    }
}

} // namespace
