#pragma once
// FNV-1a over raw bytes: the key of cached navigation meshes and the check of their files.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace rescate {

class NavHash {
public:
    explicit NavHash(uint64_t seed = 1469598103934665603ull) : h_(seed) {}
    NavHash& AddBytes(const void* data, size_t n) {
        auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 1099511628211ull;
        return *this;
    }
    template <class T>
    NavHash& Add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        return AddBytes(&v, sizeof(T));
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_;
};

}  // namespace rescate
