/*
 * Holds the GLSL text for drawing the scene, its shadow map and the UI, and turns a vertex and
 * fragment pair into a linked program. The two scene sources carry no version line and test
 * switches they do not define, so the caller has to put both in front; the shadow and UI sources
 * are complete as they stand. In the scene pair the vertex stage places each instance and prepares
 * its tint and glow, which the lit and unlit fragment variants mix in last. The outputs of one
 * stage must match the inputs of the next in name and type. Building needs a current GL context.
 */
#include "platform/render/GlShaders.h"

#include <vector>

namespace rescate::gl {

// Compiled after "#version" and the FLAT_COLOR switch, as the fragment side is.
const char* const kSceneVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iFx;
layout(location = 10) in vec4 iEmission;
layout(location = 11) in mat3 iNormal;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;   // world to shadow-map texture space
uniform float uShadowOffset;  // metres along the normal, against acne
uniform float uTime;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
#if FLAT_COLOR
flat out vec4 vColor;
#else
out vec4 vColor;
#endif
out vec3 vShadow;  // where the point falls in the shadow map, and its depth there
// What the hit flash, frost and fire do to the colour, worked out once a triangle rather than at
// every pixel: x frost's share, y what burning leaves of the colour, z the flash's share, w the
// floor grid's tile size (metres, 0: none); and the fire's glow plus the emission.
flat out vec4 vTint;
flat out vec3 vGlow;
void main() {
    vec4 w = iModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = iNormal * aNormal;
    vUv = aUv;
    vColor = aColor * iColor;
    vShadow = (uShadowMatrix * vec4(w.xyz + normalize(vNormal + vec3(0.0, 1e-6, 0.0)) * uShadowOffset, 1.0)).xyz;
    float burn = clamp(iFx.z, 0.0, 1.0);
    vTint = vec4(clamp(iFx.y, 0.0, 1.0) * 0.75, 1.0 - 0.42 * burn, clamp(iFx.x, 0.0, 1.0), iFx.w);
    vGlow = vec3(1.0, 0.35, 0.05) * burn * (0.55 + 0.45 * sin(uTime * 12.0 + w.y * 5.0)) + iEmission.rgb;
    gl_Position = uViewProj * w;
}
)";

// Compiled once per variant, after "#version", MODE (0 lit, 1 unlit, 2 flat blended: additive,
// particles, text; 3 beam, 4 area cone, 5 blob shadow), the 0/1 switches SHADOWS, TILES,
// MASKED (lit and unlit), TEXTURED and FLAT_COLOR (lit), and the light counts DIR_LIGHTS and LOCAL_LIGHTS.
// Software GL runs both sides of a branch, so each variant holds only what it draws.
const char* const kSceneFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
#if FLAT_COLOR
flat in vec4 vColor;
#else
in vec4 vColor;
#endif
in vec3 vShadow;
flat in vec4 vTint;
flat in vec3 vGlow;
out vec4 oColor;
uniform vec4 uMasked;
uniform float uTile;
uniform float uAngle;
uniform float uTime;
uniform vec3 uAmbient;
uniform sampler2D uTex;
uniform sampler2D uMaskTex;
uniform sampler2DShadow uShadowMap;  // lit beyond its edges
// DIR_LIGHTS directional lights (the first casts the shadow map), then LOCAL_LIGHTS point and
// spot lights.
uniform vec4 uLightPos[8];    // xyz: position, or the direction a directional light travels; w: 1 / the cone's soft edge
uniform vec4 uLightColor[8];  // rgb: colour x intensity; w: 1 / range squared
uniform vec4 uLightDir[8];    // xyz: the cone's axis; w: cosine of its half angle (-2 for a point light)

