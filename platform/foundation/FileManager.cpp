#include "platform/foundation/FileManager.h"

#include "platform/foundation/FileName.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Sandbox.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace foundation {
namespace {

namespace fs = std::filesystem;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Three passes over a folder: deleting entries while reading it may hide some from readdir.
constexpr int kFolderPasses = 3;

tl::unexpected<Error> systemError(const std::string& what, const fs::path& path, int error)
{
    return makeError(what + " " + path.string() + ": " + std::strerror(error));
}

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using DirectoryStream = std::unique_ptr<DIR, DirectoryCloser>;

// Which folder a descriptor holds, to find it again after climbing by "..".
struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    // The root of a mount, a bind mount of the same file system included. Kernels before 5.8 do not
    // say; there openat2 (5.6) or the device alone has to tell.
    bool mountRoot = false;

    bool sameFolder(const FolderIdentity& other) const { return device == other.device && inode == other.inode; }
};

std::optional<FolderIdentity> identify(int fd)
{
    struct statx info;
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_INO, &info) != 0)
        return std::nullopt;
    const bool mountRoot = (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                           (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return FolderIdentity{makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino, mountRoot};
}

// O_DIRECTORY wins over O_NOFOLLOW: a link at the end of the way fails an open with ENOTDIR.
// Tells it apart from a file, for the message only; the open has refused either way.
int linkOrNotFolder(int folderFd, const char* name)
{
    struct stat info;
    return ::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR;
}

// Opens the folder at relative beneath folderFd with openat2: no link, no mount point and no ".."
// above folderFd on the way. nullopt when openat2 cannot be used (an old kernel, or a seccomp
// filter that denies it); else the descriptor, or -1 with errno (ELOOP for a link, EXDEV for a
// mount point or an escape).
std::optional<int> openFolderConfined(int folderFd, const char* relative)
{
    open_how how{};
    how.flags = static_cast<std::uint64_t>(kFolderFlags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0;; ++attempt) {
        const long fd = ::syscall(SYS_openat2, folderFd, relative, &how, sizeof how);
        if (fd >= 0)
            return static_cast<int>(fd);
        // EAGAIN: a rename raced a ".." and the kernel could not vouch for the result.
        if (errno == EINTR || (errno == EAGAIN && attempt < 3))
            continue;
        if (errno == ENOSYS || errno == EPERM)
            return std::nullopt;
        if (errno == ENOTDIR)
            errno = linkOrNotFolder(folderFd, relative);
        return -1;
    }
}

// Opens the entry name of folderFd as a folder without following a link, and says which folder it
// is. When confined, a folder on another file system than fileSystem, or the root of any mount, is
// refused with EXDEV.
int openChildFolder(int folderFd, const char* name, bool confined, dev_t fileSystem, FolderIdentity& identity)
{
    int fd = -1;
    if (auto opened = confined ? openFolderConfined(folderFd, name) : std::nullopt) {
        fd = *opened;
    } else {
        fd = ::openat(folderFd, name, kFolderFlags);
        if (fd < 0 && errno == ENOTDIR)
            errno = linkOrNotFolder(folderFd, name);
    }
    if (fd < 0)
        return fd;
    const auto found = identify(fd);
    if (!found || (confined && (found->device != fileSystem || found->mountRoot))) {
        const int error = found ? EXDEV : errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    identity = *found;
    return fd;
}

// Walks relative from the anchor one component at a time, as openat2 would: "." skipped, ".."
// checked against the folder it climbs back to and never above the anchor.
int openFolderByComponents(int anchorFd, const FolderIdentity& anchor, const fs::path& relative)
{
    std::vector<FolderIdentity> way{anchor};
    FileDescriptor current(::fcntl(anchorFd, F_DUPFD_CLOEXEC, 0));
    if (current.get() < 0)
        return -1;
    for (const auto& part : relative) {
        const std::string& name = part.native();
        if (name.empty() || name == ".")
            continue;
        int next = -1;
        if (name == "..") {
            if (way.size() == 1) {
                errno = EXDEV;
                return -1;
            }
            next = ::openat(current.get(), "..", kFolderFlags);
            if (next < 0)
                return -1;
            const auto identity = identify(next);
            if (!identity || !identity->sameFolder(way[way.size() - 2])) {
                ::close(next);
                errno = EXDEV;
                return -1;
            }
            way.pop_back();
        } else {
            FolderIdentity identity;
            next = openChildFolder(current.get(), name.c_str(), true, anchor.device, identity);
            if (next < 0)
                return -1;
            way.push_back(identity);
        }
        current.reset(next);
    }
    return current.release();
}

// One folder on the way down: the folder itself and its subfolders still to empty and remove.
struct WalkLevel {
    FolderIdentity identity;
    std::string name;
    int pass = 0;
    std::vector<std::pair<std::string, int>> folders;  // name, pass
};

// Removes the item name of the folder open at parentFd and, for a folder, everything in it. The
// walk holds one open folder at a time: it remembers each ancestor by identity and climbs back by
// "..", stopping with an error if that leads elsewhere, so any depth needs a few descriptors. A
// link anywhere inside is removed itself, never entered. With confined set, no folder outside
// fileSystem and no mount point is entered (the item included); otherwise the item's own file
// system bounds the walk below it.
class TreeRemoval {
public:
    TreeRemoval(fs::path path, bool confined, std::optional<dev_t> fileSystem)
        : path_(std::move(path)), confined_(confined), fileSystem_(fileSystem)
    {
    }

    Expected<void> run(int parentFd, const std::string& name)
    {
        FileDescriptor parent(parentFd);
        struct stat info;
        if (::fstatat(parent.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return systemError("cannot remove", path_, errno);
        if (!S_ISDIR(info.st_mode)) {
            if (::unlinkat(parent.get(), name.c_str(), 0) == 0)
                return {};
            if (errno != EISDIR)
                return systemError("cannot remove", path_, errno);
            // Replaced by a folder since fstatat: empty it like any other folder.
        }
        const auto identity = identify(parent.get());
        if (!identity)
            return systemError("cannot remove", path_, errno);
        levels_.push_back(WalkLevel{*identity, {}, 0, {{name, 0}}});
        current_.reset(::fdopendir(parent.get()));
        if (!current_)
            return systemError("cannot remove", path_, errno);
        parent.release();
        return walk();
    }

private:
    Expected<void> walk()
    {
        for (;;) {
            auto& folders = levels_.back().folders;
            if (!folders.empty()) {
                auto [name, pass] = std::move(folders.back());
                folders.pop_back();
                if (auto entered = enter(name, pass); !entered)
                    return entered;
            } else if (levels_.size() == 1) {
                return {};
            } else if (auto climbed = climb(); !climbed) {
                return climbed;
            }
        }
    }

    // Opens the subfolder name, lists it, removes what is not a folder and queues its folders.
    Expected<void> enter(const std::string& name, int pass)
    {
        const int parentFd = ::dirfd(current_.get());
        const bool confined = confined_ || levels_.size() > 1;
        FolderIdentity identity;
        const int fd = openChildFolder(parentFd, name.c_str(), confined, fileSystem_.value_or(0), identity);
        if (fd < 0) {
            const int error = errno;
            if (error == ENOENT && levels_.size() > 1)
                return {};  // gone already
            // A link or a file now stands where the folder was: remove that, and only that.
            if ((error == ELOOP || error == ENOTDIR) && ::unlinkat(parentFd, name.c_str(), 0) == 0)
                return {};
            if (error == EXDEV)
                return makeError("cannot remove " + path_.string() + ": " + pathOf(name).string() +
                                 " is on another file system");
            return systemError("cannot remove", pathOf(name), error);
        }
        FileDescriptor folder(fd);
        if (!fileSystem_)
            fileSystem_ = identity.device;
        DirectoryStream stream(::fdopendir(folder.get()));
        if (!stream)
            return systemError("cannot list", pathOf(name), errno);
        folder.release();
        levels_.push_back(WalkLevel{identity, name, pass, {}});
        current_ = std::move(stream);
        return list();
    }

    Expected<void> list()
    {
        DIR* directory = current_.get();
        const int fd = ::dirfd(directory);
        auto& folders = levels_.back().folders;
        errno = 0;
        while (const dirent* entry = ::readdir(directory)) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
                errno = 0;
                continue;
            }
            struct stat info;
            if (::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT)
                    return systemError("cannot remove", pathOf(name), errno);
            } else if (S_ISDIR(info.st_mode)) {
                folders.emplace_back(name, 0);
            } else if (::unlinkat(fd, name, 0) != 0) {
                if (errno == EISDIR)
                    folders.emplace_back(name, 0);
                else if (errno != ENOENT)
                    return systemError("cannot remove", pathOf(name), errno);
            }
            errno = 0;
        }
        if (errno != 0)
            return systemError("cannot list", pathOf({}), errno);
        return {};
    }

    // Back to the parent of the emptied folder, which must be the folder it was entered from, then
    // the folder itself goes.
    Expected<void> climb()
    {
        const int fd = ::openat(::dirfd(current_.get()), "..", kFolderFlags);
        if (fd < 0)
            return systemError("cannot remove", pathOf({}), errno);
        FileDescriptor parent(fd);
        const auto identity = identify(parent.get());
        if (!identity)
            return systemError("cannot remove", pathOf({}), errno);
        if (!identity->sameFolder(levels_[levels_.size() - 2].identity))
            return makeError("cannot remove " + path_.string() + ": " + pathOf({}).string() +
                             " was moved during the removal");
        DirectoryStream stream(::fdopendir(parent.get()));
        if (!stream)
            return systemError("cannot remove", pathOf({}), errno);
        parent.release();
        const auto emptied = pathOf({});
        WalkLevel done = std::move(levels_.back());
        levels_.pop_back();
        current_ = std::move(stream);
        if (::unlinkat(::dirfd(current_.get()), done.name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
            return {};
        if ((errno == ENOTEMPTY || errno == EEXIST) && done.pass + 1 < kFolderPasses) {
            levels_.back().folders.emplace_back(std::move(done.name), done.pass + 1);
            return {};
        }
        return systemError("cannot remove", emptied, errno);
    }

    // The path of the current folder, or of its entry name, for messages.
    fs::path pathOf(const std::string& name) const
    {
        fs::path result = path_.parent_path();
        for (std::size_t level = 1; level < levels_.size(); ++level)
            result /= levels_[level].name;
        if (!name.empty())
            result /= name;
        return result;
    }

    fs::path path_;
    bool confined_;
    std::optional<dev_t> fileSystem_;
    std::vector<WalkLevel> levels_;
    DirectoryStream current_;
};

// The item's path relative to folder when it lies below it, compared name by name.
std::optional<fs::path> pathBelow(const fs::path& path, const fs::path& folder)
{
    if (folder.empty())
        return std::nullopt;
    auto significant = [](const fs::path& part) { return !part.empty() && part != "."; };
    auto at = path.begin();
    for (const auto& part : folder) {
        if (!significant(part))
            continue;
        while (at != path.end() && !significant(*at))
            ++at;
        if (at == path.end() || *at != part)
            return std::nullopt;
        ++at;
    }
    fs::path relative;
    for (; at != path.end(); ++at) {
        if (significant(*at))
            relative /= *at;
    }
    if (relative.empty())
        return std::nullopt;
    return relative;
}

tl::unexpected<Error> refusal(const fs::path& path, const fs::path& anchor, int error)
{
    if (error == ELOOP)
        return makeError("cannot remove " + path.string() + ": a symbolic link lies on the way from " + anchor.string());
    if (error == EXDEV)
        return makeError("cannot remove " + path.string() + ": the way from " + anchor.string() +
                         " leaves it or its file system");
    return systemError("cannot remove", path, error);
}

// Removes the item at relative below the anchor folder: nothing on the way is a link, a mount
// point or a ".." above the anchor, and nothing below leaves the anchor's file system.
Expected<void> removeItemBelow(const fs::path& anchor, const fs::path& relative, const fs::path& path)
{
    FileDescriptor anchorFd(::open(anchor.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (anchorFd.get() < 0)
        return systemError("cannot remove", path, errno);
    const auto identity = identify(anchorFd.get());
    if (!identity)
        return systemError("cannot remove", path, errno);
    const auto way = relative.parent_path();
    int parentFd = -1;
    if (way.empty()) {
        parentFd = anchorFd.release();
    } else if (auto opened = openFolderConfined(anchorFd.get(), way.c_str())) {
        parentFd = *opened;
    } else {
        parentFd = openFolderByComponents(anchorFd.get(), *identity, way);
    }
    if (parentFd < 0)
        return refusal(path, anchor, errno);
    return TreeRemoval(path, true, identity->device).run(parentFd, relative.filename());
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

    // Inside the container nothing on the way from it is trusted: the app's own files could have
    // been made into links or mount points. A file URL's path is absolute; a container given
    // relative is taken from the working folder, as the documents URL made from it was.
    if (const auto& container = Sandbox::current().container; !container.empty()) {
        std::error_code ignored;
        const auto anchor = std::filesystem::absolute(container, ignored);
        if (auto relative = pathBelow(path, anchor))
            return removeItemBelow(anchor, *relative, path);
    }

    // Elsewhere the folders above the item are the caller's and followed as usual; from the item
    // down nothing is followed or crossed.
    const auto parent = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return systemError("cannot remove", path, errno);
    return TreeRemoval(path, false, std::nullopt).run(parentFd, name);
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
