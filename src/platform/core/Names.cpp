/*
 * Gives each distinct text one integer id, kept in a single table built on first use. Entries are
 * not removed, so an id stays valid until the program ends.
 */
#include "platform/core/Names.h"

#include <deque>
#include <unordered_map>

namespace rescate {
namespace {
struct Table {
    // A deque leaves its strings in place as it grows, so the views used as keys in ids stay
    // valid; a vector would move them. Index 0 is the empty text.
    std::deque<std::string> texts{std::string()};
    std::unordered_map<std::string_view, uint32_t> ids{{std::string_view(), 0u}};
};
Table& table() {
    static Table t;
    return t;
}
}  // namespace

Name::Name(std::string_view text) {
    Table& t = table();
    auto it = t.ids.find(text);
    if (it != t.ids.end()) {
        id_ = it->second;
        return;
    }
    t.texts.emplace_back(text);
    id_ = static_cast<uint32_t>(t.texts.size() - 1);
    // The key must view the stored copy, since the caller's text may be gone later.
    t.ids.emplace(t.texts.back(), id_);
}

const std::string& Name::str() const { return table().texts[id_]; }

Name Name::Find(std::string_view text) {
    Table& t = table();
    auto it = t.ids.find(text);
    Name n;
    if (it != t.ids.end()) n.id_ = it->second;
    return n;
}

uint32_t Name::Count() { return static_cast<uint32_t>(table().texts.size()); }

}  // namespace rescate
