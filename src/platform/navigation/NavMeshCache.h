#pragma once
// Built navigation meshes kept on disk between runs, keyed by a hash of the geometry and the
// settings, so a second load of an unchanged scene skips the voxelisation. Files are checked
// (header, key, size, checksum) and anything odd is ignored and rebuilt.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavSettings.h"

namespace rescate {

class NavMeshCache {
public:
    static uint64_t Key(const NavGeometry& geometry, const NavSettings& settings);
    static std::string PathFor(const std::string& dir, uint64_t key);
    // Null when there is no entry or it cannot be trusted.
    static std::unique_ptr<NavMesh> Load(const std::string& dir, uint64_t key, const NavSettings& settings);
    // Written to a temporary file and renamed, so a crash never leaves a torn entry.
    static bool Save(const std::string& dir, uint64_t key, const NavMesh& mesh);
};

}  // namespace rescate
