// Level loads: each level source of assets/levels (compiled by the build, so not at the load)
// has its scene instantiated and its navigation mesh baked ("bake") or read from the cache
// ("cached"), beside the raw Recast build of the same walkable geometry, in the same run.
#include <benchmark/benchmark.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "levels/LevelCompiler.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavSceneGeometry.h"
#include "platform/navigation/NavSettings.h"
#include "platform/navigation/NavigationSystem.h"

namespace rescate::bench {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder of this run's own: the compiled scenes and the navigation cache, gone at the end.
struct ScratchDir {
    fs::path path = fs::temp_directory_path() / ("rescate-levelbench-" + std::to_string(::getpid()));
    ScratchDir() { fs::create_directories(path / "scenes"); }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};
const fs::path& Scratch() {
    static const ScratchDir dir;
    return dir.path;
}

// The build's step: the source compiled into a scene file of a name of its own (so that a
// hand-made scene of the level's name cannot stand in for it). Empty, with the reason, on failure.
std::string Compile(World& world, const fs::path& source, std::string& error) {
    AssetDatabase& assets = world.assets();
    levels::LevelOptions options;
    options.assetExists = [&assets](const std::string& rel) { return assets.Exists(rel); };
    levels::CompiledLevel level = levels::CompileLevel(ReadFile(source), source.string(), options);
    if (!level.ok) {
        error = level.error.Text();
        return {};
    }
    const std::string file = "scenes/Compiled" + source.stem().string() + ".json";
    std::ofstream(Scratch() / file, std::ios::binary | std::ios::trunc) << level.bytes;
    return file;
}

// One load as the game does it, in a world that has played before (its templates read): the
// compiled scene instantiated and its navigation mesh baked or read from the cache.
bool LoadLevel(World& world, const std::string& file, const std::string& name, std::string& error, bool* fromCache = nullptr) {
    if (!world.scenes().LoadSceneFile(file, name)) {
        error = world.scenes().lastError();
        return false;
    }
    if (!NavigationSystem::Of(world).mesh()) {
        error = "no navigation mesh";
        return false;
    }
    if (fromCache) *fromCache = NavigationSystem::Of(world).lastBuildFromCache();
    return true;
}

// The walkable geometry the level's load hands to the navigation build.
NavGeometry LevelGeometry(const fs::path& source, NavSettings& settings) {
    World world;
    world.assets().AddGeneratedRoot(Scratch().string());
    NavigationSystem::Of(world).SetCacheDir("");
    std::string error;
    NavGeometry g;
    const std::string file = Compile(world, source, error);
    if (file.empty() || !LoadLevel(world, file, source.stem().string(), error)) return g;
    settings = NavigationSystem::Of(world).settings();
    GatherNavGeometry(world, settings.layerMask, g);
    return g;
}

// Recast's own single-mesh build with the same agent and voxel sizes, through Detour's data.
bool RecastRaw(const NavGeometry& g, const NavSettings& s) {
    rcContext ctx(false);
    rcConfig cfg{};
    cfg.cs = s.EffectiveCellSize();
    cfg.ch = s.EffectiveCellHeight();
    cfg.walkableSlopeAngle = s.agentSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    const int nv = g.vertexCount(), nt = g.triangleCount();
    rcCalcBounds(g.verts.data(), nv, cfg.bmin, cfg.bmax);
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    rcHeightfield* solid = rcAllocHeightfield();
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    bool ok = rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), nv, g.tris.data(), nt, areas.data());
    ok = ok && rcRasterizeTriangles(&ctx, g.verts.data(), nv, g.tris.data(), areas.data(), nt, *solid, cfg.walkableClimb);
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    ok = ok && rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf);
    rcFreeHeightField(solid);
    ok = ok && rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
    ok = ok && rcBuildDistanceField(&ctx, *chf);
    ok = ok && rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
    rcContourSet* cset = rcAllocContourSet();
    ok = ok && rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    ok = ok && rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh);
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    ok = ok && rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    unsigned char* data = nullptr;
    int size = 0;
    if (ok) {
        for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = 1;
        dtNavMeshCreateParams p{};
        p.verts = pmesh->verts;
        p.vertCount = pmesh->nverts;
        p.polys = pmesh->polys;
        p.polyAreas = pmesh->areas;
        p.polyFlags = pmesh->flags;
        p.polyCount = pmesh->npolys;
        p.nvp = pmesh->nvp;
        p.detailMeshes = dmesh->meshes;
        p.detailVerts = dmesh->verts;
        p.detailVertsCount = dmesh->nverts;
        p.detailTris = dmesh->tris;
        p.detailTriCount = dmesh->ntris;
        p.walkableHeight = s.agentHeight;
        p.walkableRadius = s.agentRadius;
        p.walkableClimb = s.agentClimb;
        rcVcopy(p.bmin, pmesh->bmin);
        rcVcopy(p.bmax, pmesh->bmax);
        p.cs = cfg.cs;
        p.ch = cfg.ch;
        p.buildBvTree = true;
        ok = dtCreateNavMeshData(&p, &data, &size);
    }
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
    if (ok) {
        dtNavMesh* nav = dtAllocNavMesh();
        ok = dtStatusSucceed(nav->init(data, size, DT_TILE_FREE_DATA));
        if (!ok) dtFree(data);
        dtFreeNavMesh(nav);
    }
    return ok;
}

void LevelLoad(benchmark::State& state, fs::path source, bool warm) {
    Log::SetEcho(false);
    const fs::path cache = Scratch() / ("cache-" + source.stem().string());
    std::error_code ec;
    fs::remove_all(cache, ec);
    World world;
    world.assets().AddGeneratedRoot(Scratch().string());
    // The first load reads the templates and, when warm, leaves the mesh in the cache.
    NavigationSystem::Of(world).SetCacheDir(warm ? cache.string() : "");
    std::string error;
    const std::string file = Compile(world, source, error), name = source.stem().string();
    if (file.empty() || !LoadLevel(world, file, name, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int cached = 0;
    for (auto _ : state) {
        bool hit = false;
        if (!LoadLevel(world, file, name, error, &hit)) {
            state.SkipWithError(error.c_str());
            break;
        }
        cached += hit;
    }
    state.counters["fromCache"] = benchmark::Counter(cached, benchmark::Counter::kAvgIterations);
}

void RecastRawBench(benchmark::State& state, fs::path source) {
    Log::SetEcho(false);
    NavSettings settings;
    const NavGeometry g = LevelGeometry(source, settings);
    if (g.empty()) {
        state.SkipWithError("the level does not load");
        return;
    }
    for (auto _ : state) {
        if (!RecastRaw(g, settings)) {
            state.SkipWithError("Recast failed");
            break;
        }
    }
    state.counters["triangles"] = static_cast<double>(g.triangleCount());
}

// One set per level found, so every mission added is measured.
const bool registered = [] {
    std::vector<fs::path> sources;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(AssetDatabase::DefaultRoot() + "/levels", ec))
        if (e.path().extension() == ".level") sources.push_back(e.path());
    std::sort(sources.begin(), sources.end());
    for (const fs::path& p : sources) {
        const std::string n = p.stem().string();
        benchmark::RegisterBenchmark(("BM_RecastRaw/" + n).c_str(), RecastRawBench, p)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_LevelLoad/" + n + "/bake").c_str(), LevelLoad, p, false)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_LevelLoad/" + n + "/cached").c_str(), LevelLoad, p, true)->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace rescate::bench
