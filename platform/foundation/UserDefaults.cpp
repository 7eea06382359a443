#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileName.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/StandardInstances.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {
namespace {

struct OpenFailure {
    int code = SQLITE_OK;
    std::string reason;
};

// How a connection may use the file. Immutable reads it without locks and without making a -wal
// or -shm file beside it: for a store that this process cannot write.
enum class Access { ReadWrite, ReadOnly, Immutable };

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

bool isMissingTable(const OpenFailure& failure)
{
    return failure.code == SQLITE_ERROR && failure.reason.starts_with("no such table");
}

constexpr char kCreateTable[] = "CREATE TABLE IF NOT EXISTS defaults (key TEXT PRIMARY KEY, value INTEGER)";

// SQLite sizes itself for many connections and large databases; the defaults store is one small
// connection (a process rarely holds more) on a database of a few pages. A small lookaside (where
// SQLite is built with one), pages allocated as they are read and no memory statistics spare its
// start-up allocations and page faults. Once, before SQLite's first use; where another part of the
// process used SQLite first, the calls fail and SQLite keeps its defaults.
void configureSqlite()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 128, 32);
        // No pages set up ahead: otherwise each new page cache builds a free list of 20 pages at
        // once, a page fault each, where a launch reads three.
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    });
}

// The log of a process that did not close its store (the standard store never does) is read
// whole by the next one to open it, and SQLite's own checkpoint leaves it at full length for the
// next process to count again, up to thousands of frames a launch. Instead, once the log holds a
// few dozen frames, it is checkpointed and emptied: a few fsyncs every few dozen writes, and
// short recovery at every launch. Runs after a commit; a busy store is tried again next time.
int emptyLongLog(void*, sqlite3* db, const char*, int frames)
{
    constexpr int kFramesBeforeCheckpoint = 32;
    if (frames >= kFramesBeforeCheckpoint)
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    return SQLITE_OK;
}

// How long a statement waits for another process that holds the store.
constexpr int kBusyTimeoutMilliseconds = 5000;

