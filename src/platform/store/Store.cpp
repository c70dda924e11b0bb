#include "platform/store/Store.h"

#include <sqlite3.h>

#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <sys/stat.h>

#include "platform/core/Log.h"

namespace rescate {

Store::~Store() { Close(); }

void Store::Finalize() {
    if (get_) sqlite3_finalize(get_);
    if (set_) sqlite3_finalize(set_);
    get_ = set_ = nullptr;
}

void Store::Close() {
    Finalize();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool Store::Prepare() {
    return sqlite3_prepare_v2(db_, "SELECT value FROM kv WHERE key = ?1", -1, &get_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "INSERT INTO kv(key, value) VALUES(?1, ?2) "
                                   "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                              -1, &set_, nullptr) == SQLITE_OK;
}

bool Store::OpenAt(const std::string& path, std::string& error) {
    Close();
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = db_ ? sqlite3_errmsg(db_) : "cannot open";
        Close();
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    // Rollback journal with full sync: each write is on disk when SetInt returns, and an
    // interrupted write rolls back on the next open.
    const char* setup =
        "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);";
    char* msg = nullptr;
    if (sqlite3_exec(db_, setup, nullptr, nullptr, &msg) != SQLITE_OK) {
        error = msg ? msg : "setup failed";
        sqlite3_free(msg);
        Close();
        return false;
    }
    // A store that opens but is damaged inside shows it here.
    sqlite3_stmt* check = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
              sqlite3_step(check) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    if (check) sqlite3_finalize(check);
    if (!ok || !Prepare()) {
        error = "the file is not a readable store";
        Close();
        return false;
    }
    path_ = path;
    return true;
}

bool Store::Open(const std::string& path) {
    std::string error;
    if (OpenAt(path, error)) return true;
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) {
        Log::Error("Store: cannot create " + path + ": " + error);
        return false;
    }
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch()).count();
    std::string aside = path + ".unreadable-" + std::to_string(stamp);
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        Log::Error("Store: " + path + " is unreadable (" + error + ") and could not be moved aside");
        return false;
    }
    std::remove((path + "-journal").c_str());
    Log::Warn("Store: " + path + " was unreadable (" + error + "); kept it as " + aside + " and started empty");
    if (!OpenAt(path, error)) {
        Log::Error("Store: cannot create " + path + ": " + error);
        return false;
    }
    return true;
}

int Store::GetInt(const std::string& key, int defaultValue) const {
    if (!db_) return defaultValue;
    sqlite3_reset(get_);
    sqlite3_bind_text(get_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int v = defaultValue;
    if (sqlite3_step(get_) == SQLITE_ROW) v = sqlite3_column_int(get_, 0);
    sqlite3_reset(get_);
    return v;
}

bool Store::HasKey(const std::string& key) const {
    if (!db_) return false;
    sqlite3_reset(get_);
    sqlite3_bind_text(get_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bool has = sqlite3_step(get_) == SQLITE_ROW;
    sqlite3_reset(get_);
    return has;
}

bool Store::SetInt(const std::string& key, int value) {
    if (!db_) {
        Log::Error("Store: no store is open; \"" + key + "\" was not saved");
        return false;
    }
    sqlite3_reset(set_);
    sqlite3_bind_text(set_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(set_, 2, value);
    int rc = sqlite3_step(set_);
    sqlite3_reset(set_);
    if (rc != SQLITE_DONE) {
        Log::Error("Store: \"" + key + "\" was not saved: " + sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

bool Store::DeleteKey(const std::string& key) {
    if (!db_) return false;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "DELETE FROM kv WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return ok;
}

bool Store::DeleteAll() {
    if (!db_) return false;
    return sqlite3_exec(db_, "DELETE FROM kv", nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::vector<std::pair<std::string, int>> Store::All() const {
    std::vector<std::pair<std::string, int>> out;
    if (!db_) return out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM kv ORDER BY key", -1, &st, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(st) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_int(st, 1));
    sqlite3_finalize(st);
    return out;
}

std::string Store::DefaultPath() {
    std::string dir;
    if (char* p = SDL_GetPrefPath("Rescate", "Rescate")) {
        dir = p;
        SDL_free(p);
    } else if (const char* home = std::getenv("HOME")) {
        dir = std::string(home) + "/.local/share/Rescate/";
    } else {
        dir = "./";
    }
    return dir + "progress.db";
}

}  // namespace rescate