#if MODE == 5
void main() {
    float r = length(vUv - vec2(0.5)) * 2.0;
    float a = vColor.a * (1.0 - smoothstep(0.35, 1.0, r));
    oColor = vec4(0.0, 0.0, 0.0, a);
}
#elif MODE == 4
void main() {
    vec4 base = vColor * texture(uTex, vUv);
    vec2 d = vUv - vec2(0.5);
    float r = length(d) * 2.0;
    float ang = degrees(atan(abs(d.x), -d.y));  // forward is towards v = 0
    // Blended without depth writes, so a clear fragment stands for a discarded one (and the
    // program keeps early depth testing, which software GL drops for any discard).
    float inside = (r > 1.0 || ang > uAngle) ? 0.0 : 1.0;
    oColor = vec4(base.rgb, inside * base.a * (0.35 + 0.65 * smoothstep(0.6, 1.0, r)));
}
#elif MODE == 3
void main() {
    vec4 base = vColor * texture(uTex, vec2(vUv.x * uTile, vUv.y));
    float across = 1.0 - pow(abs(vUv.y * 2.0 - 1.0), 2.0);
    float along = 0.75 + 0.25 * cos(6.2831853 * fract(vUv.x * uTile));
    oColor = vec4(base.rgb * across * along, base.a * across);
}
#elif MODE == 2
void main() { oColor = vColor * texture(uTex, vUv); }
#else
#if TILES
// Tiles of the given size in world space on the face's own plane, so a floor or wall shows
// its scale whatever its mesh's scale.
vec3 Tiles(vec3 albedo, vec3 n, float size) {
    vec3 an = abs(n);
    vec2 g = (an.y > 0.5 ? vWorld.xz : (an.x > 0.5 ? vWorld.zy : vWorld.xy)) / size;
    vec2 edge = (0.5 - abs(fract(g) - 0.5)) * size;  // metres to the nearest joint
    vec2 aa = fwidth(g) * size + 1e-4;
    float joint = min(smoothstep(0.01, 0.01 + aa.x, edge.x), smoothstep(0.01, 0.01 + aa.y, edge.y));
    float checker = mod(floor(g.x) + floor(g.y), 2.0);
    return albedo * (0.95 + 0.07 * checker) * mix(0.72, 1.0, joint);
}
#endif
void main() {
#if TEXTURED
    vec4 base = vColor * texture(uTex, vUv);
#else
    vec4 base = vColor;
#endif
    vec3 albedo = base.rgb;
#if MASKED
    albedo = mix(albedo, uMasked.rgb, texture(uMaskTex, vUv).r * uMasked.a);
#endif
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
#if TILES
    albedo = Tiles(albedo, n, vTint.w);
#endif
    vec3 rgb = albedo;
#if MODE == 0
#if SHADOWS
    // One filtered look-up compares four texels: soft enough at this map's density.
    float sun = texture(uShadowMap, vShadow);
#else
    float sun = 1.0;
#endif
    vec3 light = uAmbient;
    // Constant light counts let the compiler unroll the loops and read each light directly.
#if DIR_LIGHTS > 0
    light += uLightColor[0].rgb * max(dot(n, -uLightPos[0].xyz), 0.0) * sun;
    for (int i = 1; i < DIR_LIGHTS; ++i) light += uLightColor[i].rgb * max(dot(n, -uLightPos[i].xyz), 0.0);
#endif
#if LOCAL_LIGHTS > 0
    for (int i = DIR_LIGHTS; i < DIR_LIGHTS + LOCAL_LIGHTS; ++i) {
        vec3 d = uLightPos[i].xyz - vWorld;
        float d2 = dot(d, d);
        vec3 l = d * inversesqrt(max(d2, 1e-8));
        float fall = 1.0 - min(d2 * uLightColor[i].w, 1.0);
        float cone = clamp((dot(-l, uLightDir[i].xyz) - uLightDir[i].w) * uLightPos[i].w, 0.0, 1.0);
        light += uLightColor[i].rgb * (max(dot(n, l), 0.0) * fall * fall * cone * cone * (3.0 - 2.0 * cone));
    }
#endif
    rgb = albedo * light;
#endif
    // Without branches: software GL would run every effect's side anyway.
    rgb = mix(rgb, vec3(0.55, 0.80, 1.0) * (0.6 + 0.4 * dot(rgb, vec3(0.33))), vTint.x);
    rgb = mix(rgb * vTint.y + vGlow, vec3(1.0), vTint.z);
    oColor = vec4(rgb, base.a);
}
#endif
)";

// Positions and instance matrices sit at the same locations as in kSceneVertex, so one vertex
// layout can feed both programs. A mat4 attribute takes four locations, here 4 to 7, which is why
// a change to either number must be made in both shaders and in the code that sets up the
// attributes.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 iModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (iModel * vec4(aPos, 1.0)); }
)";

// The body is empty because a shadow map needs depth alone, and GL writes that from the vertex
// position without help from the fragment stage.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// Maps positions from 0..uScreen to GL's -1..1. With uScreen at 1280 x 720, (0, 0) goes to (-1,
// -1), (640, 360) to the centre and (1280, 720) to (1, 1). The vertical axis is not flipped, so y
// counts upwards from the bottom edge. Both parts of uScreen must be above zero and in the same
// unit as aPos. Each vertex gets the same depth, so depth cannot tell which of two overlapping
// pieces is in front.
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// There is no path without a texture: a plain coloured shape needs a texture that reads as white,
// and an image shown in its own colours needs white vertices. Alpha is multiplied as well, so a
// half-transparent vertex colour fades the texel with it.
const char* const kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
uniform sampler2D uTex;
void main() { oColor = vColor * texture(uTex, vUv); }
)";

namespace {
// Compiles one stage and returns its shader name, which the caller must delete. On failure it
// returns 0, a name GL never gives to a shader, and puts the log in `error`; on success `error` is
// left alone.
GLuint Compile(GLenum type, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    // The null length array tells GL that the source ends at its terminating zero.
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    // glCompileShader returns nothing, so success has to be asked for separately.
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The reported length counts the terminating zero and is 0 when the driver has no log. The
        // buffer then still holds one zero byte, so `error` becomes an empty string instead of
        // being read from no memory at all.
        std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = log.data();
        // The caller only sees 0 and could not free the shader, so it goes here.
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

// Stops at the first stage that fails, so `error` holds the log of one step: vertex, fragment or
// link. On success it is not cleared, so callers should test the returned name rather than the
// text. The program belongs to the caller, who deletes it with glDeleteProgram.
GLuint BuildProgram(const char* vertex, const char* fragment, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        // The vertex shader has compiled by now but belongs to no program yet, so nothing else
        // would free it.
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL keeps it until the program goes. Doing it here
    // covers both outcomes of the link and leaves the program as the one object to look after.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    // Two stages that compile on their own can still fail together, for example when a fragment
    // input has no matching vertex output, so the link has its own status and log.
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
        glGetProgramInfoLog(p, len, nullptr, log.data());
        error = log.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace rescate::gl
