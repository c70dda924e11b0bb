#pragma once
// Interned names: messages, tags, fields and classes are compared as integers.
#include <cstdint>
#include <string>
#include <string_view>

namespace rescate {

class Name {
public:
    constexpr Name() = default;
    explicit Name(std::string_view text);   // interns
    Name(const char* text) : Name(std::string_view(text)) {}
    Name(const std::string& text) : Name(std::string_view(text)) {}

    uint32_t id() const { return id_; }
    bool empty() const { return id_ == 0; }
    const std::string& str() const;
    const char* c_str() const { return str().c_str(); }

    friend bool operator==(Name a, Name b) { return a.id_ == b.id_; }
    friend bool operator!=(Name a, Name b) { return a.id_ != b.id_; }
    friend bool operator<(Name a, Name b) { return a.id_ < b.id_; }

    // Looks a name up without interning it; empty when unknown.
    static Name Find(std::string_view text);
    static uint32_t Count();

private:
    uint32_t id_ = 0;
};

}  // namespace rescate

template <>
struct std::hash<rescate::Name> {
    size_t operator()(rescate::Name n) const noexcept { return n.id(); }
};
