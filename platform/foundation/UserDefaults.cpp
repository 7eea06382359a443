#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/StandardInstances.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {
namespace {

struct Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;

    void close()
    {
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_close_v2(db);
        *this = {};
    }
};

struct OpenFailure {
    int code;
    std::string reason;
};

// One connection per store, used under the store's own mutex: SQLite's locking is not needed.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;

bool exec(sqlite3* db, const char* sql, OpenFailure& failure)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK)
        return true;
    failure = {rc, message ? message : sqlite3_errstr(rc)};
    sqlite3_free(message);
    return false;
}

bool prepare(sqlite3* db, const char* sql, sqlite3_stmt** statement, OpenFailure& failure)
{
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
    if (rc == SQLITE_OK)
        return true;
    failure = {rc, sqlite3_errmsg(db)};
    return false;
}

// Opens, configures and checks the database at location. SQLite opens files lazily, so the schema
// is read here: a file that is not a database fails now rather than at the first read.
bool openConnection(const std::string& location, Connection& out, OpenFailure& failure)
{
    Connection connection;
    const int rc = sqlite3_open_v2(location.c_str(), &connection.db, kOpenFlags, nullptr);
    if (rc != SQLITE_OK) {
        failure = {rc, connection.db ? sqlite3_errmsg(connection.db) : sqlite3_errstr(rc)};
        connection.close();
        return false;
    }
    sqlite3_busy_timeout(connection.db, 5000);
    const bool ready = exec(connection.db, "SELECT count(*) FROM sqlite_schema", failure) &&
                       exec(connection.db, "PRAGMA journal_mode=WAL", failure) &&
                       exec(connection.db, "PRAGMA synchronous=NORMAL", failure) &&
                       exec(connection.db, "CREATE TABLE IF NOT EXISTS defaults (key TEXT PRIMARY KEY, value INTEGER)", failure) &&
                       prepare(connection.db, "SELECT value FROM defaults WHERE key = ?1", &connection.select, failure) &&
                       prepare(connection.db,
                               "INSERT INTO defaults (key, value) VALUES (?1, ?2) "
                               "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                               &connection.upsert, failure) &&
                       prepare(connection.db, "DELETE FROM defaults WHERE key = ?1", &connection.remove, failure);
    if (!ready) {
        connection.close();
        return false;
    }
    out = connection;
    return true;
}

// Failures that say the file itself is unusable. A busy or locked database belongs to another
// connection and a full disk is no fault of the file: those are never moved aside.
bool isDamage(int code)
{
    switch (code & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
        return true;
    default:
        return false;
    }
}

// Looks at an existing file before SQLite does: given a file that is not a database, SQLite may
// delete its -wal companion, which is to be kept aside untouched with it. Nullopt when the file
// is absent, empty (SQLite makes that a new database) or starts as a database does.
std::optional<OpenFailure> inspectExistingFile(const std::string& file)
{
    static constexpr char kHeader[] = "SQLite format 3";  // with its NUL: the first 16 bytes
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        return OpenFailure{SQLITE_CANTOPEN, std::strerror(errno)};
    }
    char header[sizeof kHeader] = {};
    const ssize_t length = ::read(fd, header, sizeof header);
    const int error = errno;
    ::close(fd);
    if (length < 0)
        return OpenFailure{SQLITE_CANTOPEN, std::strerror(error)};
    if (length == 0 || std::memcmp(header, kHeader, sizeof header) == 0)
        return std::nullopt;
    return OpenFailure{SQLITE_NOTADB, "file is not a database"};
}

bool exists(const std::string& file)
{
    struct stat info;
    return ::lstat(file.c_str(), &info) == 0;
}

// Renames from to to unless to exists; false with errno set otherwise.
bool renameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without RENAME_NOREPLACE: a hard link never replaces either.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

// Moves file and its -wal and -shm companions to "<file>.damaged-N" (N the first free number).
// The companions must go too: a stale write-ahead log would be replayed into the fresh store.
Expected<std::string> moveAside(const std::string& file)
{
    for (int n = 1; n < 10000; ++n) {
        const std::string target = file + ".damaged-" + std::to_string(n);
        if (exists(target) || exists(target + "-wal") || exists(target + "-shm"))
            continue;
        if (!renameNoReplace(file, target)) {
            if (errno == EEXIST)
                continue;
            return makeError("cannot move it aside to " + target + ": " + std::strerror(errno));
        }
        for (const char* suffix : {"-wal", "-shm"}) {
            const std::string companion = file + suffix;
            if (exists(companion) && !renameNoReplace(companion, target + suffix))
                return makeError("cannot move " + companion + " aside: " + std::strerror(errno));
        }
        return target;
    }
    return makeError("cannot move it aside: too many damaged copies next to it");
}

} // namespace

UserDefaults::UserDefaults(std::filesystem::path file, sqlite3* db, sqlite3_stmt* select, sqlite3_stmt* upsert,
                           sqlite3_stmt* remove)
    : file_(std::move(file)), db_(db), select_(select), upsert_(upsert), remove_(remove)
{
}

