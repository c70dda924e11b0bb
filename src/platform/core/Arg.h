/*
 * Holds one optional value from a fixed set of types and hands it back through readers that fall
 * back to a default when the type does not fit. Text is kept as a view, not a copy, so the
 * characters must outlive the Arg and each view read from it.
 */
#pragma once
// The one optional argument a message, UI action or animation event carries.
#include <string_view>
#include <variant>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace rescate {

class GameObject;

class Arg {
public:
    using Value = std::variant<std::monostate, int, float, bool, Vec3, std::string_view, Ref<GameObject>>;
    Arg() = default;
    Arg(int v) : v_(v) {}
    Arg(float v) : v_(v) {}
    // Stored as float, so a double may lose precision.
    Arg(double v) : v_(static_cast<float>(v)) {}
    Arg(bool v) : v_(v) {}
    Arg(const Vec3& v) : v_(v) {}
    Arg(std::string_view v) : v_(v) {}
    // Without this overload a string literal would convert to bool, which C++ prefers over
    // building a string_view.
    Arg(const char* v) : v_(std::string_view(v)) {}
    Arg(Ref<GameObject> v) : v_(v) {}

    // Index 0 is std::monostate, so it must stay first in Value.
    bool empty() const { return v_.index() == 0; }
    const Value& value() const { return v_; }

    // Numbers convert between int and float; anything else gives the type's default.
    int AsInt() const;
    float AsFloat() const;
    bool AsBool() const;
    Vec3 AsVec3() const;
    std::string_view AsString() const;
    Ref<GameObject> AsObject() const;

    template <class T>
    T As() const;

private:
    Value v_;
};

// A float is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
inline int Arg::AsInt() const {
    if (auto p = std::get_if<int>(&v_)) return *p;
    if (auto p = std::get_if<float>(&v_)) return static_cast<int>(*p);
    if (auto p = std::get_if<bool>(&v_)) return *p ? 1 : 0;
    return 0;
}
// A bool gives 0 here, although AsInt converts it.
inline float Arg::AsFloat() const {
    if (auto p = std::get_if<float>(&v_)) return *p;
    if (auto p = std::get_if<int>(&v_)) return static_cast<float>(*p);
    return 0.0f;
}
// A float gives false whatever its value.
inline bool Arg::AsBool() const {
    if (auto p = std::get_if<bool>(&v_)) return *p;
    if (auto p = std::get_if<int>(&v_)) return *p != 0;
    return false;
}
inline Vec3 Arg::AsVec3() const {
    if (auto p = std::get_if<Vec3>(&v_)) return *p;
    return Vec3(0);
}
inline std::string_view Arg::AsString() const {
    if (auto p = std::get_if<std::string_view>(&v_)) return *p;
    return {};
}
inline Ref<GameObject> Arg::AsObject() const {
    if (auto p = std::get_if<Ref<GameObject>>(&v_)) return *p;
    return {};
}

}  // namespace rescate
