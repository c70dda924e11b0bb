/*
 * Opens, reopens and damages an SQLite-backed integer store on disk, and checks what callers read
 * back and what is left in the folder. Many of the checks rest on three things together: the
 * status of Open, the files beside the store, and the number of captured log lines. The log
 * capture is shared by the whole process, so it has to be cleared before the step whose lines are
 * counted. Where the state needed cannot be made through Store, the tests go to the same file with
 * the raw SQLite API, a forked process or plain byte writes.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <limits>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include "platform/core/Log.h"
#include "platform/store/Store.h"
#include "support/TempAssets.h"

namespace rescate::test {
namespace {

// path is initialised from dir, so dir must stay declared before it.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { Log::ClearCapture(); }
    TempAssets dir;
    std::string path = dir.Path("progress.db");
};

TEST_F(StoreTest, AbsentKeysReadZeroAndValuesSurviveAReopen) {
    {
        Store s;
        ASSERT_TRUE(s.Open(path));
        EXPECT_EQ(s.GetInt("dinero"), 0);
        EXPECT_FALSE(s.HasKey("dinero"));
        EXPECT_TRUE(s.SetInt("dinero", 120));
        EXPECT_TRUE(s.SetInt("EXP", 50));
        EXPECT_TRUE(s.SetInt("dinero", 130));
    }
    Store again;
    ASSERT_TRUE(again.Open(path));
    EXPECT_EQ(again.GetInt("dinero"), 130);
    EXPECT_EQ(again.GetInt("EXP"), 50);
    // Three writes to two names leave two entries: the second write of dinero replaces 120 with
    // 130 instead of adding a row.
    EXPECT_EQ(again.All().size(), 2u);
    EXPECT_TRUE(again.DeleteKey("EXP"));
    EXPECT_EQ(again.GetInt("EXP"), 0);
}

TEST_F(StoreTest, AKilledWriterNeverLeavesATornStore) {
    {
        Store s;
        ASSERT_TRUE(s.Open(path));
        s.SetInt("mision", 1);
    }
    // A child writes as fast as it can and is killed part-way through.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Store s;
        // _exit skips the exit handlers and stream flushing the child inherited from the test
        // process.
        if (!s.Open(path)) _exit(1);
        for (int i = 0;; ++i) {
            s.SetInt("counter", i);
            s.SetInt("mision", 2);
        }
    }
    usleep(150 * 1000);
    kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child to be gone means its file locks are released before the store is
    // opened again.
    waitpid(child, &status, 0);
    Store s;
    ASSERT_TRUE(s.Open(path));
    // Either value is whole: 1 if the kill came before the child's first write of mision, 2 after
    // it. An absent key would read 0 and fail here.
    EXPECT_EQ(s.GetInt("mision") == 1 || s.GetInt("mision") == 2, true);
    EXPECT_GE(s.GetInt("counter"), 0);
    EXPECT_TRUE(s.SetInt("after", 1));
    EXPECT_TRUE(Log::Lines().empty()) << "no recovery was needed";
}

int FilesStartingWith(const std::string& dir, const std::string& prefix) {
    int n = 0;
    // rfind with position 0 matches only at the start of the name. Subfolders are not searched.
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
    return n;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What is not a store stays exactly as it was, and the caller is told.
TEST_F(StoreTest, WhatIsNotAStoreIsRefusedAndLeftAsItIs) {
    const std::string garbage = "this is not a database, just some bytes that got here somehow....................";
    struct Case {
        const char* name;
        std::string path;
        StoreStatus status;
        const char* reason;
    } cases[] = {
        {"bytes", dir.Path("bytes.db"), StoreStatus::NotAStore, "is not a store"},
        {"folder", dir.Path("folder.db"), StoreStatus::NotAStore, "it is a directory"},
        {"other program's database", dir.Path("other.db"), StoreStatus::NotAStore, "no kv table"},
        {"no such folder", dir.Path("missing/progress.db"), StoreStatus::CannotOpen, "cannot open"},
    };
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // Open sees them.
    std::ofstream(dir.Path("bytes.db")) << garbage;
    std::filesystem::create_directories(dir.Path("folder.db/keep"));
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(dir.Path("other.db").c_str(), &other), SQLITE_OK);
        sqlite3_exec(other, "CREATE TABLE scores(name TEXT, points INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    const std::string otherBytes = ReadAll(dir.Path("other.db"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log::ClearCapture();
        Store s;
        StoreOpenResult r = s.Open(c.path);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.status, c.status);
        EXPECT_FALSE(s.isOpen());
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
        // Counted before the SetInt below, since a write to a store that is not open logs a line
        // of its own.
        ASSERT_EQ(Log::Lines().size(), 1u);
        EXPECT_EQ(Log::Lines()[0].level, LogLevel::Error);
        EXPECT_FALSE(s.SetInt("dinero", 1));
    }
    EXPECT_EQ(ReadAll(dir.Path("bytes.db")), garbage);
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("folder.db/keep")));
    EXPECT_EQ(ReadAll(dir.Path("other.db")), otherBytes);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("missing")));
    // The trailing dot leaves out the originals: bytes.db does not count, bytes.db.something
    // would.
    EXPECT_EQ(FilesStartingWith(dir.root(), "bytes.db.") + FilesStartingWith(dir.root(), "folder.db."), 0);
}

// Only a store SQLite itself finds corrupt is kept aside for an empty one.
TEST_F(StoreTest, ACorruptStoreIsKeptAsideAndTheGameStartsEmpty) {
    // Twice, at once: the second store kept aside must not replace the first.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        {
            Store s;
            ASSERT_TRUE(s.Open(path));
        }
        {
            // Enough keys, in one transaction, for the table to span pages.
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
            std::string fill = "BEGIN;";
            for (int i = 0; i < 400; ++i)
                fill += "INSERT INTO kv VALUES('a rather long key so that the table spans pages " + std::to_string(i) +
                        "', " + std::to_string(i) + ");";
            ASSERT_EQ(sqlite3_exec(db, (fill + "COMMIT;").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        {
            // Damage the pages after the first, where the table lives.
            std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
            // With 4096-byte pages this lands 100 bytes into the second page, so the header on the
            // first stays readable. The 8000 bytes end at offset 12195, well inside a file whose
            // 400 keys alone take about 20 KB.
            f.seekp(4096 + 100);
            for (int i = 0; i < 8000; ++i) f.put(static_cast<char>(0xA5 ^ i));
        }
        Log::ClearCapture();
        Store s;
        StoreOpenResult r = s.Open(path);
        ASSERT_TRUE(r) << r.message;
        // Recovered converts to true like a plain success, so only the status tells a caller that
        // the old values are gone.
        EXPECT_EQ(r.status, StoreStatus::Recovered);
        // Key 3 was stored with value 3, so 0 shows that the store now open is the empty one.
        EXPECT_EQ(s.GetInt("a rather long key so that the table spans pages 3"), 0);
        EXPECT_TRUE(s.SetInt("dinero", 5));
        ASSERT_EQ(Log::Lines().size(), 1u);
        EXPECT_EQ(Log::Lines()[0].level, LogLevel::Warning);
        EXPECT_NE(Log::Lines()[0].text.find("was unreadable"), std::string::npos);
        // Round 2 must find two files: the one from round 1 and its own.
        EXPECT_EQ(FilesStartingWith(dir.root(), "progress.db.unreadable-"), round);
        s.Close();
        // Removes only the fresh store, so the next round builds a new one while the file kept
        // aside remains.
        std::filesystem::remove(path);
    }
}

// Another process in the middle of a write: wait a little, then refuse; its work stays whole.
TEST_F(StoreTest, ABusyStoreIsWaitedForThenRefusedNeverMoved) {
    {
        Store s;
        ASSERT_TRUE(s.Open(path));
        s.SetInt("mision", 1);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // The exclusive transaction stays open across the Open below, with the update not yet
    // committed.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE kv SET value = 2 WHERE key = 'mision';", nullptr, nullptr, nullptr),
              SQLITE_OK);
    Store s;
    // Set before Open, because Open itself has to wait on the lock; 100 ms keeps the test short.
    s.SetBusyTimeout(100);
    StoreOpenResult r = s.Open(path);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.status, StoreStatus::Busy);
    EXPECT_NE(r.message.find("is in use"), std::string::npos) << r.message;
    EXPECT_TRUE(std::filesystem::exists(path + "-journal")) << "the other writer's journal is kept";
    EXPECT_EQ(FilesStartingWith(dir.root(), "progress.db.unreadable-"), 0);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    ASSERT_TRUE(s.Open(path));
    // 2 is the other writer's value, so its commit went through untouched by the refused Open.
    EXPECT_EQ(s.GetInt("mision"), 2);
}

TEST_F(StoreTest, SixtyFourBitValuesReadBackWholeAndIntReadsSaturate) {
    Store s;
    ASSERT_TRUE(s.Open(path));
    // 2^40 is far beyond a 32-bit int. The shift starts from an int64_t because shifting a plain
    // int that far is undefined.
    const int64_t big = int64_t{1} << 40;
    EXPECT_TRUE(s.SetInt64("tiempo", big));
    EXPECT_TRUE(s.SetInt64("deuda", -big));
    EXPECT_TRUE(s.SetInt("dinero", -7));
    EXPECT_EQ(s.GetInt64("tiempo"), big);
    EXPECT_EQ(s.GetInt("tiempo"), std::numeric_limits<int>::max());
    EXPECT_EQ(s.GetInt("deuda"), std::numeric_limits<int>::min());
    EXPECT_EQ(s.GetInt64("dinero"), -7);
    // deuda comes first although tiempo was written before it.
    EXPECT_EQ(s.All().front(), (std::pair<std::string, int64_t>{"deuda", -big}));
}

TEST_F(StoreTest, WritesWithoutAnOpenStoreFailLoudly) {
    Store s;
    EXPECT_FALSE(s.SetInt("dinero", 1));
    EXPECT_EQ(s.GetInt("dinero"), 0);
    // The failed write and the read together leave exactly one line.
    EXPECT_EQ(Log::Lines().size(), 1u);
}

}  // namespace
}  // namespace rescate::test
