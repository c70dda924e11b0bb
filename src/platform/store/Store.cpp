/*
 * Keeps integers in one SQLite table, kv, through a single connection and two prepared statements
 * that live until it closes. Open runs OpenAt, which checks the file step by step and sorts the
 * failures; only a corrupt file is renamed and replaced by a new store, the others are refused.
 * Reads fall back to a default and writes report false when no store is open. Atomically groups
 * writes in a transaction; SQLite's autocommit flag tells whether one is already running.
 */
#include "platform/store/Store.h"

#include <sqlite3.h>

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <sys/stat.h>

#include "platform/core/Log.h"

namespace rescate {

Store::~Store() { Close(); }

void Store::Finalize() {
    if (get_) sqlite3_finalize(get_);
    if (set_) sqlite3_finalize(set_);
    get_ = set_ = nullptr;
}

// Statements go first: sqlite3_close refuses with SQLITE_BUSY while one is still unfinalized, and
// the connection would stay open.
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

namespace {
// The low byte is the primary code, shared by the extended ones: 517 & 0xff is 5, SQLITE_BUSY.
bool IsBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }
}  // namespace

// Closes any store already open, so a failed attempt leaves none. db_ stays set only on Ok.
Store::Attempt Store::OpenAt(const std::string& path, std::string& error) {
    Close();
    // SQLite's in-memory name is no file; a path that does not exist passes too, since opening
    // creates it.
    if (path != ":memory:") {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            error = S_ISDIR(st.st_mode) ? "it is a directory, not a store file" : "it is not a regular file";
            return Attempt::NotAStore;
        }
    }
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = db_ ? sqlite3_errmsg(db_) : "cannot open";
        Close();
        return Attempt::CannotOpen;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Set before the first statement, since that may already meet a lock. A later SetBusyTimeout
    // takes effect at the next Open.
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    // What SQLite says of the file decides what may be done with it.
    auto classify = [&](int rc, const char* what) {
        // The message is copied first, as Close frees the connection it belongs to.
        error = std::string(what) + ": " + sqlite3_errmsg(db_);
        Attempt a = IsBusy(rc)                        ? Attempt::Busy
                    : (rc & 0xff) == SQLITE_NOTADB    ? Attempt::NotAStore
                    : (rc & 0xff) == SQLITE_CORRUPT   ? Attempt::Corrupt
                                                      : Attempt::CannotOpen;
        if (a == Attempt::Busy) error = "another program holds it locked";
        Close();
        return a;
    };
    // Tables of another program's database are not ours to add to.
    sqlite3_stmt* tables = nullptr;
    // Opening reads nothing of the content yet; a locked or foreign file first shows itself here.
    int rc = sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &tables, nullptr);
    if (rc != SQLITE_OK) return classify(rc, "cannot read it");
    bool any = false, ours = false;
    // No tables at all means a new or empty database, which is accepted and set up below.
    while ((rc = sqlite3_step(tables)) == SQLITE_ROW) {
        any = true;
        if (std::string(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0))) == "kv") ours = true;
    }
    // Finalized before classify, whose Close needs every statement gone.
    sqlite3_finalize(tables);
    if (rc != SQLITE_DONE) return classify(rc, "cannot read it");
    if (any && !ours) {
        error = "it is a database of another kind (it has no kv table)";
        Close();
        return Attempt::NotAStore;
    }
    // Rollback journal with full sync: each write is on disk when SetInt returns, and an
    // interrupted write rolls back on the next open.
    const char* setup =
        "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);";
    rc = sqlite3_exec(db_, setup, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return classify(rc, "cannot set it up");
    // A store that opens but is damaged inside shows it here.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return classify(rc, "cannot check it");
    rc = sqlite3_step(check);
    // A sound database gives the single row "ok"; a damaged one gives findings instead.
    bool ok = rc == SQLITE_ROW && sqlite3_column_text(check, 0) &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    // Copied now because finalizing frees the column text.
    std::string detail = rc == SQLITE_ROW && sqlite3_column_text(check, 0)
                             ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0))
                             : "";
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return classify(rc, "cannot check it");
    if (!ok) {
        // The check lists every damaged page; the first finding is enough for one log line.
        std::replace(detail.begin(), detail.end(), '\n', ' ');
        if (detail.size() > 160) detail = detail.substr(0, 160) + "...";
        error = "SQLite finds it corrupt: " + detail;
        Close();
        return Attempt::Corrupt;
    }
    if (!Prepare()) return classify(sqlite3_errcode(db_), "cannot use it");
    path_ = path;
    return Attempt::Ok;
}

