#include "platform/render/GlShaders.h"

#include <vector>

namespace rescate::gl {

const char* const kSceneVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * w;
}
)";

// Modes: 0 lit, 1 unlit, 2 flat blended (additive, particles, text), 3 beam, 4 area cone,
// 5 blob shadow.
const char* const kSceneFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
uniform int uMode;
uniform vec4 uColor;
uniform vec4 uMasked;
uniform float uDamage;
uniform float uFrozen;
uniform float uBurning;
uniform vec3 uEmission;
uniform float uTile;
uniform float uAngle;
uniform float uTime;
uniform vec3 uAmbient;
uniform vec3 uViewPos;
uniform sampler2D uTex;
uniform sampler2D uMaskTex;
uniform int uLightCount;
uniform vec4 uLightPos[8];    // xyz: position or direction the light travels; w: 0 directional, 1 point
uniform vec4 uLightColor[8];  // rgb: colour x intensity; w: range
void main() {
    if (uMode == 5) {
        float r = length(vUv - vec2(0.5)) * 2.0;
        float a = vColor.a * (1.0 - smoothstep(0.35, 1.0, r));
        oColor = vec4(0.0, 0.0, 0.0, a);
        return;
    }
    vec4 tex = texture(uTex, uMode == 3 ? vec2(vUv.x * uTile, vUv.y) : vUv);
    vec4 base = uColor * vColor * tex;
    if (uMode == 4) {
        vec2 d = vUv - vec2(0.5);
        float r = length(d) * 2.0;
        float ang = degrees(atan(abs(d.x), -d.y));  // forward is towards v = 0
        // Blended without depth writes, so a clear fragment stands for a discarded one (and
        // the program keeps early depth testing, which software GL drops for any discard).
        if (r > 1.0 || ang > uAngle) {
            oColor = vec4(0.0);
            return;
        }
        oColor = vec4(base.rgb, base.a * (0.35 + 0.65 * smoothstep(0.6, 1.0, r)));
        return;
    }
    if (uMode == 3) {
        float across = 1.0 - pow(abs(vUv.y * 2.0 - 1.0), 2.0);
        float along = 0.75 + 0.25 * cos(6.2831853 * fract(vUv.x * uTile));
        oColor = vec4(base.rgb * across * along, base.a * across);
        return;
    }
    if (uMode == 2) {
        oColor = base;
        return;
    }
    vec3 albedo = base.rgb;
    if (uMasked.a > 0.0) albedo = mix(albedo, uMasked.rgb, texture(uMaskTex, vUv).r * uMasked.a);
    vec3 rgb = albedo;
    if (uMode == 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 light = uAmbient;
        for (int i = 0; i < uLightCount; ++i) {
            vec3 l;
            float att = 1.0;
            if (uLightPos[i].w < 0.5) {
                l = -uLightPos[i].xyz;
            } else {
                vec3 d = uLightPos[i].xyz - vWorld;
                float dist = length(d);
                l = d / max(dist, 1e-4);
                float x = clamp(dist / max(uLightColor[i].w, 1e-4), 0.0, 1.0);
                att = (1.0 - x * x) * (1.0 - x * x);
            }
            light += uLightColor[i].rgb * max(dot(n, l), 0.0) * att;
        }
        rgb = albedo * light;
    }
    if (uFrozen > 0.0) {
        vec3 ice = vec3(0.55, 0.80, 1.0);
        rgb = mix(rgb, ice * (0.6 + 0.4 * dot(rgb, vec3(0.33))), min(uFrozen, 1.0) * 0.75);
    }
    if (uBurning > 0.0) {
        float burn = min(uBurning, 1.0);
        rgb = mix(rgb, rgb * 0.3, burn * 0.6) + vec3(1.0, 0.35, 0.05) * burn * (0.55 + 0.45 * sin(uTime * 12.0 + vWorld.y * 5.0));
    }
    rgb += uEmission;
    if (uDamage > 0.0) rgb = mix(rgb, vec3(1.0), min(uDamage, 1.0));
    oColor = vec4(rgb, base.a);
}
)";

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

const char* const kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
uniform sampler2D uTex;
void main() { oColor = vColor * texture(uTex, vUv); }
)";

namespace {
GLuint Compile(GLenum type, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLuint BuildProgram(const char* vertex, const char* fragment, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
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
