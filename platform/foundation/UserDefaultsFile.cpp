#include "platform/foundation/UserDefaultsFile.h"

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RegularFile.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation::defaults_file {
namespace {

struct OpenFailure {
    int code = SQLITE_OK;
    std::string reason;
    // The file's contents are at fault: it is set aside.
    bool damage = false;
};

// How a connection may use the file. Immutable reads it without locks and without making a -wal
// or -shm file beside it: for a store that this process cannot write and that nothing else holds.
enum class Access { ReadWrite, ReadOnly, Immutable };

constexpr char kCreateTable[] = "CREATE TABLE IF NOT EXISTS defaults (key TEXT PRIMARY KEY, value INTEGER)";
// The table's statement as sqlite_master keeps it.
constexpr std::string_view kTableSql = "CREATE TABLE defaults (key TEXT PRIMARY KEY, value INTEGER)";
constexpr char kSelect[] = "SELECT value FROM defaults WHERE key = ?1";

// How long a statement waits for another process that holds the store.
constexpr int kBusyTimeoutMilliseconds = 5000;

// What one read of a file of unknown origin may cost. The store holds a few short rows in a few
// pages: a file past this size was not made here, and no row comes near this length. Together they
// bound every row a read loads (an overflow chain may loop) and every cell a lookup compares.
constexpr std::uint64_t kLargestStore = 1 << 20;
constexpr int kLongestRow = 1 << 16;
// Virtual-machine steps that loading and checking the schema may take; this store's takes dozens.
constexpr int kSchemaCheckSteps = 100000;

// The log, the shared-memory index and the rollback journal SQLite keeps at a database's name.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

int retryOnInterrupt(auto call)
{
    int rc;
    do {
        rc = call();
    } while (rc < 0 && errno == EINTR);
    return rc;
}

std::string errnoText(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

bool exists(const std::string& file)
{
    struct stat info;
    return ::lstat(file.c_str(), &info) == 0;
}

// A log or journal that holds something: an empty one (SQLite leaves them so) holds no change.
bool holdsChanges(const std::string& file)
{
    struct stat info;
    return ::lstat(file.c_str(), &info) == 0 && info.st_size > 0;
}

std::string folderOf(const std::string& file)
{
    const auto folder = std::filesystem::path(file).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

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

// Failures that only the file's contents can cause. Permission, read-only, busy, locked, full-disk,
// memory and I/O failures are no fault of the file: those never move it.
bool isContentFault(int code)
{
    switch (code & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_TOOBIG:
        return true;
    default:
        return false;
    }
}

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

// As SQLite advises for database files of unknown origin: nothing the file holds runs code of its
// own (no triggers, no views, no functions from the schema, no writes to the schema), and no row
// is loaded past a length this store never needs.
void distrustContents(sqlite3* db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kLongestRow);
}

// The one query that tells this program's schema from any other: the table as made here and its
// automatic index, or nothing yet (a store whose first write was cut off). It is also the
// connection's first read, where SQLite loads the schema and recovers the log or the journal; all
// of that runs under a bound of steps. hasTable: the table is there.
bool checkSchema(sqlite3* db, bool& hasTable, OpenFailure& failure)
{
    sqlite3_progress_handler(db, kSchemaCheckSteps, [](void*) { return 1; }, nullptr);
    sqlite3_stmt* statement = nullptr;
    int table = 0;
    int index = 0;
    int other = 0;
    // Each object's statement defines it; only automatic indexes, made from their table's
    // statement, have none. So the table's statement, and one row without any, are all it takes.
    int rc = sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master", -1, &statement, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        if ((rc = sqlite3_step(statement)) != SQLITE_ROW)
            break;
        const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        if (!sql)
            ++index;
        else if (std::string_view(sql, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0))) == kTableSql)
            ++table;
        else
            ++other;
    }
    if (rc != SQLITE_DONE)
        failure = {rc, sqlite3_errmsg(db)};
    sqlite3_finalize(statement);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    if (rc != SQLITE_DONE) {
        // A schema that does not load, or takes too long to, is the file's.
        const int primary = rc & 0xFF;
        failure.damage = isContentFault(rc) || primary == SQLITE_ERROR || primary == SQLITE_INTERRUPT;
        return false;
    }
    if (other != 0 || table != index) {
        failure = {SQLITE_CORRUPT, "its schema is not the one this store makes", true};
        return false;
    }
    hasTable = table == 1;
    return true;
}

