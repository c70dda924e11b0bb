#include "platform/core/Log.h"

#include <cstdio>

namespace rescate {
namespace {
std::vector<LogLine>& capture() {
    static std::vector<LogLine> lines;
    return lines;
}
bool g_echo = true;
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    capture().push_back({level, std::string(text)});
    if (g_echo) {
        const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
}

const std::vector<LogLine>& Log::Lines() { return capture(); }
void Log::ClearCapture() { capture().clear(); }
void Log::SetEcho(bool echo) { g_echo = echo; }

bool Log::Contains(std::string_view text) { return Count(text) > 0; }

size_t Log::CountContaining(std::string_view part) {
    size_t n = 0;
    for (const auto& l : capture())
        if (l.text.find(part) != std::string::npos) ++n;
    return n;
}

size_t Log::Count(std::string_view text) {
    size_t n = 0;
    for (const auto& l : capture())
        if (l.text == text) ++n;
    return n;
}

}  // namespace rescate
