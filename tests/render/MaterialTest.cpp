// Materials from data, their properties per shader, and copies per renderer.
#include <gtest/gtest.h>

#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectLoader.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "support/TempAssets.h"

namespace rescate::test {
namespace {

// Covers what a Material holds and how a renderer comes to own one. The first two tests build
// materials in code and look at properties, shader changes and slot access. The others write JSON
// files through the MaterialData fixture, open a World on that folder and load templates from it,
// so the data passes through the asset database and the object loader before Instantiate gives
// objects their own copies. Failures are read from the LoadError text or from the captured log.
TEST(Material, ShadersOfferTheGamesProperties) {
    struct Case {
        ShaderKind shader;
        const char* property;
        bool has;
    } cases[] = {
        {ShaderKind::Standard, "_DamageFX", true},      {ShaderKind::Standard, "_FrozenMix", true},
        {ShaderKind::Standard, "_BurningMix", true},    {ShaderKind::Standard, "_MaskedColorA", true},
        {ShaderKind::Standard, "_EmissionColor", true}, {ShaderKind::Standard, "_EmissionFactor", true},
        {ShaderKind::Standard, "_Tile", false},         {ShaderKind::Beam, "_Tile", true},
        {ShaderKind::Beam, "_DamageFX", false},         {ShaderKind::Area, "_Angle", true},
        {ShaderKind::Area, "_BaseColor", true},         {ShaderKind::Area, "_FrozenMix", false},
        {ShaderKind::Particle, "_TintColor", true},     {ShaderKind::Unlit, "_BurningMix", false},
    };
    for (auto& c : cases)
        EXPECT_EQ(Material(c.shader).HasProperty(c.property), c.has) << Material::ShaderName(c.shader) << " " << c.property;
    Material m(ShaderKind::Standard);
    // A new material answers with its shader's defaults before anything is written.
    EXPECT_FLOAT_EQ(m.GetFloat("_EmissionFactor"), 1);
    EXPECT_EQ(m.GetColor("_Color"), Color::White());
    // Writing a property the shader lacks keeps it, so a later read sees the write.
    m.SetFloat("_Custom", 2);
    // HasProperty therefore also answers true for names that were written, not just for the
    // shader's own. The table above asks untouched materials, so there it sees the shader's list
    // alone.
    EXPECT_TRUE(m.HasProperty("_Custom"));
    EXPECT_FLOAT_EQ(m.GetFloat("_Custom"), 2);
    // Changing shader keeps values of the names both share.
    m.SetColor({0.5f, 0.25f, 0, 1});
    // The unnamed SetColor and color() have to meet in the same property before and after the
    // switch, and the new shader's own names, such as _Tile, must become available.
    m.SetShader(ShaderKind::Beam);
    EXPECT_EQ(m.color(), Color(0.5f, 0.25f, 0, 1));
    EXPECT_TRUE(m.HasProperty("_Tile"));
}

TEST(Material, SlotsReadSafelyAndDefaultsSuitTheRenderer) {
    World world;
    auto* mesh = world.CreateObject("Door")->AddComponent<MeshRenderer>();
    auto* line = world.CreateObject("Beam")->AddComponent<LineRenderer>();
    EXPECT_EQ(mesh->materialAt(0), nullptr);
    // Unlike materialAt, which answers null for an empty slot, material() puts a default in slot 0
    // when the list is empty. That is why the null check comes first, and why the Unlit material
    // appended below lands in slot 1.
    EXPECT_EQ(mesh->material().shader(), ShaderKind::Standard);
    EXPECT_EQ(line->material().shader(), ShaderKind::Particle);
    mesh->materials.emplace_back(ShaderKind::Unlit);
    EXPECT_EQ(mesh->materialAt(1), &mesh->materials[1]);
    EXPECT_EQ(mesh->materialAt(2), nullptr);  // a panel's materialSlot past its materials
    // material() returns a reference and so has no null to give: an index past the end falls back
    // to the last slot, here 1 for a request of 5.
    EXPECT_EQ(&mesh->material(5), &mesh->materials[1]);
}

// GoogleTest constructs the fixture anew for each test, so these files are written again before
// each one. The Guard template mixes both ways of naming a material, a path to an asset and an
// inline object.
struct MaterialData : ::testing::Test {
    MaterialData() {
        dir.Write("build.json", R"({"scenes": []})");
        dir.Write("materials/team.json",
                  R"({"type": "MaterialAsset", "material": {"shader": "Standard", "_Color": "#ff0000", "_DamageFX": 0.25}})");
        dir.Write("templates/Guard.json", R"({"name": "Guard", "behaviours": [
            {"type": "MeshRenderer", "mesh": "capsule", "materials": ["materials/team.json", {"shader": "Unlit", "_Color": [0, 0, 1]}]}]})");
    }
    TempAssets dir;
};

TEST_F(MaterialData, AssetsAndInlineMaterialsLoadAndEachInstanceOwnsItsCopy) {
    World world({dir.root(), 1});
    GameObject* tpl = world.assets().Template("templates/Guard.json");
    ASSERT_NE(tpl, nullptr);
    GameObject* a = world.Instantiate(*tpl);
    GameObject* b = world.Instantiate(*tpl);
    auto* ra = a->GetComponent<MeshRenderer>();
    auto* rb = b->GetComponent<MeshRenderer>();
    ASSERT_EQ(ra->materialCount(), 2u);
    EXPECT_EQ(ra->materials[0].color(), Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(ra->materials[0].GetFloat("_DamageFX"), 0.25f);
    EXPECT_EQ(ra->materials[1].shader(), ShaderKind::Unlit);
    EXPECT_EQ(ra->materials[1].color(), Color(0, 0, 1, 1));
    // The write goes to the first guard's copy. The second guard and the asset both came from the
    // same data, and both must still show the default, white with alpha 0.
    ra->material(0).SetColor("_MaskedColorA", {0, 1, 0, 1});
    EXPECT_EQ(rb->material(0).GetColor("_MaskedColorA"), Color(1, 1, 1, 0)) << "one guard's team colour tinted another";
    auto* shared = world.assets().Get<MaterialAsset>("materials/team.json");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->material.GetColor("_MaskedColorA"), Color(1, 1, 1, 0));
    // The template's mesh name, capsule, resolves to a built-in mesh, so no model file is needed.
    EXPECT_NE(ra->sharedMesh(), nullptr);
}

TEST_F(MaterialData, BadMaterialDataNamesFileFieldAndWhatWasExpected) {
    struct Case {
        const char* materials;
        const char* expected;
    } cases[] = {
        {R"([{"shader": "Glossy"}])", "a shader name"},
        {R"([{"_Color": [1, "x", 0]}])", "a number"},
        {R"(["materials/missing.json"])", "missing.json"},
        {R"([42])", "a material"},
    };
    for (auto& c : cases) {
        // The same file is overwritten for each row, and a new World is opened on it so that
        // nothing loaded for an earlier row can answer for this one.
        dir.Write("templates/Bad.json", std::string(R"({"name": "Bad", "behaviours": [{"type": "MeshRenderer", "materials": )") +
                                            c.materials + "}]}");
        World world({dir.root(), 1});
        try {
            // The throwing variant is used because the test needs the message. Reaching the next
            // line means that the bad data was accepted, which counts as a failure.
            world.assets().TemplateOrThrow("templates/Bad.json");
            ADD_FAILURE() << c.materials << " loaded";
        } catch (const LoadError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
            // Bad values name the file they are in; a missing asset names the missing file.
            EXPECT_NE(msg.find(".json"), std::string::npos) << msg;
        }
    }
}

TEST_F(MaterialData, UnknownMeshLogsOnceAndDrawsNothing) {
    dir.Write("templates/Odd.json", R"({"name": "Odd", "behaviours": [{"type": "MeshRenderer", "mesh": "teapot"}]})");
    dir.Write("templates/Out.json", R"({"name": "Out", "behaviours": [{"type": "MeshRenderer", "mesh": "../../etc/x.glb"}]})");
    World world({dir.root(), 1});
    // Drops lines captured earlier, since the counts below go over the whole log.
    Log::ClearCapture();
    for (const char* t : {"templates/Odd.json", "templates/Out.json"}) {
        // A mesh name that cannot be resolved does not stop the template from loading: the object
        // and its renderer exist, and sharedMesh() answers null.
        GameObject* go = world.Instantiate(*world.assets().Template(t));
        auto* r = go->GetComponent<MeshRenderer>();
        EXPECT_EQ(r->sharedMesh(), nullptr);
        // Asked a second time on purpose: the failure has to be remembered, or each call would log
        // again and the counts below would double.
        EXPECT_EQ(r->sharedMesh(), nullptr);
    }
    auto count = [](const char* part) {
        size_t n = 0;
        // Counts lines that contain the text, not how often it occurs within a line.
        for (auto& l : Log::Lines()) n += l.text.find(part) != std::string::npos ? 1 : 0;
        return n;
    };
    // One line for each of the two renderers: the first quotes the unknown name, the second
    // refuses the path that climbs out of the asset folder.
    EXPECT_EQ(count("MeshRenderer"), 2u);
    EXPECT_EQ(count("\"teapot\""), 1u);
    EXPECT_EQ(count("not inside the asset folder"), 1u);
}

}  // namespace
}  // namespace rescate::test