// The log of a process that did not close its store (the standard store never does) is read
// whole by the next one to open it, and SQLite's own checkpoint leaves it at full length for the
// next process to count again, up to thousands of frames a launch. Instead, once the log holds a
// few dozen frames, it is checkpointed and emptied: a few fsyncs every few dozen writes, and
// short recovery at every launch. Runs after a commit; never waits for a reader in another process.
int emptyLongLog(void*, sqlite3* db, const char*, int frames)
{
    constexpr int kFramesBeforeCheckpoint = 32;
    if (frames >= kFramesBeforeCheckpoint)
        emptyLogWithoutWaiting(db);
    return SQLITE_OK;
}

// "file:" URI for an absolute or relative path, for the immutable flag. An absolute path gets an
// empty authority ("file:///..."), so that one starting with "//" is not read as a host name; the
// URI's own characters are escaped.
std::string immutableURI(const std::string& path)
{
    std::string uri = path.starts_with('/') ? "file://" : "file:";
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

// Opens and checks the database at location. walHeader: the file's header already says WAL, so
// the journal mode need not be set again. Read-write fails with SQLITE_READONLY for a store that
// cannot be written (file mode, read-only file system, a journal that cannot become WAL).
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
    distrustContents(connection.db);
    sqlite3_busy_timeout(connection.db, kBusyTimeoutMilliseconds);
    const bool readOnly = access != Access::ReadWrite;

    bool ready = true;
    // SQLite opens a file it may not write read-only, without an error.
    if (!readOnly && sqlite3_db_readonly(connection.db, "main") == 1) {
        failure = {SQLITE_READONLY, "opened read-only: no permission to write, or a read-only file system"};
        ready = false;
    }
    bool hasTable = false;
    ready = ready && checkSchema(connection.db, hasTable, failure);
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
    // Without the table a read-only store reads as empty; a writable one gets it now.
    if (ready && !hasTable && !readOnly)
        ready = exec(connection.db, kCreateTable, failure);
    if (ready && (hasTable || !readOnly))
        ready = prepare(connection.db, kSelect, &connection.select, failure);
    if (!ready) {
        // A file that passed the schema's check and then fails is no more damaged than before.
        failure.damage = failure.damage || isContentFault(failure.code);
        connection.close();
        return false;
    }
    out = connection;
    return true;
}

// What lies at the store's path, found as every reader of outside files finds it: without
// blocking (a FIFO would hold open() or read() forever), following links as SQLite does, and only
// a regular file accepted.
struct Inspection {
    enum class Kind { Absent, Empty, Database, Damaged, Unusable };
    Kind kind = Kind::Absent;
    bool walHeader = false;
    std::string reason;
};

