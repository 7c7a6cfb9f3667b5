// The five GLSL 1.10 programs everything is drawn with.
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

// Builds the five programs in order (textured, alpha threshold, vertex coloured, packed alpha,
// flat). A program whose fragment shader fails with its precision line is built again without
// it ("Trying alternative shader"). False when one fails in both forms; the rest stay 0.
bool BuildShaderPrograms();
void DeleteShaderPrograms();
