#pragma once
// The persistent store of integers under text keys, on SQLite. An absent key reads 0; every
// write is durable before the call returns; a crash never leaves a torn store.
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace rescate {

class Store {
public:
    Store() = default;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens or creates the store. A file that cannot be read as a store is set aside under a
    // new name (one log line) and an empty store takes its place. False only when no store can
    // be made at that path at all.
    bool Open(const std::string& path);
    void Close();
    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

    int GetInt(const std::string& key, int defaultValue = 0) const;
    // False (and one log line) when the value could not be written.
    bool SetInt(const std::string& key, int value);
    bool HasKey(const std::string& key) const;
    bool DeleteKey(const std::string& key);
    bool DeleteAll();
    std::vector<std::pair<std::string, int>> All() const;

    // The default location: the user data directory of the game.
    static std::string DefaultPath();

private:
    bool OpenAt(const std::string& path, std::string& error);
    bool Prepare();
    void Finalize();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    std::string path_;
};

}  // namespace rescate
