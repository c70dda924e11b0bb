#pragma once
// GLSL sources of the scene, shadow-map and UI programs, and a helper that compiles and links them.
#include <string>

#include <epoxy/gl.h>

namespace rescate::gl {

extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

// 0 on failure, with the compiler's log in `error`.
GLuint BuildProgram(const char* vertex, const char* fragment, std::string& error);

}  // namespace rescate::gl
