/*
 * Turns a triangle soup into a tiled Detour navigation mesh, reshapes it around obstacles and
 * answers nearest-point and path queries. Build voxelises each tile into layers, from which the
 * tile cache makes the mesh tiles; FromBytes refills the same structures from what ToBytes wrote.
 * Both run Init first, because it creates the cache, mesh, query and filter the other calls use.
 * Obstacle calls queue work that UpdateObstacles carries into the mesh. Path queries snap both
 * ends, find a polygon corridor and pull it into corners; they share one query object and scratch
 * buffers, so they must not overlap on one mesh.
 */
#include "platform/core/LibraryClock.h"
#include "platform/navigation/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace rescate {

namespace {

// The link between MeshProcess, which sets this flag on polygons, and the query filter made in
// Init, which accepts polygons carrying it.
constexpr unsigned short kWalkFlag = 1;
constexpr uint32_t kBytesMagic = 0x56414e52;  // "RNAV"
constexpr uint32_t kBytesVersion = 2;  // 2: the finished tiles follow the layers

// Layers are small and the cache is in memory: stored as they are.
struct PassThrough : dtTileCacheCompressor {
    // The output is exactly as long as the input. FromBytes relies on this when it checks a stored
    // layer's size against its grid.
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
        if (compressedSize < 0 || compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// Called by the tile cache whenever it builds a mesh tile, both at load and after an obstacle
// change. Polygons left without kWalkFlag would be invisible to every query here, because the
// filter includes by that flag.
struct MeshProcess : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i) {
            if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyAreas[i] = 0;
            polyFlags[i] = kWalkFlag;
        }
    }
};

// One layer's bytes as dtBuildTileCacheLayer made them (dtAlloc'ed).
struct LayerData {
    unsigned char* data = nullptr;
    int size = 0;
    LayerData() = default;
    LayerData(unsigned char* d, int s) : data(d), size(s) {}
    // Clearing the source leaves one owner, so the buffer is not freed twice when `out` grows and
    // moves its elements.
    LayerData(LayerData&& o) noexcept : data(o.data), size(o.size) { o.data = nullptr; }
    // Swapping hands the old buffer to `o`, whose destructor frees it.
    LayerData& operator=(LayerData&& o) noexcept {
        std::swap(data, o.data);
        std::swap(size, o.size);
        return *this;
    }
    ~LayerData() { dtFree(data); }
    // Gives up ownership without freeing, for when the tile cache has taken the buffer over.
    unsigned char* release() {
        unsigned char* d = data;
        data = nullptr;
        return d;
    }
};

// The agent's size and the tile measured in voxels, derived once from the settings. Build and
// FromBytes must arrive at the same numbers, since stored layers are checked against them.
struct VoxelConfig {
    float cs, ch;
    int walkableHeight, walkableClimb, walkableRadius, border, tileSize;
    float slope;
};

VoxelConfig MakeVoxelConfig(const NavSettings& s) {
    VoxelConfig v{};
    v.cs = s.EffectiveCellSize();
    v.ch = s.EffectiveCellHeight();
    // Height and radius round up and climb rounds down, so the voxel agent is never meaningfully
    // smaller or more agile than the real one. The 0.01 absorbs float noise: a height of 2.0 with
    // cells of 0.2 may divide to 10.000001, which must give 10 and not 11.
    v.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / v.ch - 0.01f));
    v.walkableClimb = static_cast<int>(std::floor(s.agentClimb / v.ch + 0.01f));
    v.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / v.cs - 0.01f));
    // Erosion eats walkableRadius cells inwards from the edge of the voxelised area, so the tile
    // needs that many extra cells around it, plus a small margin, to match its neighbours. A
    // radius of 2 cells gives a border of 5, and a tile of 48 cells is voxelised as 58 by 58.
    v.border = v.walkableRadius + 3;
    v.tileSize = s.tileSize;
    v.slope = s.agentSlope;
    return v;
}

