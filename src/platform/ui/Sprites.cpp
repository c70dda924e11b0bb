/*
 * Interns sprite paths as small integer ids: a path not seen before is checked, appended to one
 * shared table, and its position there becomes the id.
 */
#include "platform/ui/Sprites.h"

#include <deque>
#include <unordered_map>

#include "platform/core/Log.h"

namespace rescate::ui {
namespace {

struct Registry {
    // A deque, because push_back leaves references to existing elements valid and Path hands such
    // references out.
    std::deque<std::string> paths{"", ""};  // ids 0 and 1 are built in
    std::unordered_map<std::string, uint32_t> ids;
    std::unordered_map<std::string, bool> refused;
};

Registry& Reg() {
    static Registry r;
    return r;
}

bool SafePath(std::string_view p) {
    if (p.empty() || p.front() == '/' || p.front() == '\\' || p.find(':') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = p.size();
        // Only a whole component counts: "ui/../x" is refused, "a..b" passes.
        if (p.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

uint32_t Sprites::Id(std::string_view path) {
    Registry& r = Reg();
    std::string key(path);
    if (auto it = r.ids.find(key); it != r.ids.end()) return it->second;
    if (!SafePath(path)) {
        // operator[] inserts false on first sight, so a refused path is logged once; an empty one
        // is not logged.
        if (!path.empty() && !r.refused[key])
            Log::Warn("UI sprite path refused (absolute or outside the assets): " + key);
        r.refused[key] = true;
        return 0;
    }
    auto id = static_cast<uint32_t>(r.paths.size());
    r.paths.push_back(key);
    // Moves key, so this must follow the push_back that copies it.
    r.ids.emplace(std::move(key), id);
    return id;
}

const std::string& Sprites::Path(uint32_t id) {
    Registry& r = Reg();
    return id < r.paths.size() ? r.paths[id] : r.paths[0];
}

uint32_t Sprites::count() { return static_cast<uint32_t>(Reg().paths.size()); }

}  // namespace rescate::ui
