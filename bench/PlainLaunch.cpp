// The launch-cost baseline: the work of an app-shell launch, written as a plain program with the
// same libraries, built and linked the way a user would by default (shared libraries, no link
// options). It takes the same command line (CLI11), reads the app bundle's Info.plist (libplist),
// opens the settings store (SQLite in WAL mode), runs the crash-loop guard on the downloaded
// bundle, reads the chosen bundle and prints the same JSON line (nlohmann-json). No classes,
// registries or run loop: it ends after the launch, so the counter's reset ten seconds later never
// comes due, as under app-shell --run-for 0.

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <plist/plist.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char* argv[])
{
    std::string container, appBundle, url, screen;
    double runFor = 0;
    CLI::App cli{"The work of an app-shell launch as a plain program: prints the bundle it loads and ends."};
    cli.add_option("--container", container, "the app's data container")->required();
    cli.add_option("--app", appBundle, "the app bundle folder")->required()->check(CLI::ExistingDirectory);
    cli.add_option("--url", url, "launch as if opened with this URL (not used)");
    cli.add_option("--screen", screen, "the main screen's bounds in points (not used)");
    cli.add_option("--run-for", runFor, "accepted for app-shell's command line; the program ends after the launch")
        ->check(CLI::NonNegativeNumber);
    CLI11_PARSE(cli, argc, argv);

    // The bundle identifier names the settings store.
    std::string identifier;
    {
        std::ifstream in(fs::path(appBundle) / "Info.plist", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string data = text.str();
        plist_t info = nullptr;
        plist_from_memory(data.data(), static_cast<std::uint32_t>(data.size()), &info);
        if (plist_t item = info ? plist_dict_get_item(info, "CFBundleIdentifier") : nullptr;
            item && plist_get_node_type(item) == PLIST_STRING) {
            char* value = nullptr;
            plist_get_string_val(item, &value);
            identifier = value;
            std::free(value);
        }
        plist_free(info);
    }

    // The container's folders, as the system makes them.
    fs::create_directories(fs::path(container) / "Documents");
    fs::create_directories(fs::path(container) / "Library" / "Preferences");
    const fs::path storeFile =
        fs::path(container) / "Library" / "Preferences" / ((identifier.empty() ? "defaults" : identifier) + ".sqlite");

    sqlite3* db = nullptr;
    if (sqlite3_open(storeFile.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE IF NOT EXISTS defaults (key TEXT PRIMARY KEY, value INTEGER)",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "plain_launch: cannot open %s: %s\n", storeFile.c_str(), sqlite3_errmsg(db));
        return 1;
    }
    std::int64_t crashes = 0;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM defaults WHERE key = 'ota_consecutive_crashes'", -1, &select, nullptr);
    if (sqlite3_step(select) == SQLITE_ROW)
        crashes = sqlite3_column_int64(select, 0);
    sqlite3_finalize(select);
    auto writeCrashes = [db](std::int64_t value) {
        sqlite3_stmt* upsert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO defaults (key, value) VALUES ('ota_consecutive_crashes', ?1) "
                           "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                           -1, &upsert, nullptr);
        sqlite3_bind_int64(upsert, 1, value);
        if (sqlite3_step(upsert) != SQLITE_DONE)
            std::fprintf(stderr, "plain_launch: cannot save the crash counter: %s\n", sqlite3_errmsg(db));
        sqlite3_finalize(upsert);
    };

    // The downloaded bundle while the crash-loop guard allows it, else the embedded one.
    fs::path bundle;
    const fs::path downloaded = fs::path(container) / "Documents" / "ota" / "active" / "index.bundle";
    std::error_code error;
    const auto downloadedSize = fs::file_size(downloaded, error);
    if (!error && downloadedSize > 0) {
        if (crashes >= 3) {
            std::fprintf(stderr, "[OTA] Crash loop detected (%lld crashes). Deleting OTA bundle.\n",
                         static_cast<long long>(crashes));
            fs::remove_all(downloaded.parent_path(), error);
            writeCrashes(0);
        } else {
            writeCrashes(crashes + 1);
            bundle = downloaded;
        }
    }
    if (bundle.empty() && fs::is_regular_file(fs::path(appBundle) / "main.jsbundle", error))
        bundle = fs::path(appBundle) / "main.jsbundle";
    sqlite3_close(db);

    nlohmann::ordered_json line;
    if (bundle.empty()) {
        line = {{"event", "bundle-load-failed"}, {"error", "No script URL provided: the app holds no JavaScript bundle to load"}};
    } else {
        std::ifstream in(bundle, std::ios::binary);
        std::stringstream contents;
        contents << in.rdbuf();
        // A file URL: bytes outside a path's own characters are percent-encoded.
        std::string fileURL = "file://";
        for (const unsigned char c : fs::absolute(bundle).string()) {
            if (std::isalnum(c) || std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) != std::string_view::npos) {
                fileURL += static_cast<char>(c);
            } else {
                char escaped[4];
                std::snprintf(escaped, sizeof escaped, "%%%02X", c);
                fileURL += escaped;
            }
        }
        line = {{"event", "bundle-loaded"}, {"url", fileURL}, {"bytes", contents.str().size()}};
    }
    std::cout << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    return 0;
}