Inspection inspect(const std::string& file)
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
        if (::stat(folderOf(file).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return {Kind::Absent, false, {}};
        return {Kind::Unusable, false, "its folder does not exist"};
    }
    if (opened->size() > kLargestStore)
        return {Kind::Damaged, false, "larger than this store ever grows"};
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
        return {Kind::Damaged, false, "file is not a database"};
    return {Kind::Database, length == sizeof header && header[18] == 2 && header[19] == 2, {}};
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

// Moves file (withFile) and whichever of its companions exist to "<file><mark>N" with the same
// suffixes, N the first number free for all four names; the new name of the file. The companions
// go too: a stale log or journal would flow into the fresh store made at file's name.
Expected<std::string> setAside(const std::string& file, const char* mark, bool withFile)
{
    for (int n = 1; n <= kMostSetAside; ++n) {
        const std::string target = file + mark + std::to_string(n);
        bool taken = exists(target);
        for (const char* suffix : kCompanions)
            taken = taken || exists(target + suffix);
        if (taken)
            continue;
        if (withFile && !renameNoReplace(file, target)) {
            if (errno == EEXIST)
                continue;
            return makeError("cannot move it aside to " + target + ": " + std::strerror(errno));
        }
        for (const char* suffix : kCompanions) {
            const std::string companion = file + suffix;
            if (exists(companion) && !renameNoReplace(companion, target + suffix))
                return makeError("cannot move " + companion + " aside: " + std::strerror(errno));
        }
        return target;
    }
    return makeError("cannot move it aside: too many copies set aside next to it");
}

// Before a new store takes file's name: a log, index or journal already there belongs to no store
// (another database's, or one a damaged store left behind) and would flow into the new one. It is
// kept aside, and one line says so. Nothing is touched once a store is at file's name (another
// process made it meanwhile): what lies beside it is then its own. emptyFileThere: the new store is
// made in the empty file at file's name.
Expected<void> setAsideStrays(const std::string& file, bool emptyFileThere)
{
    if (!emptyFileThere && exists(file))
        return {};
    std::string found;
    int count = 0;
    for (const char* suffix : kCompanions) {
        if (exists(file + suffix))
            found += (count++ == 0 ? "" : ", ") + file + suffix;
    }
    if (count == 0)
        return {};
    auto target = setAside(file, ".stray-", false);
    if (!target)
        return makeError(target.error().message);
    NSLog("UserDefaults: " + found + (count == 1 ? " belongs" : " belong") + " to no store; moved aside to " + *target +
          "-* before the store at " + file + " is made");
    return {};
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
    int rc = sqlite3_bind_text(insert, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int64(insert, 2, value);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(insert);
    sqlite3_finalize(insert);
    if (rc == SQLITE_DONE)
        return true;
    failure = {rc, sqlite3_errmsg(db)};
    return false;
}

// The bytes of db's database, in memory of SQLite's (sqlite3_free() them, or hand them to
// sqlite3_deserialize()); null when there is no memory for them.
unsigned char* serialize(sqlite3* db, sqlite3_int64& size, OpenFailure& failure)
{
    unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
    if (bytes && size >= 100)
        return bytes;
    sqlite3_free(bytes);
    failure = {SQLITE_NOMEM, "out of memory"};
    return nullptr;
}

// A new store's bytes, holding its first value: built by SQLite in memory and marked a WAL store
// (the header's format versions, bytes 18 and 19, at 2), so that no file holds a half-made store.
Expected<std::string> storeImage(std::string_view key, std::int64_t value)
{
    sqlite3* db = nullptr;
    OpenFailure failure;
    std::string image;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        failure = {SQLITE_NOMEM, db ? sqlite3_errmsg(db) : "out of memory"};
    } else if (exec(db, kCreateTable, failure) && insertFirstValue(db, key, value, failure)) {
        sqlite3_int64 size = 0;
        if (unsigned char* bytes = serialize(db, size, failure)) {
            image.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
            image[18] = image[19] = 2;
            sqlite3_free(bytes);
        }
    }
    sqlite3_close_v2(db);
    if (failure.code != SQLITE_OK)
        return makeError(failure.reason);
    return image;
}

// Writes all of bytes to fd from its start, and with durable, makes them durable. A file over the
// process's size limit fails here with EFBIG (the process ignores SIGXFSZ).
Expected<void> writeAll(int fd, const std::string& bytes, bool durable)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::pwrite(fd, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return makeError(errnoText("cannot write it"), errno);
        written += static_cast<std::size_t>(count);
    }
    if (durable && retryOnInterrupt([&] { return ::fsync(fd); }) != 0)
        return makeError(errnoText("cannot write it"), errno);
    return {};
}

std::atomic<bool> unnamedFilesAllowed{true};

// An unnamed file in folder holding bytes, durable; an empty descriptor where the file system
// makes no unnamed files.
Expected<FileDescriptor> writeUnnamed(const std::string& folder, const std::string& bytes)
{
    if (!unnamedFilesAllowed.load(std::memory_order_relaxed))
        return FileDescriptor();
    FileDescriptor fd(retryOnInterrupt([&] { return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644); }));
    if (fd.get() < 0) {
        // EISDIR and EINVAL: a kernel or a file system without unnamed files.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return FileDescriptor();
        return makeError(errnoText("cannot create it"), errno);
    }
    if (auto written = writeAll(fd.get(), bytes, true); !written)
        return tl::unexpected(written.error());
    return fd;
}

// Gives the unnamed file fd the name file, never replacing one; false with errno set otherwise.
bool linkUnnamed(int fd, const std::string& file)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // No /proc: by descriptor, which needs a privilege.
    return ::linkat(fd, "", AT_FDCWD, file.c_str(), AT_EMPTY_PATH) == 0;
}

// Drafts, where no unnamed file can be made: ".userdefaults-<pid>-<n>.draft", pid and n in eight
// hex digits each, a name as short for any store as for another. A kill leaves one behind; the next
// process that makes a store in the folder removes those of processes that no longer run.
constexpr std::string_view kDraftPrefix = ".userdefaults-";
constexpr std::string_view kDraftSuffix = ".draft";
constexpr std::size_t kDraftNameLength = kDraftPrefix.size() + 8 + 1 + 8 + kDraftSuffix.size();

