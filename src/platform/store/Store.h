#pragma once
// The persistent store of integers under text keys, on SQLite. An absent key reads 0; every
// write is durable before the call returns; a crash never leaves a torn store.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace rescate {

enum class StoreStatus {
    Opened,
    Recovered,   // SQLite found the store corrupt: it was kept aside and an empty one started
    Busy,        // another process held it locked for longer than the busy timeout
    NotAStore,   // a directory, another kind of file, or another program's database: left as it is
    CannotOpen,  // no store can be made there (missing folder, no permission, read-only)
};

struct StoreOpenResult {
    StoreStatus status = StoreStatus::CannotOpen;
    std::string message;  // the logged line when not simply opened
    explicit operator bool() const { return status == StoreStatus::Opened || status == StoreStatus::Recovered; }
};

class Store {
public:
    Store() = default;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens or creates the store; every outcome but a clean open logs one line. Only a store
    // that SQLite reports as corrupt is moved aside (with its journal) for an empty one; a busy,
    // foreign or unreachable file is refused and left untouched, and the caller should stop.
    StoreOpenResult Open(const std::string& path);
    // How long Open and writes wait for another process's lock; 2 s unless set.
    void SetBusyTimeout(int milliseconds) { busyTimeoutMs_ = milliseconds; }
    void Close();
    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

    // A stored value beyond the int range reads as the nearest int; GetInt64 reads it whole.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    int64_t GetInt64(const std::string& key, int64_t defaultValue = 0) const;
    // False (and one log line) when the value could not be written.
    bool SetInt(const std::string& key, int value) { return SetInt64(key, value); }
    bool SetInt64(const std::string& key, int64_t value);
    bool HasKey(const std::string& key) const;
    bool DeleteKey(const std::string& key);
    // Runs `writes` as one transaction, for values that only make sense together: true when all
    // of its writes are on disk, false (and none of them kept) when one failed or it returned
    // false. Inside another one it simply joins it.
    bool Atomically(const std::function<bool()>& writes);
    bool DeleteAll();
    std::vector<std::pair<std::string, int64_t>> All() const;

    // The default location: the user data directory of the game.
    static std::string DefaultPath();

private:
    enum class Attempt { Ok, Corrupt, Busy, NotAStore, CannotOpen };
    Attempt OpenAt(const std::string& path, std::string& error);
    bool Prepare();
    void Finalize();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    std::string path_;
    int busyTimeoutMs_ = 2000;
};

}  // namespace rescate
