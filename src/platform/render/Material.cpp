/*
 * Keeps a material as a shader kind plus a flat list of named values, and converts it to and from
 * JSON. A new material is filled with its shader's defaults; setters then overwrite or append by
 * name, and getters search the list and fall back to a fixed value when the name is missing or
 * holds another kind. Loading builds a fresh material first and assigns it at the end, so data
 * that fails half way leaves the target untouched.
 */
#include "platform/render/Material.h"

#include <nlohmann/json.hpp>

#include <array>

namespace rescate {

RESCATE_REFLECT(MaterialAsset) { r.field("material", &MaterialAsset::material); }

namespace {

struct ShaderDef {
    ShaderKind kind;
    const char* name;
};
// The one table of shader names: parsing, saving and the list in the load error all read it. Each
// lookup searches it, so the order of rows has no effect on the result.
constexpr std::array<ShaderDef, 8> kShaders{{{ShaderKind::Standard, "Standard"},
                                             {ShaderKind::Transparent, "Transparent"},
                                             {ShaderKind::Unlit, "Unlit"},
                                             {ShaderKind::Additive, "Additive"},
                                             {ShaderKind::Particle, "Particle"},
                                             {ShaderKind::Beam, "Beam"},
                                             {ShaderKind::Area, "Area"},
                                             {ShaderKind::Shadow, "Shadow"}}};

// Appends the starting properties of a shader, each name once. "_Grid" is not among them, so a
// material has it only after it has been set or loaded.
void Defaults(ShaderKind k, std::vector<Material::Property>& out) {
    const auto& n = Material::Names();
    using K = Material::Kind;
    auto col = [&](Name name, Vec4 v) { out.push_back({name, K::Color, v, {}}); };
    auto flt = [&](Name name, float v) { out.push_back({name, K::Float, Vec4(v, 0, 0, 0), {}}); };
    auto tex = [&](Name name) { out.push_back({name, K::Texture, Vec4(0), {}}); };
    col(n.color, Vec4(1));
    tex(n.mainTex);
    col(n.tintColor, Vec4(1));
    switch (k) {
        case ShaderKind::Standard:
        case ShaderKind::Transparent:
            tex(n.maskTex);
            col(n.baseColor, Vec4(1));
            col(n.maskedColorA, Vec4(1, 1, 1, 0));
            flt(n.damageFX, 0);
            flt(n.frozenMix, 0);
            flt(n.burningMix, 0);
            col(n.emissionColor, Vec4(0, 0, 0, 1));
            flt(n.emissionFactor, 1);
            break;
        case ShaderKind::Unlit:
            col(n.baseColor, Vec4(1));
            flt(n.damageFX, 0);
            col(n.emissionColor, Vec4(0, 0, 0, 1));
            flt(n.emissionFactor, 1);
            break;
        case ShaderKind::Additive:
        case ShaderKind::Particle:
            flt(n.emissionFactor, 1);
            break;
        case ShaderKind::Beam:
            flt(n.tile, 1);
            break;
        case ShaderKind::Area:
            col(n.baseColor, Vec4(1));
            flt(n.angle, 180);
            break;
        case ShaderKind::Shadow: break;
    }
}

}  // namespace

// Built on the first call and shared from then on. The values fill PropertyNames by position, so
// their order must follow the member order in the struct; swapping two would silently swap what
// their readers get.
const Material::PropertyNames& Material::Names() {
    static const PropertyNames n{Name("_Color"),         Name("_MainTex"),       Name("_MaskTex"),
                                 Name("_MaskedColorA"),  Name("_DamageFX"),      Name("_FrozenMix"),
                                 Name("_BurningMix"),    Name("_EmissionColor"), Name("_EmissionFactor"),
                                 Name("_TintColor"),     Name("_BaseColor"),     Name("_Angle"),
                                 Name("_Tile"),          Name("_Grid")};
    return n;
}

Material::Material(ShaderKind shader) : shader_(shader) { Defaults(shader, props_); }

bool Material::ShaderFromName(const std::string& name, ShaderKind& out) {
    for (auto& d : kShaders)
        if (name == d.name) {
            out = d.kind;
            return true;
        }
    return false;
}

const char* Material::ShaderName(ShaderKind k) {
    for (auto& d : kShaders)
        if (d.kind == k) return d.name;
    return "Standard";
}

// A value survives when the new shader has the same name with the same kind. Names the new shader
// lacks are appended rather than dropped, so going from Standard to Beam and back keeps
// "_FrozenMix". The old list is replaced last, because Find still reads it during the merge.
void Material::SetShader(ShaderKind k) {
    std::vector<Property> fresh;
    Defaults(k, fresh);
    for (auto& p : fresh)
        if (const Property* old = Find(p.name); old && old->kind == p.kind) p = *old;
    for (auto& old : props_) {
        bool present = false;
        for (auto& p : fresh) present = present || p.name == old.name;
        if (!present) fresh.push_back(old);
    }
    props_ = std::move(fresh);
    shader_ = k;
}

const Material::Property* Material::Find(Name n) const {
    for (auto& p : props_)
        if (p.name == n) return &p;
    return nullptr;
}

Material::Property* Material::FindMut(Name n) {
    for (auto& p : props_)
        if (p.name == n) return &p;
    return nullptr;
}

// Finds or appends, so a name stays unique in the list. An existing property changes to the kind
// asked for. The reference points into the vector and is good only until the next property is
// added.
Material::Property& Material::Add(Name n, Kind k) {
    if (Property* p = FindMut(n)) {
        p->kind = k;
        return *p;
    }
    props_.push_back({n, k, Vec4(0), {}});
    return props_.back();
}

float Material::GetFloat(Name n) const {
    const Property* p = Find(n);
    return p && p->kind == Kind::Float ? p->value.x : 0.0f;
}

Color Material::GetColor(Name n) const {
    const Property* p = Find(n);
    if (!p || p->kind != Kind::Color) return Color::White();
    return {p->value.x, p->value.y, p->value.z, p->value.w};
}

// Returns a reference to the stored path, or to a shared empty string when there is none. The
// stored one does not outlive a change to the property list.
const std::string& Material::GetTexture(Name n) const {
    static const std::string empty;
    const Property* p = Find(n);
    return p && p->kind == Kind::Texture ? p->texture : empty;
}

void Material::SetFloat(Name n, float v) { Add(n, Kind::Float).value = Vec4(v, 0, 0, 0); }

// Unlike SetFloat this adds nothing, so a caller can offer an effect value to materials whose
// shader has no use for it.
bool Material::SetFloatIfPresent(Name n, float v) {
    Property* p = FindMut(n);
    if (!p) return false;
    p->kind = Kind::Float;
    p->value = Vec4(v, 0, 0, 0);
    return true;
}

void Material::SetColor(Name n, const Color& c) { Add(n, Kind::Color).value = c.vec(); }

void Material::SetTexture(Name n, std::string path) { Add(n, Kind::Texture).texture = std::move(path); }

void FieldTraits<Material>::Load(Material& out, const Json& v, LoadContext& ctx) { out.Load(v, ctx); }
void FieldTraits<Material>::Save(const Material& m, Json& out) { out = m.Save(); }

void Material::Load(const Json& v, LoadContext& ctx) {
    if (v.is_string()) {
        auto* asset = static_cast<MaterialAsset*>(ctx.ResolveAsset(v, MaterialAsset::StaticClass()));
        *this = asset->material;
        return;
    }
    if (!v.is_object()) ctx.Fail("a material: the path of a material asset or {\"shader\": ..., \"_Color\": ...}");
    Material m(ShaderKind::Standard);
    if (auto it = v.find("shader"); it != v.end()) {
        // Has no value until ShaderFromName succeeds; Fail throws, so the line that uses it is not
        // reached with an unknown name.
        ShaderKind k;
        if (!it->is_string() || !ShaderFromName(it->get<std::string>(), k)) {
            std::string names;
            for (auto& d : kShaders) names += std::string(names.empty() ? "" : ", ") + d.name;
            ctx.Fail("a shader name (" + names + "), got " + it->dump());
        }
        m = Material(k);
    }
    const Json& props = v.contains("properties") ? v["properties"] : v;
    if (!props.is_object()) ctx.Fail("an object of material properties");
    std::string base = ctx.field;
    for (auto& [key, value] : props.items()) {
        // Only the flat form mixes the shader name with the properties, so only there are these
        // keys skipped.
        if (&props == &v && (key == "shader" || key == "properties")) continue;
        // Extends the field path while one value is read, so that an error names the exact
        // property.
        ctx.field = base + "." + key;
        Name n(key);
        const Property* known = m.Find(n);
        if (value.is_number()) {
            // A number becomes a float. A string is a texture path if the shader knows the name as
            // a texture; for an unknown name the first character decides, so "a.png" is a texture
            // and "#ff0000" a colour. Everything else goes to the colour reader, which reports bad
            // values.
            m.SetFloat(n, detail::ReadFloat(value, ctx));
        } else if (value.is_string() && (known ? known->kind == Kind::Texture : value.get<std::string>()[0] != '#')) {
            m.SetTexture(n, value.get<std::string>());
        } else {
            m.SetColor(n, detail::ReadColor(value, ctx));
        }
    }
    ctx.field = base;
    *this = std::move(m);
}

// Writes the flat inline form, even for a material that was loaded from an asset path. Properties
// left over from an earlier shader are written too; textures without a path are left out.
Json Material::Save() const {
    Json j = Json::object();
    j["shader"] = ShaderName(shader_);
    for (auto& p : props_) {
        switch (p.kind) {
            case Kind::Float: j[p.name.str()] = p.value.x; break;
            case Kind::Color: j[p.name.str()] = Json::array({p.value.x, p.value.y, p.value.z, p.value.w}); break;
            case Kind::Texture:
                if (!p.texture.empty()) j[p.name.str()] = p.texture;
                break;
        }
    }
    return j;
}

}  // namespace rescate
