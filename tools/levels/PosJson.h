#pragma once
// A JSON reader that remembers where every value starts in the level source, so the level
// compiler can point at the very entity or route point that is wrong.
#include <map>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace rescate::levels {

struct SourcePos {
    int line = 1;
    int column = 1;
};

// A syntax error at a position of the text.
struct PosJsonError : std::runtime_error {
    SourcePos pos;
    PosJsonError(SourcePos p, const std::string& what) : std::runtime_error(what), pos(p) {}
};

struct PosJson {
    nlohmann::json value;
    // Start of each value, by its JSON pointer ("" is the whole document, "/entities/0/at").
    std::map<std::string, SourcePos> where;

    SourcePos At(const std::string& pointer) const;
};

// Parses `text` as one JSON value; `first` is the position of the text's first character in
// the file it came from.
PosJson ParsePosJson(const std::string& text, SourcePos first);

}  // namespace rescate::levels
