#pragma once

// SQLite files as other writers leave them beside or in place of the defaults store: a store made
// by SQLite itself, a writer cut off inside a transaction, another database's log. For the tests
// of the store and of the program; the test target links SQLite.

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace testing_support {

// The longest bundle identifier that may name a store: a file name's 255 bytes, less ".sqlite" and
// the longest name beside the store (".damaged-9999-journal").
inline constexpr std::size_t kLongestIdentifier = 227;

inline constexpr char kOwnTable[] = "CREATE TABLE defaults (key TEXT PRIMARY KEY, value INTEGER);";

inline std::string counterRow(std::int64_t value)
{
    return "INSERT INTO defaults VALUES ('ota_consecutive_crashes', " + std::to_string(value) + ");";
}

inline void execSql(sqlite3* db, const std::string& sql)
{
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "") << " in " << sql;
    sqlite3_free(message);
}

// A database made by SQLite itself with sql, closed cleanly.
inline void makeDatabase(const std::filesystem::path& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    execSql(db, sql);
    sqlite3_close(db);
}

// What a writer cut off inside a transaction leaves at file: a rollback-journal store whose file
// holds the uncommitted counter, and a hot journal beside it that holds the committed one.
inline void leaveHotJournal(const std::filesystem::path& file, std::int64_t committed, std::int64_t uncommitted)
{
    namespace fs = std::filesystem;
    TempDir work;
    const auto source = work.path() / "writer.sqlite";
    makeDatabase(source, std::string("PRAGMA journal_mode=DELETE;") + kOwnTable + counterRow(committed));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(source.c_str(), &db), SQLITE_OK);
    execSql(db, "BEGIN; UPDATE defaults SET value = " + std::to_string(uncommitted));
    ASSERT_EQ(sqlite3_db_cacheflush(db), SQLITE_OK);
    fs::create_directories(file.parent_path());
    fs::copy_file(source, file, fs::copy_options::overwrite_existing);
    fs::copy_file(source.string() + "-journal", file.string() + "-journal", fs::copy_options::overwrite_existing);
    execSql(db, "ROLLBACK");
    sqlite3_close(db);
}

// The write-ahead log of another database, holding the counter at value.
inline std::string foreignLog(std::int64_t value)
{
    TempDir work;
    const auto source = work.path() / "other.sqlite";
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(source.c_str(), &db), SQLITE_OK);
    execSql(db, std::string("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;") + kOwnTable + counterRow(value));
    std::string log = readFile(source.string() + "-wal");
    sqlite3_close(db);
    return log;
}

} // namespace testing_support
