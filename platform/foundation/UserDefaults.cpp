#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileName.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/StandardInstances.h"
#include "platform/foundation/UserDefaultsFile.h"

#include <sqlite3.h>

#include <cstdlib>
#include <sys/stat.h>

namespace foundation {

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {}

UserDefaults::~UserDefaults()
{
    connection_.close();
}

Expected<std::unique_ptr<UserDefaults>> UserDefaults::open(const std::filesystem::path& file)
{
    auto opened = defaults_file::open(file.string());
    if (!opened)
        return tl::unexpected(opened.error());
    std::unique_ptr<UserDefaults> store(new UserDefaults(file));
    store->connection_ = opened->connection;
    store->readOnlyReason_ = std::move(opened->readOnlyReason);
    return store;
}

std::unique_ptr<UserDefaults> UserDefaults::inMemory()
{
    return std::unique_ptr<UserDefaults>(new UserDefaults({}));
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const
{
    return objectForKey(key).value_or(0);
}

namespace {

// Fails for a key longer than any row the store loads.
bool bindKey(sqlite3_stmt* statement, std::string_view key)
{
    // An empty view may have no data pointer, which SQLite would bind as NULL.
    return sqlite3_bind_text(statement, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC) ==
           SQLITE_OK;
}

struct StatementReset {
    sqlite3_stmt* statement;
    ~StatementReset()
    {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

std::string where(const std::filesystem::path& file)
{
    return file.empty() ? std::string("the in-memory user defaults") : file.string();
}

} // namespace

void UserDefaults::cacheValue(std::string_view key, std::optional<std::int64_t> value)
{
    if (auto cached = cache_.find(key); cached != cache_.end())
        cached->second = value;
    else
        cache_.emplace(std::string(key), value);
}

std::optional<std::int64_t> UserDefaults::objectForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    if (auto cached = cache_.find(key); cached != cache_.end())
        return cached->second;
    std::optional<std::int64_t> value;
    // No statement: kept in memory, made by this process (all it holds is cached), or no table in a
    // read-only store.
    if (connection_.select) {
        StatementReset reset{connection_.select};
        const bool bound = bindKey(connection_.select, key);
        const int rc = bound ? sqlite3_step(connection_.select) : SQLITE_TOOBIG;
        if (rc == SQLITE_ROW) {
            value = sqlite3_column_type(connection_.select, 0) == SQLITE_INTEGER ? sqlite3_column_int64(connection_.select, 0) : 0;
        } else if (rc != SQLITE_DONE) {
            // Not cached: the next read asks the database again.
            NSLog("UserDefaults: cannot read \"" + std::string(key) + "\" from " + where(file_) + ": " +
                  (bound ? sqlite3_errmsg(connection_.db) : sqlite3_errstr(rc)));
            return std::nullopt;
        }
    }
    cache_.emplace(std::string(key), value);
    return value;
}

Expected<void> UserDefaults::write(std::string_view key, std::optional<std::int64_t> value)
{
    const char* const action = value ? "save" : "remove";
    const char* const preposition = value ? "in" : "from";
    auto fail = [&](const std::string& reason) -> Expected<void> {
        const std::string message = "UserDefaults: cannot " + std::string(action) + " \"" + std::string(key) + "\" " +
                                    preposition + " " + where(file_) + ": " + reason;
        NSLog(message);
        return makeError(message);
    };

    if (file_.empty()) {
        cacheValue(key, value);
        return {};
    }
    if (!connection_.db && readOnlyReason_.empty() && !fileMade_) {
        // Removing from a store that does not exist yet leaves nothing to make.
        if (!value) {
            cacheValue(key, value);
            return {};
        }
        auto placed = defaults_file::create(file_.string(), key, *value);
        if (placed && *placed) {
            // All it holds is in the cache now: reads need no connection, the next write opens one.
            fileMade_ = true;
            cacheValue(key, value);
            return {};
        }
        if (!placed)
            readOnlyReason_ = "cannot create it: " + placed.error().message;
    }
    if (!connection_.db && readOnlyReason_.empty()) {
        // Made by this process, or by another one first, which may still have to switch to WAL.
        if (auto connection = defaults_file::openForWriting(file_.string(), fileMade_))
            connection_ = *connection;
        else
            readOnlyReason_ = connection.error().message;
    }
    if (!readOnlyReason_.empty()) {
        // The file keeps what it holds; this process goes on with the value it was given.
        cacheValue(key, value);
        return fail("the store is read-only (" + readOnlyReason_ + ")");
    }

    sqlite3_stmt*& statement = value ? connection_.upsert : connection_.remove;
    if (!statement && !defaults_file::prepareWrite(connection_.db, value.has_value(), &statement))
        return fail(sqlite3_errmsg(connection_.db));
    StatementReset reset{statement};
    if (!bindKey(statement, key))
        return fail(sqlite3_errstr(SQLITE_TOOBIG));
    if (value)
        sqlite3_bind_int64(statement, 2, *value);
    if (sqlite3_step(statement) == SQLITE_DONE) {
        cacheValue(key, value);
        return {};
    }
    return fail(sqlite3_errmsg(connection_.db));
}

void UserDefaults::emptyInheritedLog()
{
    std::unique_lock lock(mutex_, std::try_to_lock);
    // Rows this connection changed: a process that wrote keeps its log.
    if (!lock || !connection_.db || sqlite3_total_changes64(connection_.db) != 0 || !readOnlyReason_.empty())
        return;
    struct stat logFile;
    if (::stat((file_.string() + "-wal").c_str(), &logFile) != 0 || logFile.st_size == 0)
        return;
    // A busy store is left as it is: the process is ending and must not wait.
    defaults_file::emptyLogWithoutWaiting(connection_.db);
}

Expected<void> UserDefaults::setIntegerForKey(std::int64_t value, std::string_view key)
{
    std::lock_guard lock(mutex_);
    return write(key, value);
}

Expected<void> UserDefaults::removeObjectForKey(std::string_view key)
{
    std::lock_guard lock(mutex_);
    return write(key, std::nullopt);
}

namespace {

struct StandardSlot {
    std::mutex mutex;
    std::unique_ptr<UserDefaults> instance;
};

StandardSlot& standardSlot()
{
    // Never destroyed: the store may be used while the process exits.
    static StandardSlot* const slot = new StandardSlot();
    return *slot;
}

// The standard store is never closed. As the process ends, a log that only earlier writers filled
// is emptied (see emptyInheritedLog); skipped when the store is in use.
void emptyStandardLogAtExit()
{
    auto& slot = standardSlot();
    std::unique_lock lock(slot.mutex, std::try_to_lock);
    if (lock && slot.instance)
        slot.instance->emptyInheritedLog();
}

} // namespace

std::optional<std::string> UserDefaults::fileNameForBundleIdentifier(std::string_view identifier)
{
    if (identifier.empty())
        return "defaults.sqlite";
    std::string name = std::string(identifier) + ".sqlite";
    // Beside the store lie its log, its index and journal, and the copies of a store set aside:
    // each under the store's name and a few bytes more, which must fit too.
    if (!isSafeFileName(identifier) || !isSafeFileName(name + std::string(defaults_file::kLongestNameBeside)))
        return std::nullopt;
    return name;
}

UserDefaults& UserDefaults::standardUserDefaults()
{
    auto& slot = standardSlot();
    std::lock_guard lock(slot.mutex);
    if (slot.instance)
        return *slot.instance;

    const auto& container = Sandbox::current().container;
    if (container.empty()) {
        NSLog("UserDefaults: the sandbox has no container; keeping user defaults in memory only");
    } else if (const auto name = fileNameForBundleIdentifier(
                   Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleIdentifier").value_or(""));
               !name) {
        // Not echoed: the identifier is outside text and may hold anything.
        NSLog("UserDefaults: the bundle identifier cannot name a file in Library/Preferences; keeping user defaults in "
              "memory only");
    } else {
        auto opened = open(container / "Library" / "Preferences" / *name);
        if (opened) {
            [[maybe_unused]] static const int registered = std::atexit(&emptyStandardLogAtExit);
            slot.instance = std::move(*opened);
            return *slot.instance;
        }
        NSLog(opened.error().message + "; keeping user defaults in memory only");
    }
    slot.instance = inMemory();
    return *slot.instance;
}

namespace detail {

void resetStandardUserDefaults()
{
    auto& slot = standardSlot();
    std::lock_guard lock(slot.mutex);
    slot.instance.reset();
}

} // namespace detail

} // namespace foundation
