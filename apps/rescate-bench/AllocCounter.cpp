#include "AllocCounter.h"

// Each replacement pairs malloc with free, which GCC's mismatch check cannot see through.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {
std::atomic<uint64_t> g_allocs{0};

// Call stacks of the allocations made while tracing, kept in memory taken before it began.
constexpr int kDepth = 18;
constexpr size_t kMaxStacks = 1 << 16;
struct Stack {
    void* frames[kDepth];
    int depth;
};
Stack* g_stacks = nullptr;
std::atomic<bool> g_tracing{false};
std::atomic<size_t> g_traced{0};
thread_local bool t_inside = false;

// Kept out of line, so the first frame of every stack is this one and the next is operator new.
__attribute__((noinline)) void Note() {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (!g_tracing.load(std::memory_order_relaxed) || t_inside) return;
    t_inside = true;
    const size_t i = g_traced.fetch_add(1, std::memory_order_relaxed);
    if (i < kMaxStacks) g_stacks[i].depth = backtrace(g_stacks[i].frames, kDepth);
    t_inside = false;
}

// "function (module)" for each address, through addr2line on the module's own offsets.
std::string Describe(void* addr) {
    Dl_info info{};
    if (!dladdr(addr, &info) || !info.dli_fname) return "?";
    const auto offset = reinterpret_cast<uintptr_t>(addr) - reinterpret_cast<uintptr_t>(info.dli_fbase) - 1;
    char cmd[4200];
    std::snprintf(cmd, sizeof cmd, "addr2line -i -f -C -e '%s' 0x%lx", info.dli_fname, static_cast<unsigned long>(offset));
    std::string fn;
    if (FILE* p = popen(cmd, "r")) {
        char line[1024];
        if (std::fgets(line, sizeof line, p)) fn = line;
        pclose(p);
    }
    while (!fn.empty() && (fn.back() == '\n' || fn.back() == '\r')) fn.pop_back();
    if (fn.empty() || fn == "??") fn = info.dli_sname ? info.dli_sname : "?";
    std::string mod = info.dli_fname;
    mod = mod.substr(mod.find_last_of('/') + 1);
    return fn.substr(0, 160) + "  [" + mod + "]";
}
}  // namespace

namespace rescate::bench {
uint64_t AllocCount() { return g_allocs.load(std::memory_order_relaxed); }

bool AllocTraceWanted() { return std::getenv("RESCATE_ALLOC_SITES") != nullptr; }

void AllocTraceStart() {
    if (!g_stacks) g_stacks = static_cast<Stack*>(std::calloc(kMaxStacks, sizeof(Stack)));
    void* warm[4];
    backtrace(warm, 4);  // the unwinder loads itself on first use
    g_traced = 0;
    g_tracing = true;
}

void AllocTraceReport(const char* title) {
    g_tracing = false;
    const size_t n = std::min(g_traced.load(), kMaxStacks);
    const int top = std::max(1, std::atoi(std::getenv("RESCATE_ALLOC_SITES")));
    // The first frame is this file's hook; the operator new frames after it are left out when
    // printed (array forms go through the plain one, so their count varies).
    std::map<std::vector<void*>, int> counts;
    for (size_t i = 0; i < n; ++i) {
        const Stack& s = g_stacks[i];
        std::vector<void*> key(s.frames + std::min(1, s.depth), s.frames + s.depth);
        ++counts[key];
    }
    std::vector<std::pair<int, std::vector<void*>>> sorted;
    for (auto& [k, c] : counts) sorted.emplace_back(c, k);
    std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::fprintf(stderr, "== %s: %zu allocations traced, %zu stacks\n", title, n, sorted.size());
    // Printed from the allocating call up to the frame loop, not the benchmark around it.
    for (int i = 0; i < top && i < static_cast<int>(sorted.size()); ++i) {
        std::fprintf(stderr, "-- %d allocations\n", sorted[i].first);
        bool inNew = true;
        for (void* f : sorted[i].second) {
            const std::string d = Describe(f);
            if (inNew && d.starts_with("operator new")) continue;
            inNew = false;
            std::fprintf(stderr, "     %s\n", d.c_str());
            if (d.find("World::Step(") != std::string::npos) break;
        }
    }
}
}  // namespace rescate::bench

void* operator new(std::size_t n) {
    Note();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    Note();
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
