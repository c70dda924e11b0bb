/*
 * Supplies shared, read-only meshes by name: built-in shapes generated in code, or glTF models
 * read from the asset folder. Mesh::Get looks in a cache first, then tries the shape generators,
 * then the glTF loader, and finishes each new mesh with a name, submeshes and bounds before
 * storing it. The round shapes also carry coarser versions of themselves, with the distance each
 * strays from the true curve. The glTF path checks each index and size it takes from the file
 * before using it, and reports failure through an error string and a null mesh.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "platform/core/AssetDatabase.h"

#ifdef RESCATE_HAVE_TINYGLTF
#include <tiny_gltf.h>
#endif

namespace rescate {

namespace {

using math::kPi;

// Adds a rectangle centred on c, with u and v as half edges. Its four vertices are its own, so
// neighbouring faces keep their hard edges and separate texture coordinates.
void AddQuad(Mesh& m, Vec3 c, Vec3 u, Vec3 v, Vec3 n) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({c - u - v, n, {0, 0}});
    m.vertices.push_back({c + u - v, n, {1, 0}});
    m.vertices.push_back({c + u + v, n, {1, 1}});
    m.vertices.push_back({c - u + v, n, {0, 1}});
    // Counter-clockwise seen from the normal's side. In our left-handed space that is the
    // order whose cross product (by the usual formula) points away from the viewer.
    Vec3 face = glm::cross(u, v);
    // The winding is derived from n, so callers may give u and v in either order. For the box, u =
    // (0, 0, 0.5) and v = (0, 0.5, 0) give a cross product of -0.25 in x: the +x face takes the
    // first order and the -x face the second.
    if (glm::dot(face, n) < 0)
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else
        m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

std::unique_ptr<Mesh> Box() {
    auto m = std::make_unique<Mesh>();
    const float h = 0.5f;
    AddQuad(*m, {h, 0, 0}, {0, 0, h}, {0, h, 0}, {1, 0, 0});
    AddQuad(*m, {-h, 0, 0}, {0, 0, h}, {0, h, 0}, {-1, 0, 0});
    AddQuad(*m, {0, h, 0}, {h, 0, 0}, {0, 0, h}, {0, 1, 0});
    AddQuad(*m, {0, -h, 0}, {h, 0, 0}, {0, 0, h}, {0, -1, 0});
    AddQuad(*m, {0, 0, h}, {h, 0, 0}, {0, h, 0}, {0, 0, 1});
    AddQuad(*m, {0, 0, -h}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});
    return m;
}

// A surface of revolution about y: profile points (radius, height, normal radial, normal y).
std::unique_ptr<Mesh> Lathe(const std::vector<Vec4>& profile, int segments) {
    auto m = std::make_unique<Mesh>();
    // Needs at least two profile points, since the texture coordinate divides by rings - 1, and at
    // least one segment.
    const int rings = static_cast<int>(profile.size());
    for (int r = 0; r < rings; ++r) {
        const Vec4& p = profile[static_cast<size_t>(r)];
        // Runs one past the last segment: the seam has two vertices at the same place, one with u
        // = 0 and one with u = 1, so the texture does not run backwards across the final strip.
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            float cx = std::sin(a), cz = std::cos(a);
            Vec3 n = math::Normalized(Vec3(cx * p.z, p.w, cz * p.z));
            m->vertices.push_back({{cx * p.x, p.y, cz * p.x}, n,
                                   {static_cast<float>(s) / static_cast<float>(segments),
                                    static_cast<float>(r) / static_cast<float>(rings - 1)}});
        }
    }
    const auto stride = static_cast<uint32_t>(segments + 1);
    // A ring of radius 0 (a pole, a tip) makes one triangle of each quad beside it a line,
    // which costs setup and never covers a pixel.
    auto point = [&](uint32_t r) { return std::fabs(profile[r].x) < 1e-6f; };
    for (uint32_t r = 0; r + 1 < static_cast<uint32_t>(rings); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // a and b lie on ring r, c and d straight above them on ring r + 1. At a bottom pole a
            // and b coincide and the first triangle is dropped; at a top pole c and d do, and the
            // second is.
            uint32_t a = r * stride + s, b = a + 1, c = a + stride, d = c + 1;
            // Rings go upward and segments turn clockwise seen from above: outward-facing
            // triangles are counter-clockwise in this order.
            if (!point(r)) m->indices.insert(m->indices.end(), {a, c, b});
            if (!point(r + 1)) m->indices.insert(m->indices.end(), {b, c, d});
        }
    return m;
}

// How far the chords of a circle of this radius, each spanning `angle` radians, stray inside it.
float Sagitta(float radius, float angle) { return radius * (1 - std::cos(angle * 0.5f)); }

// Walks from the bottom pole (t = -90 degrees) to the top one, moving the lower half down and the
// upper half up by half the cylinder height. Radius 0.5 with cylinder 1 spans y = -1 to 1.
std::unique_ptr<Mesh> Sphere(float radius, float cylinder, int sides, int half) {
    // Capsule when `cylinder` > 0: two hemispheres apart by that height; `half` rings from the
    // equator to a pole.
    std::vector<Vec4> prof;
    for (int i = 0; i <= half * 2; ++i) {
        float t = -kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(half * 2);
        float y = std::sin(t) * radius + (i < half ? -cylinder / 2 : (i > half ? cylinder / 2 : 0));
        prof.push_back({std::cos(t) * radius, y, std::cos(t), std::sin(t)});
        // A capsule needs the equator twice, once at each end of its straight part, both with a
        // level normal. Without the second ring the wall would slant into the upper hemisphere.
        if (i == half && cylinder > 0) {
            prof.back().y = -cylinder / 2;
            prof.push_back({radius, cylinder / 2, 1, 0});
        }
    }
    auto m = Lathe(prof, sides);
    // The worse of the two directions counts. With radius 0.5, 16 sides span 22.5 degrees each and
    // stray 0.0096, while 6 rings a half span 15 degrees and stray 0.0043, so the result is
    // 0.0096.
    m->roundingError = std::max(Sagitta(radius, 2 * kPi / static_cast<float>(sides)),
                                Sagitta(radius, kPi / 2 / static_cast<float>(half)));
    return m;
}

std::unique_ptr<Mesh> Sphere(float radius = 0.5f, float cylinder = 0.0f) {
    // Sixteen sides and six rings a half: round at any size a body part or prop takes on
    // screen, at half the triangles of finer ones (every character is built of these). Far
    // away or small, fewer do.
    auto m = Sphere(radius, cylinder, 16, 6);
    // Listed from finer to coarser. This calls the four-argument overload, which adds no coarser
    // meshes of its own, so the list is one level deep.
    for (auto [sides, half] : {std::pair{16, 4}, {12, 3}, {10, 3}})
        m->coarser.push_back(Sphere(radius, cylinder, sides, half));
    return m;
}

// Closes a lathe shape with a fan of triangles around a centre vertex. The rim gets vertices of
// its own, because the wall's normals point outwards and these point straight up or down.
void Cap(Mesh& m, float y, float radius, bool up, int segments) {
    auto center = static_cast<uint32_t>(m.vertices.size());
    Vec3 n(0, up ? 1.0f : -1.0f, 0);
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        m.vertices.push_back({{std::sin(a) * radius, y, std::cos(a) * radius}, n,
                              {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        // Rim vertices start right after the centre. There are segments + 1 of them, so b exists
        // for the last segment too.
        uint32_t a = center + 1 + s, b = a + 1;
        if (up)
            m.indices.insert(m.indices.end(), {center, b, a});
        else
            m.indices.insert(m.indices.end(), {center, a, b});
    }
}

std::unique_ptr<Mesh> Cylinder(int sides = 24) {
    // Unit diameter, two units tall, like the usual game-engine cylinder.
    auto m = Lathe({{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, sides);
    Cap(*m, 1, 0.5f, true, sides);
    Cap(*m, -1, 0.5f, false, sides);
    m->roundingError = Sagitta(0.5f, 2 * kPi / static_cast<float>(sides));
    // Only the full 24-sided version builds the coarser ones. This test also ends the recursion,
    // so 24 must not appear in the list below.
    if (sides == 24)
        for (int n : {16, 12, 10}) m->coarser.push_back(Cylinder(n));
    return m;
}

std::unique_ptr<Mesh> Cone(int sides = 24) {
    // Base radius 0.5 at y = 0, tip at y = 1.
    float ny = 0.5f;
    // The side runs 0.5 inwards for 1 upwards, so its normal is 1 outwards for 0.5 upwards; Lathe
    // normalises it. The tip is a whole ring of radius 0, which lets each segment keep its own
    // normal there.
    auto m = Lathe({{0.5f, 0, 1, ny}, {0.0f, 1, 1, ny}}, sides);
    Cap(*m, 0, 0.5f, false, sides);
    m->roundingError = Sagitta(0.5f, 2 * kPi / static_cast<float>(sides));
    if (sides == 24)
        for (int n : {16, 12, 10}) m->coarser.push_back(Cone(n));
    return m;
}

std::unique_ptr<Mesh> Plane() {
    // 10 x 10 on the ground, facing up.
    auto m = std::make_unique<Mesh>();
    AddQuad(*m, {0, 0, 0}, {5, 0, 0}, {0, 0, 5}, {0, 1, 0});
    return m;
}

std::unique_ptr<Mesh> Quad() {
    // 1 x 1 in the xy plane, facing -z (towards a camera looking along +z).
    auto m = std::make_unique<Mesh>();
    AddQuad(*m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
    return m;
}

// Null means the name is no built-in shape, and Get then treats it as a path. A shape added here
// must be added to IsPrimitive and to the message in Get as well.
std::unique_ptr<Mesh> MakePrimitive(const std::string& name) {
    if (name == "box" || name == "cube") return Box();
    if (name == "sphere") return Sphere();
    if (name == "capsule") return Sphere(0.5f, 1.0f);
    if (name == "cylinder") return Cylinder();
    if (name == "cone") return Cone();
    if (name == "plane") return Plane();
    if (name == "quad") return Quad();
    return nullptr;
}

#ifdef RESCATE_HAVE_TINYGLTF
template <class S, class T>
T LoadAs(const unsigned char* p) {
    // The file decides the byte offsets, so a value may sit at any address.
    S v;
    std::memcpy(&v, p, sizeof v);
    return static_cast<T>(v);
}

// Copies an accessor into a flat array of comps values per element, converting each to T. It
// returns false when the file's indices, type or sizes do not hold together; an accessor with no
// elements succeeds and leaves `out` as it was.
template <class T>
bool ReadAccessor(const tinygltf::Model& model, int index, int comps, std::vector<T>& out) {
    if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) return false;
    const auto& acc = model.accessors[static_cast<size_t>(index)];
    if (acc.bufferView < 0 || static_cast<size_t>(acc.bufferView) >= model.bufferViews.size()) return false;
    const auto& view = model.bufferViews[static_cast<size_t>(acc.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size()) return false;
    const auto& buf = model.buffers[static_cast<size_t>(view.buffer)];
    int ctype = acc.componentType;
    size_t csize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(ctype));
    int ncomp = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(acc.type));
    // Refuses a different number of components than the caller will index by, and components wider
    // than four bytes, which the switch below cannot read.
    if (ncomp != comps || csize == 0 || csize > 4) return false;
    const size_t elem = csize * static_cast<size_t>(comps);
    // A stride of 0 in the file means the elements are packed without gaps.
    const size_t stride = view.byteStride ? view.byteStride : elem;
    if (stride < elem) return false;
    if (acc.count == 0) return true;
    // Every element must lie inside the view and the view inside the buffer. Each step only
    // subtracts what is known to be smaller, so a huge count or offset cannot wrap around.
    const size_t size = buf.data.size();
    if (view.byteOffset > size || view.byteLength > size - view.byteOffset) return false;
    if (acc.byteOffset > view.byteLength || elem > view.byteLength - acc.byteOffset) return false;
    const size_t room = view.byteLength - acc.byteOffset - elem;
    // Room is what remains after the first element. Three packed float positions in a 36-byte view
    // leave 36 - 12 = 24 bytes, and 24 / 12 = 2 more elements fit, so a count of 3 passes and 4
    // fails. The count of 0 has already returned, so count - 1 cannot wrap.
    if (acc.count - 1 > room / stride) return false;
    const size_t start = view.byteOffset + acc.byteOffset;
    out.resize(acc.count * static_cast<size_t>(comps));
    for (size_t i = 0; i < acc.count; ++i)
        for (int c = 0; c < comps; ++c) {
            const unsigned char* p = buf.data.data() + start + i * stride + static_cast<size_t>(c) * csize;
            T v{};
            switch (ctype) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT: v = LoadAs<float, T>(p); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: v = LoadAs<uint32_t, T>(p); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: v = LoadAs<uint16_t, T>(p); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = static_cast<T>(*p); break;
                // Reached on the first element, when `out` has already been resized, so callers
                // must not use its contents after a false result.
                default: return false;
            }
            out[i * static_cast<size_t>(comps) + static_cast<size_t>(c)] = v;
        }
    return true;
}

// Limit for the whole model, 16,777,216 vertices, which keeps each vertex index well inside 32
// bits.
constexpr size_t kMaxGltfVertices = size_t{1} << 24;

Mat4 NodeMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        Mat4 m;
        // glTF stores the matrix column by column and GLM indexes the column first, so numbers 12
        // to 14, the translation, land in m[3].
        for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = static_cast<float>(n.matrix[static_cast<size_t>(i)]);
        return m;
    }
    Vec3 t(0), s(1);
    Quat r(1, 0, 0, 0);
    if (n.translation.size() == 3) t = {n.translation[0], n.translation[1], n.translation[2]};
    if (n.scale.size() == 3) s = {n.scale[0], n.scale[1], n.scale[2]};
    // glTF writes rotations as x, y, z, w, while this constructor takes w first.
    if (n.rotation.size() == 4)
        r = Quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                 static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]));
    return math::TRS(t, r, s);
}

// Appends the mesh's triangles to `out`, one submesh per primitive, with the node's transform
// applied to the vertices. The caller must have checked meshIndex. On failure `out` may hold part
// of the model, so callers discard it.
bool AddGltfMesh(const tinygltf::Model& model, int meshIndex, const Mat4& xf, Mesh& out, std::string& error) {
    // glTF is right-handed with +z towards the viewer; our space is left-handed: mirror z.
    const Mat4 flip = glm::scale(Mat4(1), Vec3(1, 1, -1));
    const Mat4 m = flip * xf;
    // Normals need the inverse transpose to stay perpendicular under uneven scaling: with a scale
    // of (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0) before it is normalised.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    for (const auto& prim : model.meshes[static_cast<size_t>(meshIndex)].primitives) {
        // A mode of -1 means the file gave none, and triangles are the glTF default. Other modes,
        // such as lines and strips, are passed over without an error.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
        auto pit = prim.attributes.find("POSITION");
        if (pit == prim.attributes.end()) continue;
        std::vector<float> pos, nrm, uv;
        if (!ReadAccessor(model, pit->second, 3, pos)) {
            error = "bad POSITION data";
            return false;
        }
        // The limit check below keeps out.vertices.size() at or under kMaxGltfVertices, which is
        // why its subtraction cannot wrap on the next primitive.
        size_t count = pos.size() / 3;
        // Shared meshes drawn by many nodes multiply; the index type bounds the total.
        if (count > kMaxGltfVertices - out.vertices.size()) {
            error = "expected at most " + std::to_string(kMaxGltfVertices) + " vertices in all";
            return false;
        }
        // Positions and indices must be right, but normals and texture coordinates are optional:
        // unreadable ones, or ones whose count differs from the positions, are dropped and
        // defaults are used.
        if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end())
            if (!ReadAccessor(model, it->second, 3, nrm) || nrm.size() != pos.size()) nrm.clear();
        if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end())
            if (!ReadAccessor(model, it->second, 2, uv) || uv.size() != count * 2) uv.clear();
        std::vector<uint32_t> idx;
        if (prim.indices >= 0) {
            if (!ReadAccessor(model, prim.indices, 1, idx)) {
                error = "bad index data";
                return false;
            }
            // Checked against this primitive's own count, before base is added; a larger index
            // could otherwise reach another primitive's vertices or run past the array.
            for (uint32_t i : idx)
                if (i >= count) {
                    error = "an index past the vertex count";
                    return false;
                }
        } else {
            for (uint32_t i = 0; i < count; ++i) idx.push_back(i);
        }
        // Indices in the file count from the primitive's first vertex, so they are shifted by what
        // `out` already holds.
        auto base = static_cast<uint32_t>(out.vertices.size());
        Mesh::SubMesh sub{static_cast<uint32_t>(out.indices.size()), 0};
        for (size_t i = 0; i < count; ++i) {
            MeshVertex v;
            v.position = Vec3(m * Vec4(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2], 1));
            v.normal = nrm.empty() ? Vec3(0, 1, 0) : math::Normalized(nm * Vec3(nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]));
            v.uv = uv.empty() ? Vec2(0) : Vec2(uv[i * 2], uv[i * 2 + 1]);
            out.vertices.push_back(v);
        }
        // Mirroring into a left-handed space keeps the file's counter-clockwise front faces.
        for (size_t i = 0; i + 2 < idx.size(); i += 3)
            out.indices.insert(out.indices.end(), {base + idx[i], base + idx[i + 1], base + idx[i + 2]});
        // Taken from what was written, not from idx.size(): with 7 indices the loop makes two
        // triangles and drops the last index, giving 6.
        sub.indexCount = static_cast<uint32_t>(out.indices.size()) - sub.firstIndex;
        out.subMeshes.push_back(sub);
    }
    return true;
}

// A node tree is walked once: a node named twice (as a child of two nodes, twice by one, or
// by itself) is refused rather than drawn again, and the whole walk has a size limit.
constexpr size_t kMaxGltfNodes = 4096;
// Roots have depth 0, so a node at depth 64 is still accepted.
constexpr int kMaxGltfDepth = 64;

// Walks the node tree with an explicit stack, so a deep file cannot exhaust the call stack. Each
// entry carries its parent's full transform, because the parent has left the stack by the time the
// child is taken.
bool AddGltfNodes(const tinygltf::Model& model, const std::vector<int>& roots, Mesh& out, std::string& error) {
    if (model.nodes.size() > kMaxGltfNodes) {
        error = "expected at most " + std::to_string(kMaxGltfNodes) + " nodes, got " + std::to_string(model.nodes.size());
        return false;
    }
    std::vector<bool> seen(model.nodes.size(), false);
    struct Item {
        int node;
        Mat4 parent;
        int depth;
    };
    std::vector<Item> todo;
    // Pushed in reverse so that they are popped in file order: roots 0 and 3 give node 0, then its
    // children, then node 3. Submeshes therefore come out in a stable order.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) todo.push_back({*it, Mat4(1), 0});
    while (!todo.empty()) {
        Item item = todo.back();
        todo.pop_back();
        if (item.node < 0 || static_cast<size_t>(item.node) >= model.nodes.size()) {
            error = "node " + std::to_string(item.node) + " does not exist";
            return false;
        }
        if (seen[static_cast<size_t>(item.node)]) {
            error = "node " + std::to_string(item.node) + " is reached twice in the node tree";
            return false;
        }
        if (item.depth > kMaxGltfDepth) {
            error = "nodes nested at most " + std::to_string(kMaxGltfDepth) + " deep";
            return false;
        }
        seen[static_cast<size_t>(item.node)] = true;
        const auto& n = model.nodes[static_cast<size_t>(item.node)];
        Mat4 xf = item.parent * NodeMatrix(n);
        if (n.mesh >= 0 && static_cast<size_t>(n.mesh) < model.meshes.size())
            if (!AddGltfMesh(model, n.mesh, xf, out, error)) return false;
        for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) todo.push_back({*c, xf, item.depth + 1});
    }
    return true;
}

// External files a model names (buffers, images) are read only from inside the asset folder.
struct ConfinedFs {
    // Must be canonical already, since Inside compares the paths as text.
    std::filesystem::path root;
    // The last path turned down, kept so that LoadGltf can name it in its error.
    std::string refused;

    // Resolves links and ".." first, then asks how the result lies relative to the root. With root
    // /game/assets, /game/assets/models/../a.bin becomes a.bin and is accepted, while
    // /game/other.bin becomes ../other.bin and is refused. An empty result means the two paths
    // cannot be related.
    std::optional<std::filesystem::path> Inside(const std::string& file) const {
        std::error_code ec;
        auto p = std::filesystem::weakly_canonical(file, ec);
        if (ec) return std::nullopt;
        auto rel = p.lexically_relative(root);
        if (rel.empty() || *rel.begin() == "..") return std::nullopt;
        return p;
    }
    static bool Exists(const std::string& file, void* self) {
        auto* fs = static_cast<ConfinedFs*>(self);
        auto p = fs->Inside(file);
        if (!p) {
            fs->refused = file;
            return false;
        }
        std::error_code ec;
        return std::filesystem::is_regular_file(*p, ec);
    }
    static std::string Expand(const std::string& file, void*) { return file; }
    // Checks the path again rather than relying on an earlier Exists call, and opens the resolved
    // path instead of the name as written.
    static bool Read(std::vector<unsigned char>* out, std::string* err, const std::string& file, void* self) {
        auto* fs = static_cast<ConfinedFs*>(self);
        auto p = fs->Inside(file);
        if (!p) {
            fs->refused = file;
            if (err) *err += "a file outside the asset folder: " + file + "\n";
            return false;
        }
        return tinygltf::ReadWholeFile(out, err, p->string(), nullptr);
    }
    static bool Write(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }
};

// The game draws no glTF images; they are not decoded at all.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    // Reports success, because a false result would make the loader reject the whole model over an
    // image.
    return true;
}

std::unique_ptr<Mesh> LoadGltf(const std::string& file, const std::string& assetRoot, std::string& error) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    ConfinedFs fs;
    std::error_code ec;
    fs.root = std::filesystem::weakly_canonical(assetRoot, ec);
    if (ec) {
        error = "cannot find the asset folder " + assetRoot;
        return nullptr;
    }
    // Must come before the load call, which reads the buffers through these callbacks. They
    // receive the address of fs, so it has to live until loading is done.
    loader.SetFsCallbacks({&ConfinedFs::Exists, &ConfinedFs::Expand, &ConfinedFs::Read, &ConfinedFs::Write, &fs});
    loader.SetImageLoader(&SkipImage, nullptr);
    bool binary = file.size() > 4 && file.compare(file.size() - 4, 4, ".glb") == 0;
    bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, file)
                     : loader.LoadASCIIFromFile(&model, &err, &warn, file);
    // Tested before `ok`, so a refused file fails the load whatever the loader made of it, and the
    // message names that file.
    if (!fs.refused.empty()) {
        error = "expected buffers inside the asset folder or embedded, got \"" + fs.refused + "\"";
        return nullptr;
    }
    if (!ok) {
        error = err.empty() ? "cannot read the model" : err;
        return nullptr;
    }
    auto mesh = std::make_unique<Mesh>();
    // A file without a default scene uses its first one. Without any scenes, each mesh is added
    // once, untransformed.
    int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (static_cast<size_t>(scene) < model.scenes.size()) {
        if (!AddGltfNodes(model, model.scenes[static_cast<size_t>(scene)].nodes, *mesh, error)) return nullptr;
    } else {
        for (size_t i = 0; i < model.meshes.size(); ++i)
            if (!AddGltfMesh(model, static_cast<int>(i), Mat4(1), *mesh, error)) return nullptr;
    }
    // Catches models that held only skipped primitives, such as lines, or none at all.
    if (mesh->indices.empty()) {
        error = "the model has no triangles";
        return nullptr;
    }
    return mesh;
}
#endif

}  // namespace

// Starts from the first vertex rather than from zero, so a mesh lying away from the origin does
// not get bounds that reach back to it. Without vertices the bounds stay as they were.
void Mesh::ComputeBounds() {
    if (vertices.empty()) return;
    boundsMin = boundsMax = vertices[0].position;
    for (auto& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

bool Mesh::IsPrimitive(const std::string& name) {
    static const char* const names[] = {"box", "cube", "sphere", "capsule", "cylinder", "cone", "plane", "quad"};
    for (auto* n : names)
        if (name == n) return true;
    return false;
}

// The cache lasts as long as the program and nothing is removed from it, so the returned pointers
// stay valid. Failures are not stored: a later call with the same name tries again. The key is the
// name as given, so "box" and "cube" become two equal meshes.
const Mesh* Mesh::Get(const std::string& nameOrPath, const AssetDatabase* assets, std::string& error) {
    static std::map<std::string, std::unique_ptr<Mesh>> cache;
    auto it = cache.find(nameOrPath);
    if (it != cache.end()) return it->second.get();
    std::unique_ptr<Mesh> mesh = MakePrimitive(nameOrPath);
    // Runs once the geometry is complete, since it counts the indices and measures the vertices.
    // Built-in shapes define no submeshes and get one covering everything; glTF models bring their
    // own.
    auto finish = [&](Mesh& m) {
        if (m.subMeshes.empty()) m.subMeshes.push_back({0, static_cast<uint32_t>(m.indices.size())});
        m.name = nameOrPath;
        m.ComputeBounds();
    };
    // The generators put v = 0 at the bottom, so a quad's lower left corner goes from (0, 0) to
    // (0, 1) here. glTF models already use this convention and are not flipped.
    if (mesh) {
        // Texture coordinates start at the image's top-left, as in glTF and image files.
        for (auto& v : mesh->vertices) v.uv.y = 1.0f - v.uv.y;
        for (auto& c : mesh->coarser) {
            for (auto& v : c->vertices) v.uv.y = 1.0f - v.uv.y;
            finish(*c);
        }
    } else {
        bool gltf = nameOrPath.ends_with(".gltf") || nameOrPath.ends_with(".glb");
        if (!gltf) {
            error = "a mesh name (box, sphere, capsule, cylinder, cone, plane, quad) or a .gltf/.glb path, got \"" +
                    nameOrPath + "\"";
            return nullptr;
        }
#ifdef RESCATE_HAVE_TINYGLTF
        // Without an asset database the path stays empty and the call fails just below, so
        // `assets` is not null where its root is read.
        std::string file = assets ? assets->Resolve(nameOrPath) : std::string();
        if (file.empty()) {
            error = "the model path \"" + nameOrPath + "\" is not inside the asset folder";
            return nullptr;
        }
        std::string why;
        mesh = LoadGltf(file, assets->root(), why);
        if (!mesh) {
            error = nameOrPath + ": " + why;
            return nullptr;
        }
#else
        error = "models need tinygltf, which this build lacks";
        return nullptr;
#endif
    }
    finish(*mesh);
    // Taken before the move, which leaves `mesh` empty.
    const Mesh* raw = mesh.get();
    cache.emplace(nameOrPath, std::move(mesh));
    return raw;
}

}  // namespace rescate
