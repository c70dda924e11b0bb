/*
 * Checks the log's two outputs: the capture, a bounded list of lines that tests can query, and the
 * console, which folds repeats and holds back chatter. Both are governed by process-wide settings,
 * so the fixture sets a quiet, empty state before each test and restores the defaults afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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
        // Without this the small limits set in the tests would carry over and drop lines in later
        // tests.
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
    // Applies at once to lines already held: w0 and w1 are removed and count as dropped.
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

// The console says each thing once; the capture keeps every line as it was written.
TEST_F(LogCapture, TheConsoleFoldsRepeatsAndHoldsChatterWhileTheCaptureKeepsAll) {
    struct Case {
        const char* name;
        bool verbose;
        std::vector<std::pair<char, std::string>> lines;  // 'i' info, 'w' warning, 'c' chatter
        std::string console;
    };
    // The number after the repeated line is the total, first one included, so three equal lines
    // give one line and a 3.
    const std::vector<Case> cases = {
        {"a line said three times at once", false, {{'i', "Frag By 1"}, {'i', "Frag By 1"}, {'i', "Frag By 1"}, {'i', "Wave 2"}},
         "Frag By 1\n\u2026 \u00d73\nWave 2\n"},
        {"a repeat broken by another line is said again", false, {{'i', "A"}, {'i', "B"}, {'i', "A"}}, "A\nB\nA\n"},
        {"a warning does not fold into an info of the same words", false, {{'i', "X"}, {'w', "X"}}, "X\nwarning: X\n"},
        {"chatter waits for verbose", false, {{'c', "Spawned Crate(Clone) #1"}, {'i', "Wave 1"}, {'c', "Stop Moving"}}, "Wave 1\n"},
        {"verbose shows chatter, folded too", true, {{'c', "Stop Moving"}, {'c', "Stop Moving"}}, "Stop Moving\n\u2026 \u00d72\n"},
        {"a count still open is written when the console is flushed", false, {{'i', "Z"}, {'i', "Z"}}, "Z\n\u2026 \u00d72\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::ClearCapture();
        Log::SetVerbose(c.verbose);
        ::testing::internal::CaptureStderr();
        // Echo is turned on only after stderr is being captured, so the lines land in the text
        // compared below.
        Log::SetEcho(true);
        for (const auto& [kind, text] : c.lines) {
            if (kind == 'w') Log::Warn(text);
            else if (kind == 'c') Log::Chatter(text);
            else Log::Info(text);
        }
        // Must come before the captured text is fetched: a run of repeats at the very end has no
        // following line to close it, and its count would be missing.
        Log::FlushConsole();
        Log::SetEcho(false);
        std::string console = ::testing::internal::GetCapturedStderr();
        Log::SetVerbose(false);
        EXPECT_EQ(console, c.console);
        auto lines = Log::Lines();
        // Compared with all lines given, so folded repeats and hidden chatter must still be in the
        // capture.
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(lines[i].text, c.lines[i].second);
    }
}

}  // namespace
}  // namespace rescate::test