// "file:" URI for path, for the immutable flag: the URI's own characters are escaped.
std::string immutableURI(const std::string& path)
{
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// Opens and checks the database at location. The schema is read by the first statement, so a file
// that is not a database fails here rather than at the first read. walHeader: the file's header
// already says WAL, so the journal mode need not be set again. Read-write fails with
// SQLITE_READONLY for a store that cannot be written (file mode, read-only file system, a journal
// that cannot become WAL).
bool openConnection(const std::string& location, Access access, bool walHeader, Connection& out, OpenFailure& failure)
{
    // One connection per store, used under the store's own mutex: SQLite's locking is not needed.
    int flags = SQLITE_OPEN_NOMUTEX;
    std::string name = location;
    switch (access) {
    case Access::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case Access::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case Access::Immutable:
        flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        name = immutableURI(location);
        break;
    }
    Connection connection;
    const int rc = sqlite3_open_v2(name.c_str(), &connection.db, flags, nullptr);
    if (rc != SQLITE_OK) {
        failure = {rc, connection.db ? sqlite3_errmsg(connection.db) : sqlite3_errstr(rc)};
        connection.close();
        return false;
    }
    sqlite3_busy_timeout(connection.db, kBusyTimeoutMilliseconds);
    const bool readOnly = access != Access::ReadWrite;

    bool ready = true;
    // SQLite opens a file it may not write read-only, without an error.
    if (!readOnly && sqlite3_db_readonly(connection.db, "main") == 1) {
        failure = {SQLITE_READONLY, "opened read-only: no permission to write, or a read-only file system"};
        ready = false;
    }
    if (ready && !readOnly && !walHeader) {
        sqlite3_stmt* mode = nullptr;
        ready = prepare(connection.db, "PRAGMA journal_mode=WAL", &mode, failure);
        if (ready) {
            const int step = sqlite3_step(mode);
            const unsigned char* text = step == SQLITE_ROW ? sqlite3_column_text(mode, 0) : nullptr;
            if (step != SQLITE_ROW) {
                failure = {step, sqlite3_errmsg(connection.db)};
                ready = false;
            } else if (!text || std::strcmp(reinterpret_cast<const char*>(text), "wal") != 0) {
                // A rollback-journal store in a folder that admits no -wal file.
                failure = {SQLITE_READONLY, "its journal cannot be switched to WAL"};
                ready = false;
            }
        }
        sqlite3_finalize(mode);
    }
    ready = ready && (readOnly || exec(connection.db, "PRAGMA synchronous=NORMAL", failure));
    if (ready && !readOnly)
        sqlite3_wal_hook(connection.db, emptyLongLog, nullptr);
    if (ready && !prepare(connection.db, "SELECT value FROM defaults WHERE key = ?1", &connection.select, failure)) {
        if (!isMissingTable(failure))
            ready = false;
        // Without the table a read-only store reads as empty; a writable one gets it now.
        else if (!readOnly)
            ready = exec(connection.db, kCreateTable, failure) &&
                    prepare(connection.db, "SELECT value FROM defaults WHERE key = ?1", &connection.select, failure);
    }
    if (ready && !readOnly) {
        ready = prepare(connection.db,
                        "INSERT INTO defaults (key, value) VALUES (?1, ?2) "
                        "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                        &connection.upsert, failure) &&
                prepare(connection.db, "DELETE FROM defaults WHERE key = ?1", &connection.remove, failure);
    }
    if (!ready) {
        connection.close();
        return false;
    }
    out = connection;
    return true;
}

// Failures that show the file itself is unusable as a database. Permission, read-only, busy,
// locked, full-disk and I/O failures are no fault of the file: those never move it.
bool isDamage(int code)
{
    const int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

int retryOnInterrupt(auto call)
{
    int rc;
    do {
        rc = call();
    } while (rc < 0 && errno == EINTR);
    return rc;
}

// What lies at the store's path, found as every reader of outside files finds it: without
// blocking (a FIFO would hold open() or read() forever), following links as SQLite does, and only
// a regular file accepted.
struct Inspection {
    enum class Kind { Absent, Empty, Database, NotADatabase, Unusable };
    Kind kind = Kind::Absent;
    bool walHeader = false;
    std::string reason;
};

Inspection inspectFile(const std::string& file)
{
    using Kind = Inspection::Kind;
    auto opened = RegularFile::open(file);
    if (!opened) {
        struct stat info;
        if (opened.error().code != ENOENT)
            return {Kind::Unusable, false, opened.error().message};
        if (::lstat(file.c_str(), &info) == 0)
            return {Kind::Unusable, false, "a link to nothing"};
        // The folder must exist for the store to be made at the first write.
        const auto folder = std::filesystem::path(file).parent_path();
        if (::stat(folder.empty() ? "." : folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return {Kind::Absent, false, {}};
        return {Kind::Unusable, false, "its folder does not exist"};
    }
    // The 16-byte magic string, and the format's write and read versions (2 and 2 for WAL).
    static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: the first 16 bytes
    char header[20] = {};
    std::size_t length = 0;
    while (length < sizeof header) {
        auto count = opened->read(std::span(header).subspan(length));
        if (!count)
            return {Kind::Unusable, false, count.error().message};
        if (*count == 0)
            break;
        length += *count;
    }
    if (length == 0)
        return {Kind::Empty, false, {}};
    if (length < sizeof kMagic || std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return {Kind::NotADatabase, false, "file is not a database"};
    return {Kind::Database, length == sizeof header && header[18] == 2 && header[19] == 2, {}};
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

bool syncPath(const std::string& path, int flags)
{
    const int fd = retryOnInterrupt([&] { return ::open(path.c_str(), flags | O_CLOEXEC); });
    if (fd < 0)
        return false;
    const bool synced = retryOnInterrupt([&] { return ::fsync(fd); }) == 0;
    ::close(fd);
    return synced;
}

bool insertFirstValue(sqlite3* db, std::string_view key, std::int64_t value, OpenFailure& failure)
{
    sqlite3_stmt* insert = nullptr;
    if (!prepare(db, "INSERT INTO defaults (key, value) VALUES (?1, ?2)", &insert, failure))
        return false;
    sqlite3_bind_text(insert, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert, 2, value);
    const int rc = sqlite3_step(insert);
    sqlite3_finalize(insert);
    if (rc == SQLITE_DONE)
        return true;
    failure = {rc, sqlite3_errmsg(db)};
    return false;
}

// Builds a new store holding its first value beside file, under a name of this process, with no
// journal and no syncs, marks it a WAL store (the header's format versions, bytes 18 and 19, at 2),
// makes it durable and puts it in place in one rename: a kill at any moment leaves either no store
// or a whole one, and the first write costs two fsyncs instead of the eight SQLite spends on a new
// file, its switch to WAL and a new log. True when this one was put in place, false when another
// process put its own there first (the value is then not written).
Expected<bool> createStoreFile(const std::string& file, std::string_view key, std::int64_t value)
{
    // Unique to this store and process; removes what a killed process with this number left.
    static std::atomic<unsigned> drafts{0};
    const std::string draft = file + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(++drafts);
    ::unlink(draft.c_str());
    sqlite3* db = nullptr;
    OpenFailure failure;
    if (sqlite3_open_v2(draft.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
        failure = {SQLITE_CANTOPEN, db ? sqlite3_errmsg(db) : "out of memory"};
    else
        (void)(exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", failure) &&
               exec(db, kCreateTable, failure) && insertFirstValue(db, key, value, failure) && exec(db, "COMMIT", failure));
    if (sqlite3_close_v2(db) != SQLITE_OK && failure.code == SQLITE_OK)
        failure = {SQLITE_IOERR, "cannot close it"};
    if (failure.code == SQLITE_OK) {
        static constexpr char kWalVersions[] = {2, 2};
        const int fd = retryOnInterrupt([&] { return ::open(draft.c_str(), O_RDWR | O_CLOEXEC); });
        if (fd < 0 || ::pwrite(fd, kWalVersions, sizeof kWalVersions, 18) != sizeof kWalVersions ||
            retryOnInterrupt([&] { return ::fsync(fd); }) != 0)
            failure = {SQLITE_IOERR, std::string("cannot write it: ") + std::strerror(errno)};
        if (fd >= 0)
            ::close(fd);
    }
    bool placed = false;
    if (failure.code == SQLITE_OK) {
        placed = renameNoReplace(draft, file);
        if (!placed && errno != EEXIST)
            failure = {SQLITE_CANTOPEN, std::string("cannot put it in place: ") + std::strerror(errno)};
    }
    if (!placed)
        ::unlink(draft.c_str());
    if (failure.code != SQLITE_OK)
        return makeError(failure.reason);
    if (placed) {
        const auto folder = std::filesystem::path(file).parent_path();
        syncPath(folder.empty() ? "." : folder.string(), O_RDONLY | O_DIRECTORY);
    }
    return placed;
}

} // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {}

UserDefaults::~UserDefaults()
{
    Connection{db_, select_, upsert_, remove_}.close();
}

Expected<std::unique_ptr<UserDefaults>> UserDefaults::open(const std::filesystem::path& file)
{
    configureSqlite();
    const std::string location = file.string();
    const Inspection found = inspectFile(location);
    std::unique_ptr<UserDefaults> store(new UserDefaults(file));
    auto adopt = [&store](const Connection& connection) {
        store->setConnection(connection.db, connection.select, connection.upsert, connection.remove);
    };

    if (found.kind == Inspection::Kind::Absent)
        return store;
    const std::string problem = "UserDefaults: " + location + " cannot be opened (";
    if (found.kind == Inspection::Kind::Unusable)
        return makeError(problem + found.reason + ")");

    OpenFailure failure{SQLITE_NOTADB, found.reason};
    Connection connection;
    if (found.kind != Inspection::Kind::NotADatabase) {
        if (openConnection(location, Access::ReadWrite, found.walHeader, connection, failure)) {
            adopt(connection);
            return store;
        }
    }

    if (!isDamage(failure.code)) {
        // The file stays as it is: read what it holds. With no log beside it the file holds every
        // change, and is read without locks or a shared-memory index, which a reader would
        // otherwise create beside it (or fail to, in a folder the app may not write).
        OpenFailure readFailure;
        const Access access = exists(location + "-wal") ? Access::ReadOnly : Access::Immutable;
        if (!openConnection(location, access, true, connection, readFailure))
            return makeError(problem + failure.reason + ")");
        adopt(connection);
        store->readOnlyReason_ = failure.reason;
        NSLog("UserDefaults: " + location + " cannot be written (" + failure.reason +
              "); reading it as it stands, changes stay in memory for this run");
        return store;
    }

    auto movedTo = moveAside(location);
    if (!movedTo)
        return makeError(problem + failure.reason + "); " + movedTo.error().message);
    NSLog(problem + failure.reason + "); moved it aside to " + *movedTo + " and started a fresh store");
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
    std::optional<std::int64_t> value;
    // No statement: kept in memory, made by this process (all it holds is cached), or no table in a
    // read-only store.
    if (select_) {
        StatementReset reset{select_};
        bindKey(select_, key);
        const int rc = sqlite3_step(select_);
        if (rc == SQLITE_ROW) {
            value = sqlite3_column_type(select_, 0) == SQLITE_INTEGER ? sqlite3_column_int64(select_, 0) : 0;
        } else if (rc != SQLITE_DONE) {
            // Not cached: the next read asks the database again.
            NSLog("UserDefaults: cannot read \"" + std::string(key) + "\" from " + where(file_) + ": " + sqlite3_errmsg(db_));
            return std::nullopt;
        }
    }
    cache_.emplace(std::string(key), value);
    return value;
}

void UserDefaults::setConnection(sqlite3* db, sqlite3_stmt* select, sqlite3_stmt* upsert, sqlite3_stmt* remove)
{
    db_ = db;
    select_ = select;
    upsert_ = upsert;
    remove_ = remove;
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
    if (!db_ && readOnlyReason_.empty() && !fileMade_) {
        // Removing from a store that does not exist yet leaves nothing to make.
        if (!value) {
            cacheValue(key, value);
            return {};
        }
        auto placed = createStoreFile(file_.string(), key, *value);
        if (placed && *placed) {
            // All it holds is in the cache now: reads need no connection, the next write opens one.
            fileMade_ = true;
            cacheValue(key, value);
            return {};
        }
        if (!placed)
            readOnlyReason_ = "cannot create it: " + placed.error().message;
    }
    if (!db_ && readOnlyReason_.empty()) {
        // Made by this process, or by another one first, which may still have to switch to WAL.
        Connection connection;
        OpenFailure failure;
        if (openConnection(file_.string(), Access::ReadWrite, fileMade_, connection, failure))
            setConnection(connection.db, connection.select, connection.upsert, connection.remove);
        else
            readOnlyReason_ = failure.reason;
    }
    if (!readOnlyReason_.empty()) {
        // The file keeps what it holds; this process goes on with the value it was given.
        cacheValue(key, value);
        return fail("the store is read-only (" + readOnlyReason_ + ")");
    }

    sqlite3_stmt* statement = value ? upsert_ : remove_;
    StatementReset reset{statement};
    bindKey(statement, key);
    if (value)
        sqlite3_bind_int64(statement, 2, *value);
    if (sqlite3_step(statement) == SQLITE_DONE) {
        cacheValue(key, value);
        return {};
    }
    return fail(sqlite3_errmsg(db_));
}

void UserDefaults::emptyInheritedLog()
{
    std::unique_lock lock(mutex_, std::try_to_lock);
    // Rows this connection changed: a process that wrote keeps its log.
    if (!lock || !db_ || sqlite3_total_changes64(db_) != 0 || !readOnlyReason_.empty())
        return;
    struct stat logFile;
    if (::stat((file_.string() + "-wal").c_str(), &logFile) != 0 || logFile.st_size == 0)
        return;
    // A busy store is left as it is: the process is ending and must not wait.
    sqlite3_busy_timeout(db_, 0);
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db_, kBusyTimeoutMilliseconds);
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
    if (!isSafeFileName(identifier) || !isSafeFileName(name))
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