void clearStaleDrafts(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() != kDraftNameLength || !name.starts_with(kDraftPrefix) || !name.ends_with(kDraftSuffix))
            continue;
        const std::string pidText(name.substr(kDraftPrefix.size(), 8));
        char* end = nullptr;
        const long pid = std::strtol(pidText.c_str(), &end, 16);
        if (*end == '\0' && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

Expected<std::string> writeDraft(const std::string& folder, const std::string& bytes)
{
    clearStaleDrafts(folder);
    static std::atomic<unsigned> drafts{0};
    char name[kDraftNameLength + 1];
    std::snprintf(name, sizeof name, "%s%08x-%08x%s", kDraftPrefix.data(), static_cast<unsigned>(::getpid()),
                  ++drafts, kDraftSuffix.data());
    const std::string draft = folder + "/" + name;
    // One left by an ended process that had this process's number.
    ::unlink(draft.c_str());
    FileDescriptor fd(retryOnInterrupt(
        [&] { return ::open(draft.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0644); }));
    if (fd.get() < 0)
        return makeError(errnoText("cannot create it"), errno);
    if (auto written = writeAll(fd.get(), bytes, true); !written) {
        ::unlink(draft.c_str());
        return tl::unexpected(written.error());
    }
    return draft;
}

// A store that cannot be written, with a rollback journal beside it: a writer was cut off inside a
// transaction, and the file may hold pages it never committed. The journal is rolled back in a
// private copy and the committed state read from memory; the files themselves stay as they are.
bool openCommittedCopy(const std::string& file, Connection& out, OpenFailure& failure)
{
    std::string work;
    for (const char* base : {static_cast<const char*>(std::getenv("TMPDIR")), "/tmp"}) {
        if (!base || *base != '/')
            continue;
        work = std::string(base) + "/userdefaults-XXXXXX";
        if (::mkdtemp(work.data()))
            break;
        work.clear();
    }
    if (work.empty()) {
        failure = {SQLITE_CANTOPEN, errnoText("cannot make a private copy to roll its journal back in")};
        return false;
    }
    const std::string copy = work + "/store";
    bool copied = true;
    for (const char* suffix : {"", "-journal", "-wal"}) {
        if (*suffix && !exists(file + suffix))
            continue;
        // A journal holds at most the pages of the store it belongs to, with a header each. The copy
        // is removed at once: it need not reach the disk.
        auto bytes = readRegularFile(file + suffix, 2 * kLargestStore);
        FileDescriptor fd(bytes ? retryOnInterrupt([&] {
            return ::open((copy + suffix).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        })
                                : -1);
        auto written = fd.get() >= 0 ? writeAll(fd.get(), *bytes, false) : Expected<void>(makeError("not copied"));
        if (!written) {
            failure = {SQLITE_CANTOPEN, "cannot copy " + file + suffix + " to roll its journal back: " +
                                            (bytes ? written.error().message : bytes.error().message)};
            copied = false;
            break;
        }
    }
    // The rolled-back store, in SQLite's memory.
    unsigned char* image = nullptr;
    sqlite3_int64 size = 0;
    bool hasTable = false;
    if (copied) {
        // Opening the copy for writing lets SQLite roll the journal back, at its first read.
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            failure = {SQLITE_CANTOPEN, db ? sqlite3_errmsg(db) : "out of memory"};
        } else {
            distrustContents(db);
            if (checkSchema(db, hasTable, failure))
                image = serialize(db, size, failure);
        }
        sqlite3_close_v2(db);
    }
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        ::unlink((copy + suffix).c_str());
    ::rmdir(work.c_str());
    if (!image)
        return false;

    // A database in memory keeps no log: its header says so.
    image[18] = image[19] = 1;
    Connection connection;
    int rc = sqlite3_open_v2(":memory:", &connection.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        // Freed by SQLite, also when it fails.
        rc = sqlite3_deserialize(connection.db, "main", image, size, size,
                                 SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    } else {
        sqlite3_free(image);
    }
    if (rc != SQLITE_OK) {
        failure = {rc, sqlite3_errstr(rc)};
        connection.close();
        return false;
    }
    // The schema was checked in the copy.
    distrustContents(connection.db);
    if (hasTable && !prepare(connection.db, kSelect, &connection.select, failure)) {
        connection.close();
        return false;
    }
    out = connection;
    return true;
}

} // namespace

void Connection::close()
{
    sqlite3_finalize(select);
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    sqlite3_close_v2(db);
    *this = {};
}

bool prepareWrite(sqlite3* db, bool save, sqlite3_stmt** statement)
{
    OpenFailure ignored;
    // An upsert rather than REPLACE, which would delete and insert the key's index entry too: one
    // page a write to the log instead of two.
    return prepare(db,
                   save ? "INSERT INTO defaults (key, value) VALUES (?1, ?2) "
                          "ON CONFLICT (key) DO UPDATE SET value = excluded.value"
                        : "DELETE FROM defaults WHERE key = ?1",
                   statement, ignored);
}

void emptyLogWithoutWaiting(sqlite3* db)
{
    sqlite3_busy_timeout(db, 0);
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
}

Expected<Opened> open(const std::string& file)
{
    using Kind = Inspection::Kind;
    configureSqlite();
    const Inspection found = inspect(file);
    Opened opened;
    if (found.kind == Kind::Absent)
        return opened;
    const std::string problem = "UserDefaults: " + file + " cannot be opened (";
    if (found.kind == Kind::Unusable)
        return makeError(problem + found.reason + ")");

    OpenFailure failure{SQLITE_NOTADB, found.reason, true};
    if (found.kind == Kind::Empty) {
        // An empty file is a store about to be made.
        if (auto aside = setAsideStrays(file, true); !aside)
            return makeError(problem + aside.error().message + ")");
    }
    if (found.kind != Kind::Damaged &&
        openConnection(file, Access::ReadWrite, found.walHeader, opened.connection, failure))
        return opened;

    if (!failure.damage) {
        // The file stays as it is: read what it last committed. With no log or journal beside it
        // the file holds exactly that, and is read without locks or a shared-memory index, which a
        // reader would otherwise create beside it (or fail to, in a folder the app may not write).
        OpenFailure readFailure;
        const bool read = holdsChanges(file + "-journal")
                              ? openCommittedCopy(file, opened.connection, readFailure)
                              : openConnection(file, holdsChanges(file + "-wal") ? Access::ReadOnly : Access::Immutable,
                                               true, opened.connection, readFailure);
        if (!read)
            return makeError(problem + failure.reason + "; " + readFailure.reason + ")");
        opened.readOnlyReason = failure.reason;
        NSLog("UserDefaults: " + file + " cannot be written (" + failure.reason +
              "); reading it as it stands, changes stay in memory for this run");
        return opened;
    }

    auto movedTo = setAside(file, ".damaged-", true);
    if (!movedTo)
        return makeError(problem + failure.reason + "); " + movedTo.error().message);
    NSLog(problem + failure.reason + "); moved it aside to " + *movedTo + " and started a fresh store");
    return opened;
}

Expected<Connection> openForWriting(const std::string& file, bool walHeader)
{
    Connection connection;
    OpenFailure failure;
    if (!openConnection(file, Access::ReadWrite, walHeader, connection, failure))
        return makeError(failure.reason);
    return connection;
}

Expected<bool> create(const std::string& file, std::string_view key, std::int64_t value)
{
    auto image = storeImage(key, value);
    if (!image)
        return tl::unexpected(image.error());
    const std::string folder = folderOf(file);
    auto unnamed = writeUnnamed(folder, *image);
    if (!unnamed)
        return tl::unexpected(unnamed.error());
    if (auto aside = setAsideStrays(file, false); !aside)
        return tl::unexpected(aside.error());

    bool placed = false;
    int error = EOPNOTSUPP;
    if (unnamed->get() >= 0) {
        placed = linkUnnamed(unnamed->get(), file);
        error = errno;
    }
    if (!placed && error != EEXIST) {
        // No unnamed files here, or no way to name one.
        auto draft = writeDraft(folder, *image);
        if (!draft)
            return tl::unexpected(draft.error());
        placed = renameNoReplace(*draft, file);
        error = errno;
        if (!placed)
            ::unlink(draft->c_str());
    }
    if (!placed && error != EEXIST)
        return makeError("cannot put it in place: " + std::string(std::strerror(error)), error);
    if (placed)
        syncPath(folder, O_RDONLY | O_DIRECTORY);
    return placed;
}

namespace detail {

void setUnnamedFilesAllowed(bool allowed)
{
    unnamedFilesAllowed.store(allowed, std::memory_order_relaxed);
}

} // namespace detail

} // namespace foundation::defaults_file
