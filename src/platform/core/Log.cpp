#include "platform/core/Log.h"

#include <cstdio>

namespace rescate {
namespace {
// A ring of lines. Its slots are made once, each with room for a usual line, and a new line is
// written into the storage of the slot it takes: neither a warm ring nor a full one asks the heap
// for anything (a slot grows only for a line longer than any it held before).
struct Capture {
    static constexpr size_t kLineRoom = 128;
    std::vector<LogLine> slots;  // `limit` of them once the first line is written
    size_t count = 0;            // lines held
    size_t head = 0;             // slot of the oldest line
    size_t limit = Log::kDefaultCaptureLimit;
    size_t dropped = 0;

    void MakeSlots() {
        slots.resize(limit);
        for (LogLine& l : slots) l.text.reserve(kLineRoom);
    }
    LogLine& Take() {
        if (slots.size() != limit) MakeSlots();
        if (count < limit) return slots[(head + count++) % limit];
        LogLine& oldest = slots[head];
        head = (head + 1) % limit;
        ++dropped;
        return oldest;
    }
    template <class F>
    void ForEach(F&& f) const {
        for (size_t i = 0; i < count; ++i) f(slots[(head + i) % slots.size()]);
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
    LogLine* slot = &capture().Take();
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
    out.reserve(capture().count);
    capture().ForEach([&](const LogLine& l) { out.push_back(l); });
    return out;
}

void Log::ClearCapture() {
    Capture& c = capture();
    c.count = 0;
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
    c.slots.clear();
    c.count = 0;
    c.head = 0;
    if (kept.empty()) return;  // slots are made with the first line
    c.MakeSlots();
    for (LogLine& l : kept) {
        LogLine& slot = c.slots[c.count++];
        slot.level = l.level;
        slot.text.assign(l.text);
    }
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
