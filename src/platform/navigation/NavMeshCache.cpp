/*
 * Stores a built mesh as one file per key: a fixed header followed by the bytes of
 * NavMesh::ToBytes. Load checks header, length and checksum before NavMesh::FromBytes parses the
 * data, and gives null on failure so the caller can build instead. Save and Load have to agree on
 * the header layout and on the hash used for the checksum.
 */
#include "platform/navigation/NavMeshCache.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/navigation/NavHash.h"

namespace rescate {

namespace {

constexpr char kMagic[8] = {'R', 'S', 'C', 'N', 'A', 'V', '0', '1'};
// 512 MiB. Checked before the buffer is allocated, so a damaged size field cannot ask for an
// absurd amount of memory.
constexpr size_t kMaxFile = size_t(512) << 20;

// Written and read as raw memory, so field order, sizes and byte order are part of the file
// format.
struct FileHeader {
    char magic[8];
    uint64_t key;
    uint64_t size;
    uint64_t checksum;
};

}  // namespace

// Each hash seeds the next: version, then settings, then geometry. A change in the stored layout
// needs a new number here.
uint64_t NavMeshCache::Key(const NavGeometry& geometry, const NavSettings& settings) {
    // The format version is part of the key: a new build never reads an old layout.
    return geometry.Hash(settings.Hash(NavHash().Add(uint32_t{3}).value()));
}

std::string NavMeshCache::PathFor(const std::string& dir, uint64_t key) {
    char name[32];
    // Zero-padded to 16 hex digits, so key 0x2a gives 000000000000002a.navmesh: 24 characters,
    // which fit the buffer with their terminator.
    std::snprintf(name, sizeof(name), "%016llx.navmesh", static_cast<unsigned long long>(key));
    return (std::filesystem::path(dir) / name).string();
}

std::unique_ptr<NavMesh> NavMeshCache::Load(const std::string& dir, uint64_t key, const NavSettings& settings) {
    const std::string path = PathFor(dir, key);
    std::ifstream in(path, std::ios::binary);
    // A missing file is an ordinary miss and is not logged.
    if (!in) return nullptr;
    FileHeader h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof(h)) || std::memcmp(h.magic, kMagic, sizeof(kMagic)) != 0 ||
        h.key != key || h.size > kMaxFile) {
        Log::Warn("navigation: ignoring bad cache entry " + path);
        return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(h.size));
    // The payload must be exactly h.size bytes: a short read fails, and so does a byte left over
    // after it.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) ||
        in.peek() != std::char_traits<char>::eof() ||
        NavHash().AddBytes(bytes.data(), bytes.size()).value() != h.checksum) {
        Log::Warn("navigation: ignoring damaged cache entry " + path);
        return nullptr;
    }
    std::string error;
    auto mesh = NavMesh::FromBytes(bytes, settings, error);
    if (!mesh) Log::Warn("navigation: ignoring cache entry " + path + ": " + error);
    return mesh;
}

bool NavMeshCache::Save(const std::string& dir, uint64_t key, const NavMesh& mesh) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string path = PathFor(dir, key);
    // The process id keeps two processes saving the same key out of each other's file, and staying
    // in the same directory lets the rename replace the entry in one step.
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    const std::vector<uint8_t> bytes = mesh.ToBytes();
    FileHeader h{};
    std::memcpy(h.magic, kMagic, sizeof(kMagic));
    h.key = key;
    h.size = bytes.size();
    h.checksum = NavHash().AddBytes(bytes.data(), bytes.size()).value();
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof(h));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered data out now, so a full disk shows in the stream state before the
        // rename.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(tmp, ec);
            Log::Warn("navigation: could not write the mesh cache in " + dir);
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace rescate
