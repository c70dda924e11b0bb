// Built-in primitives and glTF models; a broken model file is refused, never read past.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/core/World.h"
#include "platform/core/AssetDatabase.h"
#include "platform/render/Mesh.h"
#include "support/TempAssets.h"

namespace rescate::test {
namespace {

// Exercises both sources behind Mesh::Get: built-in primitives asked for by name, and glTF files
// found through the asset database. For the primitives the tests walk the index and vertex lists
// directly. For models, Triangle and Gltf compose a one-triangle document as text, with its binary
// buffer embedded through Base64, and TempAssets stores it where the World can find it. Mesh::Get
// then returns either a mesh, whose address stays the same on later requests, or null with an
// error text that names the file.
std::string Base64(const std::vector<uint8_t>& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Packs three bytes into 24 bits, the first one highest, and cuts them into four groups of
    // six. Missing bytes at the end count as zero and their places become '='. A single leftover
    // byte 77, for instance, gives the groups 19 and 16 and so "TQ==".
    for (size_t i = 0; i < in.size(); i += 3) {
        uint32_t v = static_cast<uint32_t>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<uint32_t>(in[i + 1]) << 8;
        if (i + 2 < in.size()) v |= in[i + 2];
        out += t[(v >> 18) & 63];
        out += t[(v >> 12) & 63];
        out += i + 1 < in.size() ? t[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? t[v & 63] : '=';
    }
    return out;
}

// One triangle; `index2` is the third index, `indexCount` the indices the accessor claims.
std::string Triangle(uint16_t index2, int indexCount) {
    const float pos[9] = {0, 0, 1, 1, 0, 1, 0, 1, 1};
    const uint16_t idx[4] = {0, 1, index2, 0};
    // Nine floats take 36 bytes and four 16-bit indices take 8, which makes 44. The fourth index
    // only fills the view up; an accessor that claims three does not reach it.
    std::vector<uint8_t> buf(44);
    std::memcpy(buf.data(), pos, 36);
    std::memcpy(buf.data() + 36, idx, 8);
    // The sizes written here have to match the buffer above. Component type 5126 is a 32-bit float
    // and 5123 an unsigned 16-bit integer, as glTF defines them.
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"mesh": 0, "translation": [0, 0, 2]}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
      "buffers": [{"byteLength": 44, "uri": "data:application/octet-stream;base64,)" +
           Base64(buf) + R"("}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 8}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 1], "max": [1, 1, 1]},
                    {"bufferView": 1, "componentType": 5123, "count": )" +
           std::to_string(indexCount) + R"(, "type": "SCALAR"}]})";
}

TEST(Mesh, PrimitivesHaveTheUsualSizes) {
    struct Case {
        const char* name;
        Vec3 min, max;
    } cases[] = {
        {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},  {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},     {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"plane", {-5, 0, -5}, {5, 0, 5}},                    {"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
    };
    for (auto& c : cases) {
        std::string error;
        // Built-in names need no asset database, so null is passed for it.
        const Mesh* m = Mesh::Get(c.name, nullptr, error);
        ASSERT_NE(m, nullptr) << c.name << ": " << error;
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(m->boundsMin[a], c.min[a], 1e-3f) << c.name;
            EXPECT_NEAR(m->boundsMax[a], c.max[a], 1e-3f) << c.name;
        }
        EXPECT_EQ(m->indices.size() % 3, 0u);
        // An index equal to the vertex count is already past the end, hence strictly less.
        for (uint32_t i : m->indices) ASSERT_LT(i, m->vertices.size());
        EXPECT_EQ(Mesh::Get(c.name, nullptr, error), m) << "built twice";
    }
}

