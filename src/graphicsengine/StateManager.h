// Cache of the GL state the renderer changes often, so redundant GL calls are skipped.
#pragma once

#include <GL/gl.h>

// Texture-unit selection, enabling and binding on the active unit (units 0 and 1); each skips
// the GL call when the cache already holds the value.
void ActiveTU(int unit);
void SetTU_Enable();
void SetTU_Texture(GLuint texture);
// Deletes the texture (a no-op for 0) and sets the name to 0; the cache forgets it first, since
// GL may hand the name out again.
void DeleteTexture(GLuint& texture);

// The cache is the truth: no state is read back from GL. Main thread only.
namespace StateManager
{
// Resets the texture units, the active unit and the program in use (the rest is corrected by
// forced calls).
void Reset();
// Switching blending on also restores the standard alpha blend function.
void SetBlendEnabled(bool on, bool force = false);
bool IsBlendEnabled();
void SetBlendFunc(GLenum source, GLenum destination, bool force = false);
void GetBlendFunc(GLenum& source, GLenum& destination);
void SetClearColour(float r, float g, float b, float a, bool force = false);
void SetClearStencil(int value, bool force = false);
void SetColourMask(bool r, bool g, bool b, bool a, bool force = false);
// The mask as bits: red 1, green 2, blue 4, alpha 8.
unsigned GetColourMask();
void SetViewport(int x, int y, int width, int height, bool force = false);
void GetViewport(int out[4]);
void UseProgram(GLuint program, bool force = false);
void UseNoProgram();
GLuint GetCurrentProgram();
// Uniform caches are keyed by the current program and the location.
void SetUniform4f(GLint location, float x, float y, float z, float w, bool force = false);
void SetUniform1i(GLint location, int value);
void SetUniformMatrix4(GLint location, const float m[16]);
void SetUniform1f(GLint location, float value);
// Forgets the uniform caches (after the programs are deleted and rebuilt).
void ClearUniformCaches();
// GL calls issued through the cache since start (tests and benchmarks).
unsigned long GetGLCallCount();
GLuint GetBoundTexture(int unit);
} // namespace StateManager
