#pragma once

// The standard user defaults (NSUserDefaults): integer values under string keys, persisted in a
// SQLite database in the container's "Library/Preferences/" folder, one table of key and value.
// Every write is durable once it returns, also if the process is killed right after (WAL journal).
// A store that does not exist yet reads as empty and is created by the first write. Safe from any
// thread.
//
// Only a regular file is ever opened, and only a store of the schema made here is used (see
// UserDefaultsFile.h). A file shown not to be such a store, or corrupt, is moved aside untouched
// with its log and journal (".damaged-N" suffix) for inspection, one error line is logged, and a
// fresh store is started; a log or journal found where a new store is to be made is kept aside the
// same way (".stray-N"). Anything else that stands in the way (no permission to write, a read-only
// file system, a busy database) leaves the file as it is: the store is then read as last committed
// and writes stay in memory for this run, each one logged as failed. When the file cannot be read
// at all, the standard store keeps its values in memory (and says so), so that the app still starts.

#include "platform/foundation/Error.h"
#include "platform/foundation/UserDefaultsFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace foundation {

class UserDefaults {
public:
    // The process-wide store of the current sandbox: "<container>/Library/Preferences/
    // <bundle identifier>.sqlite" ("defaults.sqlite" without one). Built on first use after each
    // Sandbox::set, which ends the previous one: references do not outlive a set(). An identifier
    // that cannot name a file (see isSafeFileName) keeps the values in memory.
    static UserDefaults& standardUserDefaults();
    // The standard store's file name for a bundle identifier: "<identifier>.sqlite", or
    // "defaults.sqlite" for an empty one; nullopt when the identifier, that name or the longest name
    // the store's files take beside it ("<name>.damaged-9999-journal") is not one safe file name
    // (see isSafeFileName).
    static std::optional<std::string> fileNameForBundleIdentifier(std::string_view identifier);

    // Opens the store at file, or prepares to create it at the first write; the folder must
    // exist. An error when the file can be neither read nor moved aside.
    static Expected<std::unique_ptr<UserDefaults>> open(const std::filesystem::path& file);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // 0 for an absent key (or a value that is not an integer), as NSUserDefaults answers.
    std::int64_t integerForKey(std::string_view key) const;
    // nullopt for an absent key; for tests and tools that need to tell absent from 0.
    std::optional<std::int64_t> objectForKey(std::string_view key) const;
    // A failed write is logged and reported; the stored value is then unchanged, except in a store
    // that can only be read, which keeps the value for this process.
    Expected<void> setIntegerForKey(std::int64_t value, std::string_view key);
    Expected<void> removeObjectForKey(std::string_view key);

    // When this process has read the store without writing to it and the write-ahead log still
    // holds an earlier process's changes: moves them into the database and empties the log, so
    // that the next process to open the store need not rebuild the log's index (some sixteen page
    // faults at every launch). The standard store does this as the process ends. Never waits: a
    // store in use here or by another process is left as it is.
    void emptyInheritedLog();
    // Empty for a store kept in memory.
    const std::filesystem::path& file() const { return file_; }

private:
    explicit UserDefaults(std::filesystem::path file);
    static std::unique_ptr<UserDefaults> inMemory();
    // Under mutex_.
    void cacheValue(std::string_view key, std::optional<std::int64_t> value);
    Expected<void> write(std::string_view key, std::optional<std::int64_t> value);

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    // No database for a store kept in memory, and for one whose file is not created or not opened
    // yet. Its statements are prepared once and reused under mutex_: the read at open, none where
    // the table is missing; the writes at the first write or removal.
    defaults_file::Connection connection_;
    // Why writes are refused; empty while they are allowed.
    std::string readOnlyReason_;
    // The file was missing at open() and this process made it; not yet opened by SQLite.
    bool fileMade_ = false;
    // Values read or written so far, as NSUserDefaults keeps them: this process is the store's
    // only writer, so a read after the first needs no query. nullopt records an absent key.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    mutable std::unordered_map<std::string, std::optional<std::int64_t>, KeyHash, std::equal_to<>> cache_;
};

} // namespace foundation