// Voxelises one tile (with its border) and returns its heightfield layers.
bool BuildTileLayers(const NavGeometry& geo, const std::vector<int>& tris, const VoxelConfig& v,
                     const Vec3& tileMin, const Vec3& tileMax, int tx, int tz, dtTileCacheCompressor& comp,
                     std::vector<LayerData>& out) {
    rcContext ctx(false);
    const int size = v.tileSize + 2 * v.border;
    float bmin[3] = {tileMin.x - v.border * v.cs, tileMin.y, tileMin.z - v.border * v.cs};
    float bmax[3] = {tileMax.x + v.border * v.cs, tileMax.y, tileMax.z + v.border * v.cs};
    const int nt = static_cast<int>(tris.size() / 3);
    // A tile no triangle reaches is a success with no layers, not an error.
    if (nt == 0) return true;

    struct Free {
        void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
        void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
        void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
    };
    std::unique_ptr<rcHeightfield, Free> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, size, size, bmin, bmax, v.cs, v.ch)) return false;
    // Starts as all unwalkable; the next call marks the triangles that are within the slope limit.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, v.slope, geo.verts.data(), geo.vertexCount(), tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, geo.verts.data(), geo.vertexCount(), tris.data(), areas.data(), nt, *solid,
                              v.walkableClimb))
        return false;
    // The filters work on the solid spans and must run before the compact field is built from
    // them. The first lets the agent step over low obstacles, the second removes ledges it would
    // fall from, the third removes floors without headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, v.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, v.walkableHeight, v.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, v.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, Free> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, v.walkableHeight, v.walkableClimb, *solid, *chf)) return false;
    solid.reset();
    // Pulls the walkable area back by the agent's radius, so that queries can treat the agent as a
    // point. Obstacles added later miss this step, which is why AddCylinder and AddBox widen them
    // themselves.
    if (!rcErodeWalkableArea(&ctx, v.walkableRadius, *chf)) return false;
    std::unique_ptr<rcHeightfieldLayerSet, Free> lset(rcAllocHeightfieldLayerSet());
    // Splits overlapping floors into separate layers, each a plain height grid, and drops the
    // border again.
    if (!lset || !rcBuildHeightfieldLayers(&ctx, *chf, v.border, v.walkableHeight, *lset)) return false;

    for (int i = 0; i < lset->nlayers; ++i) {
        const rcHeightfieldLayer& layer = lset->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        // Detour's tile grid is x and y; its y is z in the world.
        header.ty = tz;
        header.tlayer = i;
        std::memcpy(header.bmin, layer.bmin, sizeof(header.bmin));
        std::memcpy(header.bmax, layer.bmax, sizeof(header.bmax));
        // The header keeps these in single bytes. Layers no longer include the border, and Build
        // limits tileSize to 128, so the sizes fit.
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        unsigned char* data = nullptr;
        int dataSize = 0;
        if (dtStatusFailed(dtBuildTileCacheLayer(&comp, &header, layer.heights, layer.areas, layer.cons, &data,
                                                 &dataSize)))
            return false;
        // From here LayerData owns the buffer, so layers already made are freed if a later one
        // fails.
        out.emplace_back(data, dataSize);
    }
    return true;
}

// The smallest r with 2^r >= v: 1 gives 0, 400 gives 9 and 512 gives 9 as well.
int CeilLog2(unsigned v) {
    int r = 0;
    while ((1u << r) < v) ++r;
    return r;
}

// Appends the raw bytes of v in the machine's own byte order and layout. The copy goes through
// memcpy because `at` need not be aligned for T.
template <class T>
void Put(std::vector<uint8_t>& out, const T& v) {
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &v, sizeof(T));
}

// The reverse of Put. When too few bytes are left it returns false and moves neither `at` nor v.
template <class T>
bool Get(const std::vector<uint8_t>& in, size_t& at, T& v) {
    if (in.size() - at < sizeof(T) || at > in.size()) return false;
    std::memcpy(&v, in.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
}

// A finished tile as Detour lays it out: the header's counts must account for every byte, and
// the tile must lie on the mesh, before Detour is handed pointers into it.
bool SoundNavTile(const uint8_t* p, size_t size, int tilesX, int tilesZ) {
    if (size < sizeof(dtMeshHeader)) return false;
    dtMeshHeader h;
    std::memcpy(&h, p, sizeof(h));
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION || h.x < 0 || h.x >= tilesX || h.y < 0 ||
        h.y >= tilesZ || h.layer < 0)
        return false;
    // Negative counts would wrap when turned into sizes, and the cap of 2^20 keeps the products
    // below far from overflowing.
    const int counts[] = {h.vertCount, h.polyCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                          h.detailTriCount, h.bvNodeCount, h.offMeshConCount};
    for (int c : counts)
        if (c < 0 || c > (1 << 20)) return false;
    // Detour pads each section of a tile to a multiple of 4 bytes: 7 becomes 8, and 8 stays 8. The
    // sum must follow the same sections with the same padding, or sound tiles would be refused.
    auto a4 = [](size_t x) { return (x + 3) & ~size_t(3); };
    const size_t expected = a4(sizeof(dtMeshHeader)) + a4(sizeof(float) * 3 * h.vertCount) +
                            a4(sizeof(dtPoly) * h.polyCount) + a4(sizeof(dtLink) * h.maxLinkCount) +
                            a4(sizeof(dtPolyDetail) * h.detailMeshCount) + a4(sizeof(float) * 3 * h.detailVertCount) +
                            a4(4 * size_t(h.detailTriCount)) + a4(sizeof(dtBVNode) * h.bvNodeCount) +
                            a4(sizeof(dtOffMeshConnection) * h.offMeshConCount);
    return size == expected;
}

}  // namespace

