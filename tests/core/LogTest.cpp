#include <gtest/gtest.h>

#include "platform/core/Log.h"

namespace rescate::test {
namespace {

class LogCapture : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearCapture();
    }
    void TearDown() override {
        Log::SetCaptureLimit(Log::kDefaultCaptureLimit);
        Log::ClearCapture();
        Log::SetEcho(true);
    }
};

TEST_F(LogCapture, KeepsTheNewestLinesInOrderAndCountsWhatFellOut) {
    Log::SetCaptureLimit(3);
    for (int i = 0; i < 5; ++i) Log::Info("line ", std::to_string(i));
    auto lines = Log::Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "line 2");
    EXPECT_EQ(lines[2].text, "line 4");
    EXPECT_EQ(Log::dropped(), 2u);
    EXPECT_EQ(Log::CountContaining("line "), 3u);
    EXPECT_FALSE(Log::Contains("line 1"));
    EXPECT_TRUE(Log::Contains("line 3"));
}

TEST_F(LogCapture, ShrinkingTheLimitKeepsTheNewestAndClearingForgetsTheDrops) {
    for (int i = 0; i < 4; ++i) Log::Warn("w" + std::to_string(i));
    Log::SetCaptureLimit(2);
    auto lines = Log::Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "w2");
    EXPECT_EQ(lines[1].level, LogLevel::Warning);
    EXPECT_EQ(Log::dropped(), 2u);
    Log::ClearCapture();
    EXPECT_TRUE(Log::Lines().empty());
    EXPECT_EQ(Log::dropped(), 0u);
}

}  // namespace
}  // namespace rescate::test
