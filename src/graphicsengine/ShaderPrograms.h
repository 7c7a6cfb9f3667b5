// The GLSL 1.10 programs everything is drawn with.
#pragma once

#include <GL/gl.h>

// One linked program and the uniform locations it uses (-1 where it has none).
struct ShaderProgram
{
    GLuint program = 0;
    GLint P = -1;
    GLint VM = -1;
    GLint Diffuse = -1;
    GLint Modulation = -1; // "TexScale" in the packed-alpha program
};

// Attribute locations.
constexpr GLuint kAttribPosition = 0;
constexpr GLuint kAttribTexcoord = 1;
constexpr GLuint kAttribColour = 2;     // coloured programs
constexpr GLuint kAttribFlatColour = 1; // flat program

extern ShaderProgram g_texturedProgram;
extern ShaderProgram g_alphaThresholdProgram;
extern ShaderProgram g_vertexColouredProgram;
extern ShaderProgram g_packedAlphaProgram;
extern ShaderProgram g_flatProgram;
// Copies texels as they are (no modulation): the retained frame's base copied into the changed
// rectangles.
extern ShaderProgram g_copyProgram;

// Builds the programs in order (textured, alpha threshold, vertex coloured, packed alpha, flat,
// copy). Fragment shaders carry a precision line only for GLSL ES contexts, which need it;
// desktop GLSL 1.10 refuses it. A program that fails in the form chosen is built again in the
// other ("Trying alternative shader"). False when one fails in both forms; the rest stay 0.
bool BuildShaderPrograms();
// True for a GL_SHADING_LANGUAGE_VERSION text of an ES context ("OpenGL ES GLSL ES 1.00").
bool IsGlslEsVersion(const char* version);
void DeleteShaderPrograms();
