#pragma once

#include <string>

// Plain C++ (no Qt): whether Direct3D 11 can build the window's shaders here.

/// Qt Quick's shaders reach Direct3D as HLSL source, compiled when the window first
/// draws; where the system's compiler cannot read them, every item fails to draw and the
/// window shows only its background. This compiles a shader of the same form (a
/// constant buffer laid out with packoffset, as all of Qt's are) and returns the
/// compiler's complaint, or an empty text when it compiled.
std::string direct3DShaderFailure();
