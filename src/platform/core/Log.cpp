#include "platform/core/Log.h"

#include <cstdio>

namespace rescate {
namespace {
// A ring of lines: once full, the oldest slot is overwritten, reusing its string's storage.
struct Capture {
    std::vector<LogLine> lines;
    size_t head = 0;  // index of the oldest line once the ring is full
    size_t limit = Log::kDefaultCaptureLimit;
    size_t dropped = 0;

    template <class F>
    void ForEach(F&& f) const {
        for (size_t i = 0; i < lines.size(); ++i) f(lines[(head + i) % lines.size()]);
    }
};
Capture& capture() {
    static Capture c;
    return c;
}
bool g_echo = true;
bool g_verbose = false;
Log::Listener g_listener = nullptr;
void* g_listenerUser = nullptr;

// The console's fold: the last line echoed and how many times it came again since.
struct Fold {
    LogLevel level = LogLevel::Info;
    std::string text;
    size_t repeats = 0;
    bool any = false;
};
Fold& fold() {
    static Fold f;
    return f;
}

void FlushFold() {
    Fold& f = fold();
    if (f.repeats > 0) std::fprintf(stderr, "\xe2\x80\xa6 \xc3\x97%zu\n", f.repeats + 1);
    f.repeats = 0;
    f.any = false;
}

void Echo(LogLevel level, const std::string& text) {
    Fold& f = fold();
    if (f.any && f.level == level && f.text == text) {
        ++f.repeats;
        return;
    }
    FlushFold();
    f.any = true;
    f.level = level;
    f.text = text;
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
}
}  // namespace

void Log::Write(LogLevel level, std::string_view head, std::string_view tail) { Write(level, head, tail, false); }

void Log::Write(LogLevel level, std::string_view head, std::string_view tail, bool chatter) {
    Capture& c = capture();
    LogLine* slot;
    if (c.lines.size() < c.limit) {
        slot = &c.lines.emplace_back();
    } else {
        slot = &c.lines[c.head];
        c.head = (c.head + 1) % c.lines.size();
        ++c.dropped;
    }
    slot->level = level;
    slot->text.assign(head);
    slot->text.append(tail);
    if (g_echo && (!chatter || g_verbose)) Echo(level, slot->text);
    if (g_listener) g_listener(*slot, g_listenerUser);
}

void Log::SetVerbose(bool verbose) { g_verbose = verbose; }

void Log::FlushConsole() {
    FlushFold();
    std::fflush(stderr);
}

void Log::SetListener(Listener listener, void* user) {
    g_listener = listener;
    g_listenerUser = user;
}

std::vector<LogLine> Log::Lines() {
    std::vector<LogLine> out;
    out.reserve(capture().lines.size());
    capture().ForEach([&](const LogLine& l) { out.push_back(l); });
    return out;
}

void Log::ClearCapture() {
    Capture& c = capture();
    c.lines.clear();
    c.head = 0;
    c.dropped = 0;
}

void Log::SetEcho(bool echo) {
    if (!echo) FlushFold();
    g_echo = echo;
}

void Log::SetCaptureLimit(size_t lines) {
    Capture& c = capture();
    std::vector<LogLine> kept = Lines();
    c.limit = lines < 1 ? 1 : lines;
    if (kept.size() > c.limit) {
        c.dropped += kept.size() - c.limit;
        kept.erase(kept.begin(), kept.end() - static_cast<long>(c.limit));
    }
    c.lines = std::move(kept);
    c.head = 0;
}

size_t Log::captureLimit() { return capture().limit; }
size_t Log::dropped() { return capture().dropped; }

bool Log::Contains(std::string_view text) { return Count(text) > 0; }

size_t Log::CountContaining(std::string_view part) {
    size_t n = 0;
    capture().ForEach([&](const LogLine& l) { n += l.text.find(part) != std::string::npos; });
    return n;
}

size_t Log::Count(std::string_view text) {
    size_t n = 0;
    capture().ForEach([&](const LogLine& l) { n += l.text == text; });
    return n;
}

}  // namespace rescate
