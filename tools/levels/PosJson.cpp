/*
 * Reads JSON text into a value and records, by JSON Pointer, the line and column where each value
 * in it begins, so that later complaints can name a place in the source. One recursive reader
 * walks the text once, filling the value tree and the position map together. Text position and
 * line count move in step, one character at a time. The first fault throws PosJsonError, so a
 * caller gets a complete result or none. Lookups afterwards use the map alone.
 */
#include "levels/PosJson.h"

namespace rescate::levels {

SourcePos PosJson::At(const std::string& pointer) const {
    // A value the reader never saw (a default) points at the nearest enclosing one.
    std::string p = pointer;
    // Cuts one trailing segment per turn: "/a/0/b" tries "/a/0", then "/a", then "", the root. A
    // default position comes back only if even the root is not recorded. A pointer that isn't
    // empty must start with a slash.
    for (;;) {
        if (auto it = where.find(p); it != where.end()) return it->second;
        if (p.empty()) return {};
        p.erase(p.rfind('/'));
    }
}

namespace {

// Keeps a slash inside a key from looking like a separator, which At relies on when it cuts at the
// last one. "a/b~c" becomes "a~1b~0c".
std::string EscapePointer(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// Holds references to the text and the result, so both must outlive it.
class Reader {
public:
    Reader(const std::string& text, SourcePos first, PosJson& out) : s_(text), pos_(first), out_(out) {}

    void Document() {
        Skip();
        out_.value = Value("");
        Skip();
        if (i_ < s_.size()) Fail("expected the end of the entity list, got '" + std::string(1, s_[i_]) + "'");
    }

private:
    [[noreturn]] void Fail(const std::string& what) { throw PosJsonError(pos_, what); }

    // Columns count bytes, so a tab adds one and a multi-byte UTF-8 character adds several. The
    // caller must have checked that a character is left.
    void Advance() {
        if (s_[i_] == '\n') {
            ++pos_.line;
            pos_.column = 1;
        } else {
            ++pos_.column;
        }
        ++i_;
    }

    void Skip() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) Advance();
    }

    char Peek() {
        if (i_ >= s_.size()) Fail("unexpected end of the entity list");
        return s_[i_];
    }

    void Expect(char c) {
        if (Peek() != c) Fail(std::string("expected '") + c + "', got '" + s_[i_] + "'");
        Advance();
    }

    nlohmann::json Value(const std::string& pointer) {
        // Bounds the recursion: 64 levels pass, the 65th fails.
        if (++depth_ > 64) Fail("values nested too deep");
        // Recorded before the value is read, while the position is still on its first character.
        out_.where[pointer] = pos_;
        nlohmann::json v;
        char c = Peek();
        if (c == '{') {
            v = nlohmann::json::object();
            Advance();
            Skip();
            if (Peek() == '}') {
                Advance();
            } else {
                for (;;) {
                    Skip();
                    if (Peek() != '"') Fail("expected a quoted field name");
                    std::string key = String();
                    if (v.contains(key)) Fail("field '" + key + "' given twice");
                    Skip();
                    Expect(':');
                    Skip();
                    v[key] = Value(pointer + "/" + EscapePointer(key));
                    Skip();
                    // After a comma the loop demands another field, so {"a":1,} is refused.
                    if (Peek() == ',') { Advance(); continue; }
                    Expect('}');
                    break;
                }
            }
        } else if (c == '[') {
            v = nlohmann::json::array();
            Advance();
            Skip();
            if (Peek() == ']') {
                Advance();
            } else {
                for (size_t n = 0;; ++n) {
                    Skip();
                    v.push_back(Value(pointer + "/" + std::to_string(n)));
                    Skip();
                    if (Peek() == ',') { Advance(); continue; }
                    Expect(']');
                    break;
                }
            }
        } else if (c == '"') {
            v = String();
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            v = Number();
        } else if (Word("true")) {
            v = true;
        } else if (Word("false")) {
            v = false;
        } else if (Word("null")) {
            v = nullptr;
        } else {
            Fail(std::string("expected a value, got '") + c + "'");
        }
        --depth_;
        return v;
    }

    bool Word(const char* w) {
        std::string_view word(w);
        if (s_.compare(i_, word.size(), word) != 0) return false;
        for (size_t k = 0; k < word.size(); ++k) Advance();
        return true;
    }

    // Takes a greedy run of number characters and lets the JSON library judge it: "1-2" is taken
    // whole, then refused. The saved start is reported because the position has already moved past
    // the run.
    nlohmann::json Number() {
        size_t start = i_;
        SourcePos at = pos_;
        while (i_ < s_.size() && std::string_view("+-.eE0123456789").find(s_[i_]) != std::string_view::npos) Advance();
        nlohmann::json n = nlohmann::json::parse(s_.substr(start, i_ - start), nullptr, false);
        if (n.is_discarded() || !n.is_number()) throw PosJsonError(at, "expected a number, got '" + s_.substr(start, i_ - start) + "'");
        return n;
    }

    std::string String() {
        // The text between the quotes is handed to the JSON library, which knows its escapes.
        size_t start = i_;
        SourcePos at = pos_;
        Advance();
        while (i_ < s_.size() && s_[i_] != '"') {
            if (s_[i_] == '\n') throw PosJsonError(at, "a text must end on its own line");
            // Steps over the backslash so that an escaped quote doesn't end the text.
            if (s_[i_] == '\\' && i_ + 1 < s_.size()) Advance();
            Advance();
        }
        if (i_ >= s_.size()) throw PosJsonError(at, "a text without its closing quote");
        Advance();
        nlohmann::json t = nlohmann::json::parse(s_.substr(start, i_ - start), nullptr, false);
        if (t.is_discarded()) throw PosJsonError(at, "a text with a bad escape");
        return t.get<std::string>();
    }

    const std::string& s_;
    size_t i_ = 0;
    SourcePos pos_;
    PosJson& out_;
    int depth_ = 0;
};

}  // namespace

// The given position is that of the text's first character, so text cut from a larger file still
// reports that file's lines.
PosJson ParsePosJson(const std::string& text, SourcePos first) {
    PosJson out;
    Reader(text, first, out).Document();
    return out;
}

}  // namespace rescate::levels