// Every version of a round primitive keeps its size and faces outward, the coarser ones have
// fewer triangles and stray further from the shape, and none has a triangle of no area.
TEST(Mesh, RoundPrimitivesHaveCoarserVersionsOfTheSameShape) {
    for (const char* name : {"sphere", "capsule", "cylinder", "cone"}) {
        std::string error;
        const Mesh* finest = Mesh::Get(name, nullptr, error);
        ASSERT_NE(finest, nullptr) << name << ": " << error;
        ASSERT_FALSE(finest->coarser.empty()) << name;
        // The centre of the bounds lies inside these convex shapes, so the way from it to a
        // triangle's centre points outward and can be used to judge which way the triangle faces.
        const Vec3 middle = (finest->boundsMin + finest->boundsMax) * 0.5f;
        const Mesh* previous = finest;
        // Visits the finest mesh and then the entries of its coarser list in order. The step to
        // the next one is at the end of the body.
        for (const Mesh* m = finest; m;) {
            // Sides that miss the widest points make a coarse one a little narrower, never more.
            for (int a = 0; a < 3; ++a) {
                EXPECT_NEAR(m->boundsMin[a], finest->boundsMin[a], m->roundingError + 1e-4f) << name;
                EXPECT_NEAR(m->boundsMax[a], finest->boundsMax[a], m->roundingError + 1e-4f) << name;
            }
            // A single submesh must cover the whole index list, so a coarser version can be drawn
            // in the same way as the finest.
            ASSERT_EQ(m->subMeshes.size(), 1u);
            EXPECT_EQ(m->subMeshes[0].indexCount, m->indices.size());
            for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
                const Vec3 p0 = m->vertices[m->indices[i]].position, p1 = m->vertices[m->indices[i + 1]].position,
                           p2 = m->vertices[m->indices[i + 2]].position;
                // The length of the cross product is twice the triangle's area, so the limit of
                // 1e-6 refuses areas up to 5e-7.
                const Vec3 n = glm::cross(p1 - p0, p2 - p0);
                ASSERT_GT(glm::length(n), 1e-6f) << name << " triangle " << i / 3 << " has no area";
                // Counter-clockwise seen from outside, which in our space is a cross product pointing in.
                EXPECT_LT(glm::dot(n, (p0 + p1 + p2) / 3.0f - middle), 0) << name << " triangle " << i / 3;
            }
            // The finest has nothing before it to compare with. After it the index count must fall
            // strictly, while the rounding error may stay equal but not shrink.
            if (m != finest) {
                EXPECT_LT(m->indices.size(), previous->indices.size()) << name;
                EXPECT_GE(m->roundingError, previous->roundingError) << name;
            }
            previous = m;
            const auto& list = finest->coarser;
            auto at = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == m; });
            // The finest mesh is not in its own list, so the search ends at end() for it and at +
            // 1 must not be formed; that is why this case is tested first. After the last entry m
            // becomes null and the loop stops.
            m = m == finest ? list.front().get() : (at + 1 == list.end() ? nullptr : (at + 1)->get());
        }
        // ForError picks a version by the error the caller can accept. With 0 it stays with the
        // finest, an error exactly equal to a version's own is enough to get that version, and a
        // huge one gives the last in the list.
        EXPECT_EQ(&finest->ForError(0), finest);
        EXPECT_EQ(&finest->ForError(finest->coarser[0]->roundingError), finest->coarser[0].get());
        EXPECT_EQ(&finest->ForError(1e9f), finest->coarser.back().get());
    }
}

TEST(Mesh, GltfModelsLoadOnceInOurSpaceAndBrokenOnesAreRefused) {
    TempAssets dir;
    dir.Write("models/tri.gltf", Triangle(2, 3));
    // Index 7 points past the three vertices. In the next file the accessor claims 40 indices, or
    // 80 bytes, from a view of 8.
    dir.Write("models/badindex.gltf", Triangle(7, 3));
    dir.Write("models/overrun.gltf", Triangle(2, 40));
    dir.Write("models/notjson.gltf", "{ nope");
    World world({dir.root(), 1});
    std::string error;
    const Mesh* tri = Mesh::Get("models/tri.gltf", &world.assets(), error);
    ASSERT_NE(tri, nullptr) << error;
    ASSERT_EQ(tri->vertices.size(), 3u);
    // The node's translation applies, and the file's +z (towards its viewer) becomes our -z.
    EXPECT_NEAR(tri->vertices[0].position.z, -3, 1e-5f);
    // x keeps its sign. Only z is mirrored: 1 in the buffer plus the node's 2 makes 3, which
    // becomes -3.
    EXPECT_NEAR(tri->vertices[1].position.x, 1, 1e-5f);
    EXPECT_EQ(Mesh::Get("models/tri.gltf", &world.assets(), error), tri);
    // The last path was never written, so a missing file is held to the same rule as a damaged
    // one.
    for (const char* bad : {"models/badindex.gltf", "models/overrun.gltf", "models/notjson.gltf", "models/none.glb"}) {
        // Cleared so that a message left by the previous file cannot satisfy the check for this
        // one.
        error.clear();
        EXPECT_EQ(Mesh::Get(bad, &world.assets(), error), nullptr) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

// One triangle with its parts open to damage: the buffer's uri, the index accessor's count and
// byte offset (the indices start one byte after an odd gap), and the node list.
struct Model {
    std::string uri = "";  // empty: embedded
    // Kept as text because Gltf pastes it straight into the JSON, which allows counts that no int
    // could hold.
    std::string indexCount = "3";
    std::string nodes = R"([{"mesh": 0}])";
    std::string sceneNodes = "[0]";
};

std::vector<uint8_t> TriangleBytes() {
    const float pos[9] = {0, 0, 1, 1, 0, 1, 0, 1, 1};
    const uint16_t idx[3] = {0, 1, 2};
    // 36 bytes of positions and 12 for the index view. The indices start at byte 37, so the 16-bit
    // values lie at odd offsets and cannot be assumed to be aligned; byte 36 and bytes 43 to 47
    // stay zero.
    std::vector<uint8_t> buf(48, 0);
    std::memcpy(buf.data(), pos, 36);
    std::memcpy(buf.data() + 37, idx, 6);
    return buf;
}

std::string Gltf(const Model& m) {
    // A uri that is given goes into the document unchanged. Without one the triangle's bytes are
    // embedded. Either way the index accessor's offset of 1 within the view at 36 leads to byte
    // 37, where TriangleBytes puts the indices.
    std::string uri = m.uri.empty() ? "data:application/octet-stream;base64," + Base64(TriangleBytes()) : m.uri;
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": )" + m.sceneNodes + R"(}],
      "nodes": )" + m.nodes + R"(,
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
      "buffers": [{"byteLength": 48, "uri": ")" + uri + R"("}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 12}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 1], "max": [1, 1, 1]},
                    {"bufferView": 1, "byteOffset": 1, "componentType": 5123, "count": )" + m.indexCount + R"(, "type": "SCALAR"}]})";
}

