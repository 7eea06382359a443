#pragma once

// The SQLite file behind a UserDefaults store, apart from the defaults' own API: what lies at its
// path, a connection that trusts nothing the file holds, the store's making at the first write and
// the setting aside of a damaged store together with its log and journal. Nothing here keeps state
// between calls; UserDefaults calls it under its own mutex.
//
// A store is used only when its schema is exactly the one made here (the "defaults" table and its
// automatic index, or nothing yet); any other schema, a file that is not a database or is corrupt,
// and a file far larger than this store ever grows are damage. The file is opened as SQLite
// advises for files of unknown origin: defensive, schema untrusted, no triggers or views, and with
// bounds on what one read may cost.

#include "platform/foundation/Error.h"

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace foundation::defaults_file {

// The longest name the store's files take beside it, after the store's own: a store set aside
// with its journal ("<store>.damaged-9999-journal"). Each of them must fit in a file name.
inline constexpr std::string_view kLongestNameBeside = ".damaged-9999-journal";
inline constexpr int kMostSetAside = 9999;

// One connection and its prepared statements; a plain holder, closed by close().
struct Connection {
    sqlite3* db = nullptr;
    // Null in a store that can only be read and has no table yet.
    sqlite3_stmt* select = nullptr;
    // Prepared at their first use (see prepareWrite()).
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;

    void close();
};

struct Opened {
    // No database: the store is missing and is made at the first write (see create()).
    Connection connection;
    // Why writes are refused; empty while they are allowed.
    std::string readOnlyReason;
};

// Opens the store at file; the folder must exist. A damaged store is set aside (kept, and one line
// logged) and reads as missing. A store that cannot be written is read as last committed, and one
// line says so. An error when the file can be neither read nor set aside.
Expected<Opened> open(const std::string& file);

// Opens a store that this process or another one made since open() found none.
Expected<Connection> openForWriting(const std::string& file, bool walHeader);

// Puts a new store holding its first value at file, whole or not at all, also when the process is
// killed at any instant; a log or journal at file's name is set aside first. True when this one was
// put in place, false when another process put its own there first (the value is then not written).
Expected<bool> create(const std::string& file, std::string_view key, std::int64_t value);

// Prepares the statement that saves a key's value (save) or removes the key; false with SQLite's
// message in db when it cannot. A launch that only reads never pays for it.
bool prepareWrite(sqlite3* db, bool save, sqlite3_stmt** statement);

// Moves the log's changes into the database and empties it, unless that would wait for another
// connection: it is tried again at a later call.
void emptyLogWithoutWaiting(sqlite3* db);

namespace detail {
// For tests: create() writes a named draft, as it does on a file system without unnamed files.
void setUnnamedFilesAllowed(bool allowed);
} // namespace detail

} // namespace foundation::defaults_file
