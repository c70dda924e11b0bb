// Inspector edits go through each field's JSON reader: what a scene file accepts, the
// inspector accepts; anything else leaves the field as it was.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/World.h"
#include "platform/render/Inspector.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"

namespace rescate::test {
namespace {

// Edits components through Inspector::ApplyFieldText and compares the field's saved JSON before
// and after. Field looks up a FieldInfo by name in a ClassInfo, and the tests use that FieldInfo
// both to apply the text and to save the result. The first test runs a table of good and bad texts
// against one Light and one MeshRenderer, whose state carries over from row to row. The second
// gives a point list one bad entry and expects the old list back.
const FieldInfo& Field(const Object& o, const ClassInfo& cls, const char* name) {
    const FieldInfo* f = cls.FindFieldNamed(name);
    EXPECT_NE(f, nullptr) << name;
    return *f;
}

TEST(InspectorEdit, TextRoundTripsThroughEachFieldsReader) {
    World world;
    auto* light = world.CreateObject("Lamp")->AddComponent<Light>();
    auto* box = world.CreateObject("Box")->AddComponent<MeshRenderer>();
    const ClassInfo& lc = Light::StaticClass();
    const ClassInfo& mc = MeshRenderer::StaticClass();
    struct Case {
        Object* target;
        const ClassInfo* cls;
        const char* field;
        const char* text;
        bool ok;
    } cases[] = {
        {light, &lc, "intensity", "2.5", true},
        {light, &lc, "color", "[1, 0.5, 0]", true},
        {light, &lc, "color", "\"#00ff00\"", true},
        {light, &lc, "type", "Directional", true},  // a bare word reads as text
        {light, &lc, "type", "Sideways", false},
        {light, &lc, "range", "[1,", false},
        {light, &lc, "range", "\"far\"", false},
        {box, &mc, "mesh", "sphere", true},
        {box, &mc, "materials", R"([{"shader": "Unlit", "_Color": [0, 1, 0]}])", true},
        {box, &mc, "materials", R"([{"shader": "Shiny"}])", false},
    };
    for (auto& c : cases) {
        const FieldInfo& f = Field(*c.target, *c.cls, c.field);
        // Taken afresh for each row, because accepted rows change the shared components. A refused
        // edit is thus compared with the state just before it, not with the defaults.
        Json before = f.save(c.target);
        std::string error;
        bool ok = Inspector::ApplyFieldText(world, *c.target, f, c.text, error);
        EXPECT_EQ(ok, c.ok) << c.field << " = " << c.text << ": " << error;
        if (ok) {
            // What was written reads back and applies again unchanged.
            Json after = f.save(c.target);
            std::string again;
            // dump() writes strict JSON, where strings carry quotes. A value first typed as the
            // bare word sphere therefore comes back quoted, and both spellings have to be
            // accepted.
            EXPECT_TRUE(Inspector::ApplyFieldText(world, *c.target, f, after.dump(), again)) << again;
            EXPECT_EQ(f.save(c.target), after);
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(f.save(c.target), before) << c.field << " changed by a failed edit";
        }
    }
    // These are the last accepted values: color took [1, 0.5, 0] and then #00ff00, which leaves
    // green with alpha 1.
    EXPECT_FLOAT_EQ(light->intensity, 2.5f);
    EXPECT_EQ(light->color, Color(0, 1, 0, 1));
    EXPECT_EQ(light->type, LightType::Directional);
    EXPECT_EQ(box->mesh, "sphere");
    EXPECT_EQ(box->material().shader(), ShaderKind::Unlit);
}

TEST(InspectorEdit, PointListsKeepTheOldValueWhenAnEntryIsBad) {
    World world;
    auto* line = world.CreateObject("Beam")->AddComponent<LineRenderer>();
    line->positions = {{0, 0, 0}, {0, 0, 7}};
    const FieldInfo& f = Field(*line, LineRenderer::StaticClass(), "positions");
    std::string error;
    EXPECT_FALSE(Inspector::ApplyFieldText(world, *line, f, "[[1, 2, 3], [4, \"x\", 6]]", error));
    // Entries are counted from zero, so the bad [4, "x", 6] is positions[1]. The good first entry
    // must not be written either.
    EXPECT_NE(error.find("positions[1]"), std::string::npos) << error;
    ASSERT_EQ(line->positions.size(), 2u);
    EXPECT_EQ(line->positions[1], Vec3(0, 0, 7));
}

}  // namespace
}  // namespace rescate::test