// The helpers the tile cache keeps pointers to. They live on the heap beside the cache and must
// outlast it.
struct NavMesh::Parts {
    dtTileCacheAlloc alloc;
    PassThrough comp;
    MeshProcess proc;
};

NavMesh::NavMesh() : parts_(std::make_unique<Parts>()) {}

// The query refers to the mesh, so it goes first. The cache is freed in this body, before the
// members are destroyed, while the helpers in parts_ still exist.
NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(query_);
    dtFreeTileCache(cache_);
    dtFreeNavMesh(nav_);
    delete filter_;
}

// Creates the empty cache, mesh, query and filter for a grid of tilesX by tilesZ tiles starting at
// bmin. Reads settings_, so the caller must set that first. On failure it fills `error` and
// returns false; whatever was created by then is freed by the destructor.
bool NavMesh::Init(const Vec3& bmin, int tilesX, int tilesZ, std::string& error) {
    const VoxelConfig v = MakeVoxelConfig(settings_);
    origin_ = bmin;
    tilesX_ = tilesX;
    tilesZ_ = tilesZ;
    // Room for several layers per tile (floors above floors).
    const int maxTiles = std::max(1, tilesX * tilesZ * 4);
    const int tileBits = CeilLog2(static_cast<unsigned>(maxTiles));
    // A 32-bit polygon reference holds salt, tile and polygon, and Detour insists on at least 10
    // salt bits, leaving 22 for the other two. A level of 10 by 10 tiles asks for 400 slots, so 9
    // tile bits, and min(13, 12) = 12 polygon bits. Below 6 bits a tile could hold fewer than 64
    // polygons, so levels needing more than 2^16 slots are refused.
    const int polyBits = std::min(22 - tileBits, 12);
    if (polyBits < 6) {
        error = "the level is too large for the navigation tile size (" + std::to_string(tilesX) + " x " +
                std::to_string(tilesZ) + " tiles)";
        return false;
    }
    dtTileCacheParams tc{};
    tc.orig[0] = bmin.x;
    tc.orig[1] = bmin.y;
    tc.orig[2] = bmin.z;
    tc.cs = v.cs;
    tc.ch = v.ch;
    tc.width = v.tileSize;
    tc.height = v.tileSize;
    // These stay in metres, unlike the voxel counts used in BuildTileLayers.
    tc.walkableHeight = settings_.agentHeight;
    tc.walkableRadius = settings_.agentRadius;
    tc.walkableClimb = settings_.agentClimb;
    tc.maxSimplificationError = 1.3f;
    tc.maxTiles = 1 << tileBits;
    tc.maxObstacles = settings_.maxObstacles;
    cache_ = dtAllocTileCache();
    if (!cache_ || dtStatusFailed(cache_->init(&tc, &parts_->alloc, &parts_->comp, &parts_->proc))) {
        error = "could not set up the navigation tile cache";
        return false;
    }
    dtNavMeshParams np{};
    np.orig[0] = bmin.x;
    np.orig[1] = bmin.y;
    np.orig[2] = bmin.z;
    // Must equal the cache's tile width in metres, or the tiles it builds would not line up with
    // the mesh's grid.
    np.tileWidth = v.tileSize * v.cs;
    np.tileHeight = v.tileSize * v.cs;
    np.maxTiles = 1 << tileBits;
    np.maxPolys = 1 << polyBits;
    nav_ = dtAllocNavMesh();
    if (!nav_ || dtStatusFailed(nav_->init(&np))) {
        error = "could not set up the navigation mesh";
        return false;
    }
    query_ = dtAllocNavMeshQuery();
    if (!query_ || dtStatusFailed(query_->init(nav_, 4096))) {
        error = "could not set up the navigation queries";
        return false;
    }
    filter_ = new dtQueryFilter();
    filter_->setIncludeFlags(kWalkFlag);
    filter_->setExcludeFlags(0);
    // The default search box of Nearest, as half sizes. Small agents still search 2 m sideways: a
    // radius of 0.3 gives 2, a radius of 0.6 gives 2.4.
    const float across = std::max(2.0f, settings_.agentRadius * 4);
    extents_ = Vec3(across, std::max(1.0f, settings_.agentHeight), across);
    // Sized once for the longest corridor, with three floats per corner, so path queries can write
    // into them without allocating.
    scratchPolys_.resize(kMaxCorridor);
    scratchCorners_.resize(kMaxCorridor * 3);
    statusPath_.corners.reserve(kMaxCorridor);
    return true;
}

