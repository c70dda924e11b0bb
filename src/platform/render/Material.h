#pragma once
// Named float, colour and texture properties read by one of the game's shaders. Renderers own
// their materials by value, so writing one character's colour never tints another's.
// "_Grid" (metres, on lit and unlit materials) draws tiles of that size in world space, so floors
// and walls show their scale.
// In data a material is either the path of a material asset ("materials/crate.json") or an
// inline object: {"shader": "Standard", "_Color": [1, 0, 0], "_MainTex": "textures/a.png"}.
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/core/Names.h"
#include "platform/core/Reflect.h"

namespace rescate {

// How a shader draws: lighting model and blending.
enum class ShaderKind : uint8_t {
    Standard,     // lit, opaque
    Transparent,  // lit, alpha blended
    Unlit,        // flat colour, opaque
    Additive,     // flat colour, added (glows, muzzle flashes)
    Particle,     // flat colour, alpha blended, vertex colour
    Beam,         // additive strip whose pattern repeats `_Tile` times along its length
    Area,         // alpha blended disc showing a cone of `_Angle` degrees either side of forward
    Shadow,       // soft dark disc (blob shadows)
};

class Material {
public:
    enum class Kind : uint8_t { Float, Color, Texture };
    struct Property {
        Name name;
        Kind kind = Kind::Float;
        Vec4 value{0};
        std::string texture;  // asset-relative path for Texture properties
    };

    Material() : Material(ShaderKind::Standard) {}
    explicit Material(ShaderKind shader);
    // A shader by name ("Standard", "Unlit", ...); false when the name is unknown.
    static bool ShaderFromName(const std::string& name, ShaderKind& out);
    static const char* ShaderName(ShaderKind k);

    ShaderKind shader() const { return shader_; }
    // Resets the properties to the new shader's defaults, keeping values of shared names.
    void SetShader(ShaderKind k);

    bool HasProperty(Name n) const { return Find(n) != nullptr; }
    float GetFloat(Name n) const;
    Color GetColor(Name n) const;
    const std::string& GetTexture(Name n) const;
    // Writing a property the shader lacks adds it (it is kept but draws nothing).
    void SetFloat(Name n, float v);
    // Writes the float only where the material has the property; says whether it had it.
    bool SetFloatIfPresent(Name n, float v);
    void SetColor(Name n, const Color& c);
    void SetTexture(Name n, std::string path);
    // Shorthand for "_Color".
    Color color() const { return GetColor(Names().color); }
    void SetColor(const Color& c) { SetColor(Names().color, c); }

    const std::vector<Property>& properties() const { return props_; }
    const Property* Find(Name n) const;

    // Interned property names the renderer reads each draw.
    struct PropertyNames {
        Name color, mainTex, maskTex, maskedColorA, damageFX, frozenMix, burningMix, emissionColor,
            emissionFactor, tintColor, baseColor, angle, tile, grid;
    };
    static const PropertyNames& Names();

    // Reads an inline object or applies a material asset; throws LoadError through ctx.
    void Load(const Json& v, LoadContext& ctx);
    Json Save() const;

private:
    Property* FindMut(Name n);
    Property& Add(Name n, Kind k);
    ShaderKind shader_ = ShaderKind::Standard;
    std::vector<Property> props_;
};

// A material kept as a file under assets/ and copied into each renderer that names it.
// File: {"type": "MaterialAsset", "shader": "Standard", "properties": {"_Color": [1, 1, 1]}}
class MaterialAsset : public Asset {
    RESCATE_CLASS(MaterialAsset, Asset)
public:
    Material material;
};

template <>
struct FieldTraits<Material> {
    static constexpr const char* kName = "material";
    static void Load(Material& out, const Json& v, LoadContext& ctx);
    static void Save(const Material& m, Json& out);
};

}  // namespace rescate