// Tries the path once, and a second time only after moving a corrupt file aside. Every other
// outcome returns from the switch, so nothing below it touches a busy or foreign file.
StoreOpenResult Store::Open(const std::string& path) {
    StoreOpenResult result;
    auto refuse = [&](StoreStatus status, const std::string& text) {
        result.status = status;
        result.message = "Store: " + text;
        Log::Error(result.message);
        return result;
    };
    std::string error;
    switch (OpenAt(path, error)) {
        case Attempt::Ok: result.status = StoreStatus::Opened; return result;
        case Attempt::Busy:
            return refuse(StoreStatus::Busy, path + " is in use (" + error + "); it was left as it is");
        case Attempt::NotAStore:
            return refuse(StoreStatus::NotAStore, path + " is not a store (" + error + "); it was left as it is");
        case Attempt::CannotOpen: return refuse(StoreStatus::CannotOpen, "cannot open " + path + ": " + error);
        case Attempt::Corrupt: break;
    }
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch()).count();
    // The seconds since the epoch make the name: progress.db.unreadable-1000, then
    // progress.db.unreadable-1000-2 if that is taken, and -3 after it.
    std::string aside = path + ".unreadable-" + std::to_string(stamp);
    struct stat taken {};
    // An earlier store kept aside in the same second must not be replaced.
    for (int n = 2; stat(aside.c_str(), &taken) == 0; ++n) aside = path + ".unreadable-" + std::to_string(stamp) + "-" + std::to_string(n);
    if (std::rename(path.c_str(), aside.c_str()) != 0)
        return refuse(StoreStatus::CannotOpen, path + " is corrupt (" + error + ") and could not be moved aside");
    // Its journal belongs with it: rolling it into a new store would be wrong, losing it worse.
    struct stat st {};
    // SQLite finds a journal by its database's name plus -journal, so both must be renamed alike.
    if (stat((path + "-journal").c_str(), &st) == 0) std::rename((path + "-journal").c_str(), (aside + "-journal").c_str());
    std::string again;
    if (OpenAt(path, again) != Attempt::Ok)
        return refuse(StoreStatus::CannotOpen, path + " was corrupt and kept as " + aside + ", but a new store cannot be made: " + again);
    result.status = StoreStatus::Recovered;
    result.message = "Store: " + path + " was unreadable (" + error + "); kept it as " + aside + " and started empty";
    Log::Warn(result.message);
    return result;
}

// The 64-bit read comes first, then the clamp: a stored 3000000000 comes back as 2147483647.
int Store::GetInt(const std::string& key, int defaultValue) const {
    int64_t v = GetInt64(key, defaultValue);
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A closed store, an absent key and a failed read all give the default.
int64_t Store::GetInt64(const std::string& key, int64_t defaultValue) const {
    if (!db_) return defaultValue;
    sqlite3_reset(get_);
    sqlite3_bind_text(get_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int64_t v = defaultValue;
    if (sqlite3_step(get_) == SQLITE_ROW) v = sqlite3_column_int64(get_, 0);
    // Ends the read now; an unfinished SELECT would keep its shared lock and hold up writers.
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

// Inserts the key or overwrites its value. Outside Atomically the statement is a transaction of
// its own and commits as the step finishes.
bool Store::SetInt64(const std::string& key, int64_t value) {
    if (!db_) {
        Log::Error("Store: no store is open; \"" + key + "\" was not saved");
        return false;
    }
    sqlite3_reset(set_);
    sqlite3_bind_text(set_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(set_, 2, value);
    int rc = sqlite3_step(set_);
    sqlite3_reset(set_);
    if (rc != SQLITE_DONE) {
        Log::Error("Store: \"" + key + "\" was not saved: " + sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

bool Store::Atomically(const std::function<bool()>& writes) {
    if (!db_) {
        Log::Error("Store: no store is open; nothing was saved");
        return false;
    }
    // Autocommit is off inside a transaction. SQLite does not nest BEGIN, so an inner call just
    // runs its writes and the outermost call commits or rolls back.
    if (!sqlite3_get_autocommit(db_)) return writes();
    // IMMEDIATE takes the write lock first, so a busy store is waited for before any write.
    if (int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
        Log::Error(std::string("Store: cannot start saving: ") + sqlite3_errmsg(db_));
        return false;
    }
    bool ok = false;
    try {
        ok = writes();
    } catch (...) {
        // Ends the transaction before the exception leaves, or later calls would run inside it.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    if (ok) Log::Error(std::string("Store: the writes were not saved: ") + sqlite3_errmsg(db_));
    // A COMMIT that failed can leave the transaction open.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

// True means the statement ran, so deleting an absent key succeeds too.
bool Store::DeleteKey(const std::string& key) {
    if (!db_) return false;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "DELETE FROM kv WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return ok;
}

// Removes the rows but keeps the table, so the prepared statements stay usable.
bool Store::DeleteAll() {
    if (!db_) return false;
    return sqlite3_exec(db_, "DELETE FROM kv", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Sorted by key in byte order; empty when no store is open.
std::vector<std::pair<std::string, int64_t>> Store::All() const {
    std::vector<std::pair<std::string, int64_t>> out;
    if (!db_) return out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM kv ORDER BY key", -1, &st, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(st) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_int64(st, 1));
    sqlite3_finalize(st);
    return out;
}

std::string Store::DefaultPath() {
    std::string dir;
    // SDL creates the folder if needed, returns it with a trailing separator and leaves the string
    // for the caller to free.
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