// Returns null and sets `error` on any failure. The order is fixed: check the input, size the
// grid, sort triangles into tiles, voxelise, add every layer, then build the mesh tiles.
std::unique_ptr<NavMesh> NavMesh::Build(const NavGeometry& geo, const NavSettings& settings, std::string& error) {
    error.clear();
    if (settings.agentRadius <= 0 || settings.agentHeight <= 0 || settings.tileSize < 16 ||
        settings.tileSize > 128 || settings.agentSlope < 0 || settings.agentSlope >= 90) {
        error = "navigation settings out of range";
        return nullptr;
    }
    Vec3 bmin, bmax;
    if (geo.empty() || !geo.Bounds(bmin, bmax)) {
        error = "no walkable surface (no static geometry)";
        return nullptr;
    }
    // Later steps use these indices to read vertices unchecked.
    for (int i : geo.tris)
        if (i < 0 || i >= geo.vertexCount()) {
            error = "navigation geometry has a triangle index out of range";
            return nullptr;
        }
    std::unique_ptr<NavMesh> mesh(new NavMesh());
    mesh->settings_ = settings;
    const VoxelConfig v = MakeVoxelConfig(settings);
    const float tileWorld = v.tileSize * v.cs;
    bmax.y += settings.agentHeight;  // headroom above the highest floor
    const int tilesX = std::max(1, static_cast<int>(std::ceil((bmax.x - bmin.x) / tileWorld)));
    const int tilesZ = std::max(1, static_cast<int>(std::ceil((bmax.z - bmin.z) / tileWorld)));
    if (!mesh->Init(bmin, tilesX, tilesZ, error)) return nullptr;

    // Triangles per tile, by their bounds widened by the tile border.
    const float pad = v.border * v.cs;
    // A triangle goes into every tile whose padded area its bounds touch. With 10 m tiles and a
    // pad of 1 m, one spanning x from 9.2 to 9.8 reaches from 8.2 to 10.8 and lands in tiles 0 and
    // 1. Without the pad, tile 1 would not see it in its border and its erosion would disagree
    // with tile 0.
    std::vector<std::vector<int>> buckets(static_cast<size_t>(tilesX * tilesZ));
    for (int t = 0; t < geo.triangleCount(); ++t) {
        float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
        for (int k = 0; k < 3; ++k) {
            const float* p = &geo.verts[static_cast<size_t>(geo.tris[static_cast<size_t>(t * 3 + k)]) * 3];
            lo[0] = std::min(lo[0], p[0]);
            hi[0] = std::max(hi[0], p[0]);
            lo[1] = std::min(lo[1], p[2]);
            hi[1] = std::max(hi[1], p[2]);
        }
        const int x0 = std::clamp(static_cast<int>(std::floor((lo[0] - pad - bmin.x) / tileWorld)), 0, tilesX - 1);
        const int x1 = std::clamp(static_cast<int>(std::floor((hi[0] + pad - bmin.x) / tileWorld)), 0, tilesX - 1);
        const int z0 = std::clamp(static_cast<int>(std::floor((lo[1] - pad - bmin.z) / tileWorld)), 0, tilesZ - 1);
        const int z1 = std::clamp(static_cast<int>(std::floor((hi[1] + pad - bmin.z) / tileWorld)), 0, tilesZ - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                auto& b = buckets[static_cast<size_t>(z * tilesX + x)];
                b.insert(b.end(), geo.tris.begin() + t * 3, geo.tris.begin() + t * 3 + 3);
            }
    }

    // Tiles are independent: voxelise them on several threads, add them in tile order.
    const int tileCount = tilesX * tilesZ;
    std::vector<std::vector<LayerData>> layers(static_cast<size_t>(tileCount));
    // A vector of char and not of bool: threads write neighbouring elements at once, and packed
    // bits would share memory.
    std::vector<char> ok(static_cast<size_t>(tileCount), 1);
    // Handles every step-th tile from `first`: with 8 threads, thread 2 takes tiles 2, 10, 18 and
    // so on. Each tile has its own slots in `ok` and `layers`, and the geometry and buckets are
    // just read, so no lock is needed.
    auto work = [&](int first, int step) {
        PassThrough comp;
        for (int i = first; i < tileCount; i += step) {
            const int x = i % tilesX, z = i / tilesX;
            Vec3 tmin{bmin.x + x * tileWorld, bmin.y, bmin.z + z * tileWorld};
            Vec3 tmax{tmin.x + tileWorld, bmax.y, tmin.z + tileWorld};
            ok[static_cast<size_t>(i)] = BuildTileLayers(geo, buckets[static_cast<size_t>(i)], v, tmin, tmax, x, z,
                                                         comp, layers[static_cast<size_t>(i)]);
        }
    };
    // hardware_concurrency may return 0, which the clamp turns into 1. More threads than tiles
    // would have nothing to do.
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, std::min(8, tileCount));
    if (threads <= 1) {
        work(0, 1);
    } else {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) pool.emplace_back(work, t, threads);
        for (auto& t : pool) t.join();
    }
    for (int i = 0; i < tileCount; ++i) {
        if (!ok[static_cast<size_t>(i)]) {
            error = "navigation voxelisation failed";
            return nullptr;
        }
        for (LayerData& l : layers[static_cast<size_t>(i)]) {
            // On success the cache owns the buffer and frees it itself, so the LayerData must let
            // go of it just after. On failure LayerData still owns it.
            if (dtStatusFailed(mesh->cache_->addTile(l.data, l.size, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
                error = "too many navigation layers for the level size";
                return nullptr;
            }
            l.release();
        }
    }
    // Runs after all layers are in, on this thread alone, because it writes to the shared mesh.
    for (int z = 0; z < tilesZ; ++z)
        for (int x = 0; x < tilesX; ++x) mesh->cache_->buildNavMeshTilesAt(x, z, mesh->nav_);
    // Geometry that is too steep, too low or too narrow for the agent passes every step above and
    // leaves no polygons.
    if (mesh->polyCount() == 0) {
        error = "no walkable surface";
        return nullptr;
    }
    return mesh;
}

// Writes magic, version, origin and grid size, then a count of layers with each as size and bytes,
// then the finished mesh tiles in the same form. The settings are not written, so FromBytes must
// be given those the mesh was built with. FromBytes reads the fields in this exact order; a change
// here needs a new kBytesVersion.
std::vector<uint8_t> NavMesh::ToBytes() const {
    std::vector<uint8_t> out;
    out.reserve(1 << 16);
    Put(out, kBytesMagic);
    Put(out, kBytesVersion);
    Put(out, origin_);
    Put(out, tilesX_);
    Put(out, tilesZ_);
    uint32_t n = 0;
    // Tile slots without a header are free. The count comes before the data, so the slots are
    // walked twice with the same test.
    for (int i = 0; i < cache_->getTileCount(); ++i)
        if (cache_->getTile(i)->header) ++n;
    Put(out, n);
    for (int i = 0; i < cache_->getTileCount(); ++i) {
        const dtCompressedTile* t = cache_->getTile(i);
        if (!t->header) continue;
        Put(out, static_cast<uint32_t>(t->dataSize));
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(t->dataSize));
        std::memcpy(out.data() + at, t->data, static_cast<size_t>(t->dataSize));
    }
    // The finished tiles too, so a load from the cache does not build them again from the layers.
    const dtNavMesh* nav = nav_;
    uint32_t built = 0;
    for (int i = 0; i < nav->getMaxTiles(); ++i)
        if (const dtMeshTile* t = nav->getTile(i); t->header && t->data) ++built;
    Put(out, built);
    for (int i = 0; i < nav->getMaxTiles(); ++i) {
        const dtMeshTile* t = nav->getTile(i);
        if (!t->header || !t->data) continue;
        Put(out, static_cast<uint32_t>(t->dataSize));
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(t->dataSize));
        std::memcpy(out.data() + at, t->data, static_cast<size_t>(t->dataSize));
    }
    return out;
}

