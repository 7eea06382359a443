#pragma once

// The default file manager (NSFileManager) over std::filesystem. Errors are values with a message
// that names the path.

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <optional>
#include <vector>

namespace foundation {

enum class SearchPathDirectory { Document = 9 };
enum class SearchPathDomainMask { User = 1 };

// The attributes the shell reads (NSFileAttributeKey entries). fileSize is absent when the system
// gives none.
struct FileAttributes {
    std::optional<std::uint64_t> fileSize;
    bool isDirectory = false;
    bool isSymbolicLink = false;
};

class FileManager {
public:
    static FileManager& defaultManager();

    // The documents folder of the current sandbox, as a one-element list; empty when the sandbox
    // has no container.
    std::vector<URL> URLsForDirectoryInDomains(SearchPathDirectory directory, SearchPathDomainMask domains) const;
    // Follows symbolic links, as fileExistsAtPath: does.
    bool fileExistsAtPath(const std::filesystem::path& path) const;
    // Attributes of the item itself: a symbolic link is not followed. For a directory fileSize is
    // the size that the file system reports for it.
    Expected<FileAttributes> attributesOfItemAtPath(const std::filesystem::path& path) const;
    // Removes the item and, for a folder, everything in it. A symbolic link is removed itself,
    // never what it points to, at any depth, and no folder of another file system or mount point
    // below the item is entered. An item inside the current sandbox's container is reached from
    // the container without following a link or crossing a mount point on the way; where that is
    // not so, nothing is removed and the error says why. A removal that meets a refusal midway
    // stops there and leaves the rest. Any depth needs only a few descriptors.
    Expected<void> removeItemAtURL(const URL& url) const;
    // The container of an app group, or nullopt when the device has none for it.
    std::optional<URL> containerURLForSecurityApplicationGroupIdentifier(std::string_view groupIdentifier) const;

private:
    mutable std::mutex documentsMutex_;
    mutable std::string documentsContainer_;
    mutable std::optional<URL> documentsURL_;
};

} // namespace foundation
