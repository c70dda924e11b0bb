/*
 * Translates between the key names used in input maps and Key values, in both directions. Letters,
 * digits, function keys and keypad digits are computed as an offset from the first key of their
 * run, so those runs must stay unbroken and in order in the enum. The other keys come from one
 * table that both directions share. A name given by KeyName reads back through KeyFromName as the
 * same key.
 */
#include "platform/input/Key.h"

#include <array>
#include <cctype>
#include <string>

namespace rescate {
namespace {
struct Entry {
    Key key;
    const char* name;
};
// Return stands here twice: both names are accepted, but KeyName answers with the earlier one, so
// "return" has to stay ahead of "enter".
const Entry kNames[] = {
    {Key::Space, "space"}, {Key::Return, "return"}, {Key::Return, "enter"}, {Key::Escape, "escape"},
    {Key::Tab, "tab"}, {Key::Backspace, "backspace"}, {Key::Delete, "delete"}, {Key::Insert, "insert"},
    {Key::Home, "home"}, {Key::End, "end"}, {Key::PageUp, "page up"}, {Key::PageDown, "page down"},
    {Key::LeftShift, "left shift"}, {Key::RightShift, "right shift"}, {Key::LeftControl, "left ctrl"},
    {Key::RightControl, "right ctrl"}, {Key::LeftAlt, "left alt"}, {Key::RightAlt, "right alt"},
    {Key::UpArrow, "up"}, {Key::DownArrow, "down"}, {Key::LeftArrow, "left"}, {Key::RightArrow, "right"},
    {Key::Minus, "-"}, {Key::Equals, "="}, {Key::Comma, ","}, {Key::Period, "."}, {Key::Slash, "/"},
    {Key::Backquote, "`"}, {Key::Mouse0, "mouse 0"}, {Key::Mouse1, "mouse 1"}, {Key::Mouse2, "mouse 2"},
};
}  // namespace

// Case is ignored, and a name that matches nothing gives Key::None, which callers test for.
Key KeyFromName(std::string_view raw) {
    std::string n;
    for (char c : raw) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (n[0] - 'a'));
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (n[0] - '0'));
    // A lone "f" was already taken as a letter above. "f12" gives F1 + 11, while "f13" fails the
    // range and ends as Key::None.
    if (n.size() >= 2 && n[0] == 'f' && std::isdigit(static_cast<unsigned char>(n[1]))) {
        int f = std::atoi(n.c_str() + 1);
        if (f >= 1 && f <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + f - 1);
    }
    if (n.size() == 3 && n[0] == '[' && n[2] == ']' && std::isdigit(static_cast<unsigned char>(n[1])))
        return static_cast<Key>(static_cast<int>(Key::Keypad0) + (n[1] - '0'));
    if (n == "left control") return Key::LeftControl;
    if (n == "right control") return Key::RightControl;
    for (const Entry& e : kNames)
        if (n == e.name) return e.key;
    return Key::None;
}

// The names are built on the first call and kept for the life of the program, so the returned view
// stays valid.
std::string_view KeyName(Key k) {
    static std::array<std::string, static_cast<size_t>(Key::Count)> names = [] {
        std::array<std::string, static_cast<size_t>(Key::Count)> a{};
        for (int i = 0; i < 26; ++i) a[static_cast<size_t>(Key::A) + i] = std::string(1, static_cast<char>('a' + i));
        for (int i = 0; i < 10; ++i) a[static_cast<size_t>(Key::Alpha0) + i] = std::string(1, static_cast<char>('0' + i));
        for (int i = 0; i < 12; ++i) a[static_cast<size_t>(Key::F1) + i] = std::string("f").append(std::to_string(i + 1));
        for (int i = 0; i < 10; ++i) a[static_cast<size_t>(Key::Keypad0) + i] = std::string("[").append(std::to_string(i)).append("]");
        // Filling only empty places makes the first table name of a key win.
        for (const Entry& e : kNames)
            if (a[static_cast<size_t>(e.key)].empty()) a[static_cast<size_t>(e.key)] = e.name;
        return a;
    }();
    size_t i = static_cast<size_t>(k);
    return i < names.size() ? std::string_view(names[i]) : std::string_view();
}

}  // namespace rescate
