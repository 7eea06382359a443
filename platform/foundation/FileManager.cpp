#include "platform/foundation/FileManager.h"

#include "platform/foundation/FileName.h"
#include "platform/foundation/Sandbox.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {
namespace {

tl::unexpected<Error> systemError(const std::string& what, const std::filesystem::path& path, int error)
{
    return makeError(what + " " + path.string() + ": " + std::strerror(error));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

Expected<void> removeEntry(int parentFd, const char* name, const std::filesystem::path& path);

// Empties the directory open at directoryFd. Every step names its entry relative to a descriptor
// that was opened without following links, so a link swapped in during the walk is only ever
// unlinked, never entered.
Expected<void> removeContents(int directoryFd, const std::filesystem::path& path)
{
    std::unique_ptr<DIR, DirectoryCloser> directory(::fdopendir(directoryFd));
    if (!directory) {
        const int error = errno;
        ::close(directoryFd);
        return systemError("cannot list", path, error);
    }
    const int fd = ::dirfd(directory.get());
    errno = 0;
    while (const dirent* entry = ::readdir(directory.get())) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
            if (auto removed = removeEntry(fd, name, path / name); !removed)
                return removed;
        }
        errno = 0;
    }
    if (errno != 0)
        return systemError("cannot list", path, errno);
    return {};
}

Expected<void> removeEntry(int parentFd, const char* name, const std::filesystem::path& path)
{
    struct stat info;
    if (::fstatat(parentFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return systemError("cannot remove", path, errno);
    if (!S_ISDIR(info.st_mode)) {
        if (::unlinkat(parentFd, name, 0) == 0)
            return {};
        if (errno != EISDIR)
            return systemError("cannot remove", path, errno);
        // Replaced by a folder since fstatat: empty it below like any other folder.
    }
    // Deleting entries while reading the folder may hide some from readdir; a second pass over a
    // folder that is still not empty picks them up.
    for (int pass = 0; pass < 3; ++pass) {
        const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            // A link or a file now stands where the folder was: remove that, and only that.
            if (errno == ELOOP || errno == ENOTDIR) {
                if (::unlinkat(parentFd, name, 0) == 0)
                    return {};
            }
            return systemError("cannot remove", path, errno);
        }
        if (auto emptied = removeContents(fd, path); !emptied)
            return emptied;
        if (::unlinkat(parentFd, name, AT_REMOVEDIR) == 0)
            return {};
        if (errno != ENOTEMPTY && errno != EEXIST)
            return systemError("cannot remove", path, errno);
    }
    return systemError("cannot remove", path, ENOTEMPTY);
}

} // namespace

FileManager& FileManager::defaultManager()
{
    // Every call reads the current sandbox; only the documents URL is kept, per container.
    static FileManager* const manager = new FileManager();
    return *manager;
}

std::vector<URL> FileManager::URLsForDirectoryInDomains(SearchPathDirectory directory, SearchPathDomainMask domains) const
{
    const auto& container = Sandbox::current().container;
    const bool userDomain = (static_cast<unsigned>(domains) & static_cast<unsigned>(SearchPathDomainMask::User)) != 0;
    if (directory != SearchPathDirectory::Document || !userDomain || container.empty())
        return {};
    // The bundle question asks on every launch and reload: keep the URL of the current container.
    std::lock_guard lock(documentsMutex_);
    if (!documentsURL_ || documentsContainer_ != container.native()) {
        documentsContainer_ = container.native();
        documentsURL_ = URL::fileURLWithPath(container / "Documents");
    }
    return {*documentsURL_};
}

bool FileManager::fileExistsAtPath(const std::filesystem::path& path) const
{
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

Expected<FileAttributes> FileManager::attributesOfItemAtPath(const std::filesystem::path& path) const
{
    struct stat info;
    if (path.empty())
        return makeError("cannot read the attributes of an empty path");
    if (::lstat(path.c_str(), &info) != 0)
        return systemError("cannot read the attributes of", path, errno);
    FileAttributes attributes;
    if (info.st_size >= 0)
        attributes.fileSize = static_cast<std::uint64_t>(info.st_size);
    attributes.isDirectory = S_ISDIR(info.st_mode);
    attributes.isSymbolicLink = S_ISLNK(info.st_mode);
    return attributes;
}

Expected<void> FileManager::removeItemAtURL(const URL& url) const
{
    if (!url.isFileURL())
        return makeError("cannot remove " + url.absoluteString() + ": not a file URL");
    std::filesystem::path path = url.path();
    while (path.has_relative_path() && !path.has_filename())
        path = path.parent_path();
    const auto name = path.filename();
    if (path.empty() || name.empty() || name == "." || name == "..")
        return makeError("cannot remove " + url.path().string() + ": not a removable item");

    // Links above the item are followed as usual; from the item down nothing is.
    const auto parent = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    FileDescriptor parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parentFd.get() < 0)
        return systemError("cannot remove", path, errno);
    return removeEntry(parentFd.get(), name.c_str(), path);
}

std::optional<URL> FileManager::containerURLForSecurityApplicationGroupIdentifier(std::string_view groupIdentifier) const
{
    if (!isSafeFileName(groupIdentifier))
        return std::nullopt;
    auto container = Sandbox::current().container;
    if (container.empty())
        return std::nullopt;
    if (!container.has_filename())
        container = container.parent_path();
    const auto folder = container.parent_path() / "AppGroups" / std::string(groupIdentifier);
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return URL::fileURLWithPath(folder);
}

} // namespace foundation
