#pragma once
// The game's log: every line goes to stderr and to a capture that tests and reports read.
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
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warn(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    static const std::vector<LogLine>& Lines();
    static void ClearCapture();
    static bool Contains(std::string_view text);
    static size_t Count(std::string_view text);
    // Lines holding `part` anywhere.
    static size_t CountContaining(std::string_view part);
    // Quiet mode keeps the capture but stops echoing to stderr (benchmarks, noisy tests).
    static void SetEcho(bool echo);
};

}  // namespace rescate