// Reads the layout of ToBytes and returns null with `error` set at the first thing that does not
// fit. The layers are loaded even when finished tiles follow, because the cache needs them to
// rebuild tiles around obstacles.
std::unique_ptr<NavMesh> NavMesh::FromBytes(const std::vector<uint8_t>& in, const NavSettings& settings,
                                            std::string& error) {
    size_t at = 0;
    uint32_t magic = 0, version = 0, n = 0;
    Vec3 origin;
    int tx = 0, tz = 0;
    if (!Get(in, at, magic) || !Get(in, at, version) || magic != kBytesMagic || version != kBytesVersion ||
        !Get(in, at, origin) || !Get(in, at, tx) || !Get(in, at, tz) || !Get(in, at, n) || tx < 1 || tz < 1 ||
        tx > 4096 || tz > 4096 || !std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) {
        error = "cached navigation mesh has a bad header";
        return nullptr;
    }
    std::unique_ptr<NavMesh> mesh(new NavMesh());
    mesh->settings_ = settings;
    if (!mesh->Init(origin, tx, tz, error)) return nullptr;
    const VoxelConfig v = MakeVoxelConfig(settings);
    const int maxSide = v.tileSize + 2 * v.border;
    const size_t headerSize = (sizeof(dtTileCacheLayerHeader) + 3) & ~size_t(3);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t size = 0;
        if (!Get(in, at, size) || size < headerSize || size > in.size() - at) {
            error = "cached navigation mesh is truncated";
            return nullptr;
        }
        dtTileCacheLayerHeader h;
        std::memcpy(&h, in.data() + at, sizeof(h));
        // A layer stores three bytes per cell (height, area, connections) and PassThrough does not
        // shrink them, so the size is known exactly: a 48 by 48 layer has 6912 bytes after the
        // padded header.
        const size_t grid = static_cast<size_t>(h.width) * h.height;
        if (h.magic != DT_TILECACHE_MAGIC || h.version != DT_TILECACHE_VERSION || h.width > maxSide ||
            h.height > maxSide || h.tx < 0 || h.tx >= tx || h.ty < 0 || h.ty >= tz || size - headerSize != grid * 3) {
            error = "cached navigation mesh has a bad tile";
            return nullptr;
        }
        // Allocated with Detour's allocator because the cache will free it with dtFree. It is ours
        // again when addTile fails.
        auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
        std::memcpy(data, in.data() + at, size);
        at += size;
        if (dtStatusFailed(mesh->cache_->addTile(data, static_cast<int>(size), DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
            dtFree(data);
            error = "cached navigation mesh has too many tiles";
            return nullptr;
        }
    }
    uint32_t built = 0;
    // tx and tz are at most 4096 here, so the product is at most 2^29 and fits in 32 bits.
    if (!Get(in, at, built) || built > static_cast<uint32_t>(tx) * static_cast<uint32_t>(tz) * 32) {
        error = "cached navigation mesh is truncated";
        return nullptr;
    }
    for (uint32_t i = 0; i < built; ++i) {
        uint32_t size = 0;
        if (!Get(in, at, size) || size > in.size() - at || !SoundNavTile(in.data() + at, size, tx, tz)) {
            error = "cached navigation mesh has a bad finished tile";
            return nullptr;
        }
        auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
        std::memcpy(data, in.data() + at, size);
        at += size;
        // The mesh takes ownership on success and relinks the tile to its neighbours. Passing 0 as
        // the reference lets it choose the slot.
        if (dtStatusFailed(mesh->nav_->addTile(data, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            error = "cached navigation mesh has a finished tile twice";
            return nullptr;
        }
    }
    if (at != in.size()) {
        error = "cached navigation mesh has trailing bytes";
        return nullptr;
    }
    // A mesh stored without its finished tiles is built from its layers.
    if (built == 0)
        for (int z = 0; z < tz; ++z)
            for (int x = 0; x < tx; ++x) mesh->cache_->buildNavMeshTilesAt(x, z, mesh->nav_);
    if (mesh->polyCount() == 0) {
        error = "cached navigation mesh has no walkable surface";
        return nullptr;
    }
    return mesh;
}

// Counts over the tiles in use. Build and FromBytes use a result of 0 to reject an empty mesh.
int NavMesh::polyCount() const {
    int n = 0;
    const dtNavMesh* nav = nav_;
    for (int i = 0; i < nav->getMaxTiles(); ++i) {
        const dtMeshTile* t = nav->getTile(i);
        if (t && t->header) n += t->header->polyCount;
    }
    return n;
}

// Queues the obstacle and returns its reference, or 0 when the cache cannot take it. The mesh
// stays as it was until UpdateObstacles runs.
NavObstacleRef NavMesh::AddCylinder(const Vec3& bottom, float radius, float height) {
    dtObstacleRef ref = 0;
    float p[3] = {bottom.x, bottom.y, bottom.z};
    // The walkable area was eroded before this obstacle existed, so the agent's radius is added
    // here: a 0.5 m pillar and a 0.4 m agent cut a hole of radius 0.9 m.
    if (dtStatusFailed(cache_->addObstacle(p, radius + settings_.agentRadius, height, &ref))) return 0;
    changesQueued_ = true;
    return ref;
}

NavObstacleRef NavMesh::AddBox(const Vec3& center, const Vec3& half, float yawDegrees) {
    dtObstacleRef ref = 0;
    float c[3] = {center.x, center.y, center.z};
    // Widened along the box's own axes, before it is turned by the yaw. The height is left alone,
    // as the radius matters sideways.
    float h[3] = {half.x + settings_.agentRadius, half.y, half.z + settings_.agentRadius};
    if (dtStatusFailed(cache_->addBoxObstacle(c, h, yawDegrees * math::kDeg2Rad, &ref))) return 0;
    changesQueued_ = true;
    return ref;
}

// A reference of 0, as a failed add returns, is ignored. Like adding, removal takes effect in
// UpdateObstacles.
void NavMesh::RemoveObstacle(NavObstacleRef ref) {
    if (ref && dtStatusSucceed(cache_->removeObstacle(ref))) changesQueued_ = true;
}

// Carries queued obstacle changes into the mesh, and returns true once nothing is left to do. A
// false result means the caller must call again, with `maxTiles` above 0 to make progress.
bool NavMesh::UpdateObstacles(int maxTiles) {
    // Nothing queued since the mesh was last up to date: no tile can change.
    if (!changesQueued_) return true;
    // Raised on each call that has work pending, so one obstacle spread over several calls raises
    // it several times.
    ++revision_;
    bool upToDate = false;
    for (int i = 0; i < maxTiles; ++i) {
        // Each update rebuilds at most one tile, so maxTiles bounds the work per call. If an
        // obstacle touches 5 tiles and maxTiles is 2, the third call finishes and returns true.
        if (dtStatusFailed(cache_->update(0, nav_, &upToDate)) || upToDate) break;
    }
    changesQueued_ = !upToDate;
    return upToDate;
}

bool NavMesh::Nearest(const Vec3& p, Vec3& onMesh, NavPolyRef& ref) const {
    return Nearest(p, extents_, onMesh, ref);
}

// Finds the closest mesh point within a box of half sizes `half` around p. On failure `ref` is 0
// and `onMesh` is left untouched.
bool NavMesh::Nearest(const Vec3& p, const Vec3& half, Vec3& onMesh, NavPolyRef& ref) const {
    ref = 0;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    float c[3] = {p.x, p.y, p.z};
    float e[3] = {half.x, half.y, half.z};
    float out[3];
    dtPolyRef r = 0;
    dtStatus found;
    {
        LibraryClock::Scope lib(LibraryClock::Detour);
        found = query_->findNearestPoly(c, e, filter_, &r, out);
    }
    // Detour reports success with a reference of 0 when the box holds no polygon, so both must be
    // checked.
    if (dtStatusFailed(found) || !r) return false;
    ref = r;
    onMesh = Vec3(out[0], out[1], out[2]);
    return true;
}

bool NavMesh::IsOnMesh(const Vec3& requested, const Vec3& snapped) const {
    const float dx = requested.x - snapped.x, dz = requested.z - snapped.z;
    const float across = settings_.agentRadius + settings_.EffectiveCellSize();
    return dx * dx + dz * dz <= across * across && std::fabs(requested.y - snapped.y) <= settings_.agentHeight;
}

// Fills `polys` with the polygons from start towards `to`, and `end` with the point the path can
// really reach. `start` must already be snapped to startRef. `count` is 0 when the result is
// Invalid.
NavPathStatus NavMesh::FindCorridor(NavPolyRef startRef, const Vec3& start, const Vec3& to, NavPolyRef* polys,
                                    int maxPolys, int& count, Vec3& end, NavPolyRef& targetRef) const {
    count = 0;
    targetRef = 0;
    Vec3 target;
    if (!startRef || !Nearest(to, target, targetRef)) return NavPathStatus::Invalid;
    float s[3] = {start.x, start.y, start.z};
    float t[3] = {target.x, target.y, target.z};
    dtStatus st;
    {
        LibraryClock::Scope lib(LibraryClock::Detour);
        st = query_->findPath(startRef, targetRef, s, t, filter_, polys, &count, maxPolys);
    }
    if (dtStatusFailed(st) || count <= 0) {
        count = 0;
        return NavPathStatus::Invalid;
    }
    const NavPolyRef endRef = polys[count - 1];
    // The corridor reaches the snapped target, but that may lie far from the point asked for, so
    // the path is Complete only when IsOnMesh agrees.
    if (endRef == targetRef) {
        end = target;
        return IsOnMesh(to, target) ? NavPathStatus::Complete : NavPathStatus::Partial;
    }
    // The target is cut off or the corridor filled maxPolys. Detour then ends at the best polygon
    // it found, and the path stops at the point of it closest to the target.
    float c[3];
    if (dtStatusFailed(query_->closestPointOnPoly(endRef, t, c, nullptr))) {
        count = 0;
        return NavPathStatus::Invalid;
    }
    end = Vec3(c[0], c[1], c[2]);
    return NavPathStatus::Partial;
}

// Pulls the corridor tight into corner points and returns how many. `verts` must have room for
// kMaxCorridor corners of three floats each.
int NavMesh::StraightPath(const Vec3& start, const Vec3& end, const NavPolyRef* polys, int count,
                          dtNavMeshQuery* query, float* verts) const {
    if (count <= 0) return 0;
    float s[3] = {start.x, start.y, start.z};
    float e[3] = {end.x, end.y, end.z};
    int n = 0;
    LibraryClock::Scope lib(LibraryClock::Detour);
    query->findStraightPath(s, e, polys, count, verts, nullptr, nullptr, &n, kMaxCorridor, 0);
    return n;
}

void NavMesh::Corners(const Vec3& start, const Vec3& end, const NavPolyRef* polys, int count,
                      std::vector<Vec3>& out) const {
    out.clear();
    const int n = StraightPath(start, end, polys, count, query_, scratchCorners_.data());
    for (int i = 0; i < n; ++i)
        out.emplace_back(scratchCorners_[static_cast<size_t>(i) * 3], scratchCorners_[static_cast<size_t>(i) * 3 + 1],
                         scratchCorners_[static_cast<size_t>(i) * 3 + 2]);
}

// Adds up the corner distances without building a list: corners (0,0,0), (3,0,0) and (3,0,4) give
// 7. Fewer than two corners give 0. It takes the query from the caller and keeps the corners on
// the stack, so it leaves the member scratch buffers alone.
float NavMesh::CornersLength(const Vec3& start, const Vec3& end, const NavPolyRef* polys, int count,
                             dtNavMeshQuery* query) const {
    float verts[kMaxCorridor * 3];
    const int n = StraightPath(start, end, polys, count, query, verts);
    // Summed as the corner list would be, so both ways give the same bits.
    float d = 0;
    for (int i = 1; i < n; ++i)
        d += glm::length(Vec3(verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]) -
                         Vec3(verts[i * 3 - 3], verts[i * 3 - 2], verts[i * 3 - 1]));
    return d;
}

NavPath NavMesh::CalculatePath(const Vec3& from, const Vec3& to) const {
    NavPath path;
    CalculatePath(from, to, path);
    return path;
}

// Overwrites `path` but keeps the capacity of its corners, so a caller that reuses one path avoids
// allocating. The result is Invalid with no corners if either end cannot be snapped or no corridor
// is found.
void NavMesh::CalculatePath(const Vec3& from, const Vec3& to, NavPath& path) const {
    path.status = NavPathStatus::Invalid;
    path.corners.clear();
    Vec3 start, end;
    NavPolyRef startRef = 0, endRef = 0;
    if (!Nearest(from, start, startRef)) return;
    int count = 0;
    path.status = FindCorridor(startRef, start, to, scratchPolys_.data(), kMaxCorridor, count, end, endRef);
    if (path.status == NavPathStatus::Invalid) return;
    Corners(start, end, scratchPolys_.data(), count, path.corners);
    // A corridor without corners gives nothing to follow, so it is not reported as a path.
    if (path.corners.empty()) path.status = NavPathStatus::Invalid;
}

// Runs the whole path query into the reserved statusPath_, so it costs as much as CalculatePath
// and agrees with it, including the check for empty corners.
NavPathStatus NavMesh::PathStatus(const Vec3& from, const Vec3& to) const {
    CalculatePath(from, to, statusPath_);
    return statusPath_.status;
}

}  // namespace rescate