UserDefaults::~UserDefaults()
{
    Connection{db_, select_, upsert_, remove_}.close();
}

Expected<std::unique_ptr<UserDefaults>> UserDefaults::open(const std::filesystem::path& file)
{
    const std::string location = file.string();
    Connection connection;
    OpenFailure failure{};
    if (auto problem = inspectExistingFile(location))
        failure = *problem;
    else if (openConnection(location, connection, failure))
        return std::unique_ptr<UserDefaults>(new UserDefaults(file, connection.db, connection.select, connection.upsert, connection.remove));

    const std::string problem = "UserDefaults: " + location + " cannot be opened (" + failure.reason + ")";
    if (!isDamage(failure.code) || !exists(location))
        return makeError(problem);

    auto movedTo = moveAside(location);
    if (!movedTo)
        return makeError(problem + "; " + movedTo.error().message);
    OpenFailure freshFailure{};
    if (!openConnection(location, connection, freshFailure))
        return makeError(problem + "; moved it aside to " + *movedTo + ", but a fresh store cannot be created either (" +
                         freshFailure.reason + ")");
    NSLog(problem + "; moved it aside to " + *movedTo + " and started a fresh store");
    return std::unique_ptr<UserDefaults>(new UserDefaults(file, connection.db, connection.select, connection.upsert, connection.remove));
}

Expected<std::unique_ptr<UserDefaults>> UserDefaults::openInMemory()
{
    Connection connection;
    OpenFailure failure{};
    if (!openConnection(":memory:", connection, failure))
        return makeError("an in-memory store cannot be created (" + failure.reason + ")");
    return std::unique_ptr<UserDefaults>(new UserDefaults({}, connection.db, connection.select, connection.upsert, connection.remove));
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const
{
    return objectForKey(key).value_or(0);
}

namespace {

void bindKey(sqlite3_stmt* statement, std::string_view key)
{
    // An empty view may have no data pointer, which SQLite would bind as NULL.
    sqlite3_bind_text(statement, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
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
    StatementReset reset{select_};
    bindKey(select_, key);
    const int rc = sqlite3_step(select_);
    std::optional<std::int64_t> value;
    if (rc == SQLITE_ROW) {
        value = sqlite3_column_type(select_, 0) == SQLITE_INTEGER ? sqlite3_column_int64(select_, 0) : 0;
    } else if (rc != SQLITE_DONE) {
        // Not cached: the next read asks the database again.
        NSLog("UserDefaults: cannot read \"" + std::string(key) + "\" from " + where(file_) + ": " + sqlite3_errmsg(db_));
        return std::nullopt;
    }
    cache_.emplace(std::string(key), value);
    return value;
}

Expected<void> UserDefaults::setIntegerForKey(std::int64_t value, std::string_view key)
{
    std::lock_guard lock(mutex_);
    StatementReset reset{upsert_};
    bindKey(upsert_, key);
    sqlite3_bind_int64(upsert_, 2, value);
    if (sqlite3_step(upsert_) == SQLITE_DONE) {
        cacheValue(key, value);
        return {};
    }
    const std::string message = "UserDefaults: cannot save \"" + std::string(key) + "\" in " + where(file_) + ": " + sqlite3_errmsg(db_);
    NSLog(message);
    return makeError(message);
}

Expected<void> UserDefaults::removeObjectForKey(std::string_view key)
{
    std::lock_guard lock(mutex_);
    StatementReset reset{remove_};
    bindKey(remove_, key);
    if (sqlite3_step(remove_) == SQLITE_DONE) {
        cacheValue(key, std::nullopt);
        return {};
    }
    const std::string message = "UserDefaults: cannot remove \"" + std::string(key) + "\" from " + where(file_) + ": " + sqlite3_errmsg(db_);
    NSLog(message);
    return makeError(message);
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

} // namespace

UserDefaults& UserDefaults::standardUserDefaults()
{
    auto& slot = standardSlot();
    std::lock_guard lock(slot.mutex);
    if (slot.instance)
        return *slot.instance;

    const auto& container = Sandbox::current().container;
    if (!container.empty()) {
        std::string name = Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleIdentifier").value_or("");
        if (name.empty())
            name = "defaults";
        auto opened = open(container / "Library" / "Preferences" / (name + ".sqlite"));
        if (opened) {
            slot.instance = std::move(*opened);
            return *slot.instance;
        }
        NSLog(opened.error().message + "; keeping user defaults in memory only");
    } else {
        NSLog("UserDefaults: the sandbox has no container; keeping user defaults in memory only");
    }
    auto memory = openInMemory();
    if (!memory) {
        // Nothing is left to fall back on; running on without defaults would hide every write.
        NSLog("UserDefaults: " + memory.error().message);
        std::abort();
    }
    slot.instance = std::move(*memory);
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
