#pragma once

// The standard user defaults (NSUserDefaults): integer values under string keys, persisted in a
// SQLite database in the container's "Library/Preferences/" folder, one table of key and value.
// Every write is durable once it returns, also if the process is killed right after (WAL journal).
// Safe from any thread.
//
// A database that cannot be opened or is not a database is moved aside untouched (".damaged-N"
// suffix) for inspection, one error line is logged, and a fresh store is started. When even that
// fails, the standard store keeps its values in memory (and says so), so that the app still starts.

#include "platform/foundation/Error.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace foundation {

class UserDefaults {
public:
    // The process-wide store of the current sandbox: "<container>/Library/Preferences/
    // <bundle identifier>.sqlite" ("defaults.sqlite" without one). Built on first use after each
    // Sandbox::set, which ends the previous one: references do not outlive a set().
    static UserDefaults& standardUserDefaults();

    // Opens or creates the store at file; the folder must exist. An error when the file can be
    // neither used nor moved aside.
    static Expected<std::unique_ptr<UserDefaults>> open(const std::filesystem::path& file);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // 0 for an absent key (or a value that is not an integer), as NSUserDefaults answers.
    std::int64_t integerForKey(std::string_view key) const;
    // nullopt for an absent key; for tests and tools that need to tell absent from 0.
    std::optional<std::int64_t> objectForKey(std::string_view key) const;
    // A failed write is logged and reported; the stored value is then unchanged.
    Expected<void> setIntegerForKey(std::int64_t value, std::string_view key);
    Expected<void> removeObjectForKey(std::string_view key);

    // Empty for a store kept in memory.
    const std::filesystem::path& file() const { return file_; }

private:
    UserDefaults(std::filesystem::path file, sqlite3* db, sqlite3_stmt* select, sqlite3_stmt* upsert,
                 sqlite3_stmt* remove);
    static Expected<std::unique_ptr<UserDefaults>> openInMemory();
    // Under mutex_.
    void cacheValue(std::string_view key, std::optional<std::int64_t> value);

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    sqlite3* db_;
    // Values read or written so far, as NSUserDefaults keeps them: this process is the store's
    // only writer, so a read after the first needs no query. nullopt records an absent key.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    mutable std::unordered_map<std::string, std::optional<std::int64_t>, KeyHash, std::equal_to<>> cache_;
    // Prepared once and reused under mutex_.
    sqlite3_stmt* select_;
    sqlite3_stmt* upsert_;
    sqlite3_stmt* remove_;
};

} // namespace foundation
