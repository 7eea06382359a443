#pragma once

// What the fault and bad-input tests share: the app's container laid out as the program expects,
// launches of the built app-shell in it, and a read-only look at the defaults store the program
// left behind (SQLite opened read-only, so looking never checkpoints or repairs anything).

#include "ChildProcess.h"
#include "TestSupport.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

using namespace std::chrono_literals;

inline constexpr auto kRunTimeout = 60s;
inline constexpr char kCrashLoopLine[] = "[OTA] Crash loop detected (3 crashes). Deleting OTA bundle.";
inline constexpr char kStableLine[] = "[OTA] App stable \u2014 crash counter reset";
inline constexpr char kCounterKey[] = "ota_consecutive_crashes";
// The sample bundle's CFBundleIdentifier names the store.
inline constexpr char kStoreName[] = "com.example.appshell.sqlite";

inline std::string fileURL(const std::filesystem::path& path)
{
    return "file://" + path.string();
}

inline const std::string kEmbeddedURL = fileURL(std::filesystem::path(SAMPLE_APP_PATH) / "main.jsbundle");

inline std::size_t countOccurrences(const std::string& text, const std::string& needle)
{
    std::size_t count = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

// The JSON of the next "bundle-loaded" or "bundle-load-failed" line; null at end or time-out.
inline nlohmann::json nextBundleEvent(ChildProcess& app, std::chrono::milliseconds timeout = kRunTimeout)
{
    for (;;) {
        auto line = app.readLine(timeout);
        if (!line)
            return nullptr;
        auto event = nlohmann::json::parse(*line, nullptr, false);
        if (event.is_object() && event.value("event", "").starts_with("bundle-"))
            return event;
    }
}

// The defaults store as a fresh reader finds it.
struct StoreState {
    bool opened = false;
    std::string integrity;                // "ok" when PRAGMA integrity_check finds nothing wrong
    std::optional<std::int64_t> counter;  // absent key, absent table or absent file: nullopt
    std::string error;
};

inline StoreState readStore(const std::filesystem::path& file)
{
    StoreState state;
    if (!std::filesystem::exists(file)) {
        state.opened = true;
        state.integrity = "ok";
        return state;
    }
    // A reader of a WAL store whose writer died may have to rebuild the shared-memory index, and one
    // of a store with a hot journal must roll it back, both of which need write access: read a copy
    // of the files, as the next launch would find them, and leave the originals alone.
    testing_support::TempDir copyDir;
    const auto copy = copyDir.path() / file.filename();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::error_code ignored;
        std::filesystem::copy_file(file.string() + suffix, copy.string() + suffix, ignored);
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        state.error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return state;
    }
    state.opened = true;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            state.integrity += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    } else {
        state.integrity = sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    if (sqlite3_prepare_v2(db, "SELECT value FROM defaults WHERE key = ?1", -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, kCounterKey, -1, SQLITE_STATIC);
        if (sqlite3_step(statement) == SQLITE_ROW)
            state.counter = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return state;
}

// A container for app-shell runs: Documents/ota/active/index.bundle and the defaults store.
class Container {
public:
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path active() const { return path_ / "Documents" / "ota" / "active"; }
    std::filesystem::path downloadedBundle() const { return active() / "index.bundle"; }
    std::filesystem::path preferences() const { return path_ / "Library" / "Preferences"; }
    std::filesystem::path store() const { return preferences() / kStoreName; }

    void placeDownloadedBundle(std::string_view contents = "globalThis.ota = 1;\n") const
    {
        writeFile(downloadedBundle(), contents);
    }
    StoreState readStore() const { return testing_support::readStore(store()); }
    // The crash counter as an earlier launch would have left it.
    void setCounter(std::int64_t value) const
    {
        std::filesystem::create_directories(preferences());
        auto opened = foundation::UserDefaults::open(store());
        ASSERT_TRUE(opened) << opened.error().message;
        ASSERT_TRUE((*opened)->setIntegerForKey(value, kCounterKey));
    }

    // Starts app-shell on this container and the sample app bundle, with more arguments after.
    std::unique_ptr<ChildProcess> launch(std::vector<std::string> arguments = {},
                                         const ChildProcess::Options& options = {}) const
    {
        arguments.insert(arguments.begin(), {"--container", path_.string(), "--app", SAMPLE_APP_PATH});
        return std::make_unique<ChildProcess>(APP_SHELL_PATH, arguments, options);
    }

private:
    TempDir dir_;
    std::filesystem::path path_ = dir_.path() / "container";
};

} // namespace testing_support
