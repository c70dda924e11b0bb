#pragma once
// The game's log: every line goes to a capture that tests and reports read, verbatim, and
// to stderr, where a player reads it: there a line said again at once is folded into one
// "… ×N" line, and chatter (a line per spawn or weapon swap) shows only when verbose.
// The capture keeps the most recent lines only (captureLimit), so a long play in a window
// cannot grow it without end; what fell out is counted.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rescate {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text, {}); }
    static void Warn(std::string_view text) { Write(LogLevel::Warning, text, {}); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text, {}); }
    // One line made of two parts, joined in the capture itself: no string is built to call it.
    static void Info(std::string_view head, std::string_view tail) { Write(LogLevel::Info, head, tail); }
    static void Write(LogLevel level, std::string_view text) { Write(level, text, {}); }
    static void Write(LogLevel level, std::string_view head, std::string_view tail);
    // An info line said for every spawn, swap or stop: captured like any other, echoed only
    // when verbose.
    static void Chatter(std::string_view text) { Write(LogLevel::Info, text, {}, true); }
    static void Chatter(std::string_view head, std::string_view tail) { Write(LogLevel::Info, head, tail, true); }
    static void Write(LogLevel level, std::string_view head, std::string_view tail, bool chatter);

    // The captured lines, oldest first.
    static std::vector<LogLine> Lines();
    static void ClearCapture();
    static bool Contains(std::string_view text);
    static size_t Count(std::string_view text);
    // Lines holding `part` anywhere.
    static size_t CountContaining(std::string_view part);
    // Quiet mode keeps the capture but stops echoing to stderr (benchmarks, noisy tests).
    static void SetEcho(bool echo);
    // Echo chatter too.
    static void SetVerbose(bool verbose);
    // Writes the count of a line still being folded; the console is then up to date.
    static void FlushConsole();
    // Called with every captured line as it is written (the runner watches for outcomes);
    // empty to stop.
    using Listener = void (*)(const LogLine& line, void* user);
    static void SetListener(Listener listener, void* user);

    static constexpr size_t kDefaultCaptureLimit = 10000;
    // Lines kept (at least 1); older ones are dropped first.
    static void SetCaptureLimit(size_t lines);
    static size_t captureLimit();
    // Lines dropped from the capture since it was last cleared.
    static size_t dropped();
};

}  // namespace rescate