// Models that once overran the heap, aborted, walked a node tree for ever or read a file
// beside the game's folder: each is refused with its path and the reason.
TEST(Mesh, DamagedModelsAreRefusedWithoutReadingPastTheirData) {
    TempAssets dir;
    const std::vector<uint8_t> bytes = TriangleBytes();
    dir.Write("assets/models/tri.bin", std::string(bytes.begin(), bytes.end()));
    // The same valid bytes as tri.bin, but beside the asset folder. A model that refers to them
    // can be refused only for where they are, not for what they contain.
    dir.Write("secret.bin", std::string(bytes.begin(), bytes.end()));
    // The count 4611686018427387904 is 2^62: at 4 bytes an index the size would be 2^64, which
    // wraps to 0 in 64 bits and would slip past a plain size check. The node rows share one rule,
    // that a node may be reached once, which covers a child listed twice, a node that is its own
    // child and a root named twice.
    struct Case {
        const char* file;
        Model model;
        const char* reason;  // null: the model loads
    } cases[] = {
        {"models/odd.gltf", {}, nullptr},
        {"models/beside.gltf", {.uri = "tri.bin"}, nullptr},
        {"models/count62.gltf", {.indexCount = "4611686018427387904"}, "bad index data"},
        {"models/count64.gltf", {.indexCount = "18446744073709551615"}, ""},
        {"models/twice.gltf", {.nodes = R"([{"mesh": 0, "children": [1, 1]}, {"mesh": 0}])"}, "node 1 is reached twice"},
        {"models/self.gltf", {.nodes = R"([{"mesh": 0, "children": [0]}])"}, "node 0 is reached twice"},
        {"models/rootTwice.gltf", {.sceneNodes = "[0, 0]"}, "node 0 is reached twice"},
        {"models/outside.gltf", {.uri = "../../secret.bin"}, "expected buffers inside the asset folder or embedded"},
        {"models/far.gltf", {.uri = "../../../../../../../../etc/hostname"}, "expected buffers inside the asset folder"},
        {"models/absolute.gltf", {.uri = dir.Path("secret.bin")}, "expected buffers inside the asset folder"},
    };
    // The World is rooted one level below the temporary folder, so that there is a place outside
    // it to point at.
    World world({dir.Path("assets"), 1});
    for (const auto& c : cases) {
        dir.Write(std::string("assets/") + c.file, Gltf(c.model));
        std::string error;
        const Mesh* m = Mesh::Get(c.file, &world.assets(), error);
        if (!c.reason) {
            ASSERT_NE(m, nullptr) << c.file << ": " << error;
            // The index order is kept although z is mirrored, which matches the winding the round
            // primitives are tested for.
            EXPECT_EQ(m->indices, (std::vector<uint32_t>{0, 1, 2})) << c.file;
            continue;
        }
        EXPECT_EQ(m, nullptr) << c.file;
        // rfind with position 0 can match only at the very start, so this asks whether the message
        // begins with the path.
        EXPECT_EQ(error.rfind(c.file, 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace rescate::test
