#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/store/Store.h"
#include "support/TempAssets.h"

namespace rescate::test {
namespace {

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
        if (!s.Open(path)) _exit(1);
        for (int i = 0;; ++i) {
            s.SetInt("counter", i);
            s.SetInt("mision", 2);
        }
    }
    usleep(150 * 1000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    Store s;
    ASSERT_TRUE(s.Open(path));
    EXPECT_EQ(s.GetInt("mision") == 1 || s.GetInt("mision") == 2, true);
    EXPECT_GE(s.GetInt("counter"), 0);
    EXPECT_TRUE(s.SetInt("after", 1));
    EXPECT_TRUE(Log::Lines().empty()) << "no recovery was needed";
}

TEST_F(StoreTest, AnUnreadableFileIsSetAsideAndTheGameStartsEmpty) {
    std::ofstream(path) << "this is not a database, just some bytes that got here somehow....................";
    Store s;
    ASSERT_TRUE(s.Open(path));
    EXPECT_EQ(s.GetInt("dinero"), 0);
    EXPECT_TRUE(s.SetInt("dinero", 5));
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_NE(Log::Lines()[0].text.find("was unreadable"), std::string::npos);
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.root()))
        if (e.path().filename().string().find("progress.db.unreadable-") == 0) ++aside;
    EXPECT_EQ(aside, 1);
}

TEST_F(StoreTest, WritesWithoutAnOpenStoreFailLoudly) {
    Store s;
    EXPECT_FALSE(s.SetInt("dinero", 1));
    EXPECT_EQ(s.GetInt("dinero"), 0);
    EXPECT_EQ(Log::Lines().size(), 1u);
}

}  // namespace
}  // namespace rescate::test
