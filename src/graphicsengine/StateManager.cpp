// GL state cache: every setter compares with the cached value before calling GL.
#include "graphicsengine/StateManager.h"

#include "graphicsengine/GLFunctions.h"

#include <array>
#include <cstring>
#include <map>
#include <utility>

namespace
{
struct TextureUnit
{
    bool enabled = false;
    GLuint texture = 0;
};

// What was last sent to GL, as far as the setters know. The initial values are not all those of a
// new context, so the first call for a state may need force to bring the two into line.
struct State
{
    TextureUnit units[2];
    int activeUnit = 0;
    bool blend = false;
    GLenum blendSrc = 0, blendDst = 0;
    float clear[4] = {0, 0, 0, 0};
    int clearStencil = 0;
    // GL itself starts with all four channels writable. Until a call has gone through, an unforced
    // request for all false is therefore skipped and GL keeps writing colour.
    bool mask[4] = {false, false, false, false};
    int viewport[4] = {0, 0, 0, 0};
    GLuint program = 0;
    unsigned long calls = 0;
    // Uniform values belong to a program object, so the program is part of the key and switching
    // programs loses nothing.
    std::map<std::pair<GLuint, GLint>, std::array<float, 4>> uniform4f;
    std::map<std::pair<GLuint, GLint>, int> uniform1i;
    std::map<std::pair<GLuint, GLint>, std::array<float, 16>> matrices;
};

// The one record shared by every function here, built on first use.
State& S()
{
    static State state;
    return state;
}
} // namespace

// Units other than 0 and 1 are ignored, which keeps activeUnit a valid index into units.
void ActiveTU(int unit)
{
    State& s = S();
    if (unit < 0 || unit > 1 || s.activeUnit == unit)
        return;
    s.activeUnit = unit;
    ++s.calls;
    glfn::ActiveTexture(GL_TEXTURE0 + unit);
    CheckGLError("glActiveTexture", GFX_TAG);
}

void SetTU_Enable()
{
    State& s = S();
    TextureUnit& u = s.units[s.activeUnit];
    if (u.enabled)
        return;
    u.enabled = true;
    ++s.calls;
    glEnable(GL_TEXTURE_2D);
    CheckGLError("glEnable", GFX_TAG);
}

// The binding belongs to the active unit, so call ActiveTU first when the other unit is meant.
void SetTU_Texture(GLuint texture)
{
    State& s = S();
    TextureUnit& u = s.units[s.activeUnit];
    if (u.texture == texture)
        return;
    u.texture = texture;
    ++s.calls;
    glBindTexture(GL_TEXTURE_2D, texture);
    CheckGLError("glBindTexture", GFX_TAG);
}

void DeleteTexture(GLuint& texture)
{
    if (texture == 0)
        return;
    // GL drops the binding of a deleted texture, so the record must drop it too. If name 7 stayed
    // recorded and GL gave 7 to a new texture, SetTU_Texture(7) would be skipped and the new
    // texture left unbound.
    for (int unit = 0; unit < 2; ++unit)
        if (S().units[unit].texture == texture)
        {
            ActiveTU(unit);
            SetTU_Texture(0);
        }
    // Unit 0 is left active whichever unit was active before; a caller working on unit 1 has to
    // select it again.
    ActiveTU(0);
    glDeleteTextures(1, &texture);
    texture = 0;
}

namespace StateManager
{
// Changes the record only and makes no GL call, so it fits a context that is itself fresh. Blend,
// clear, mask, viewport and uniform records keep their old values.
void Reset()
{
    State& s = S();
    s.units[0] = s.units[1] = TextureUnit();
    s.activeUnit = 0;
    // A new context uses no program; draws leave theirs in use, so the record may name one.
    s.program = 0;
}

void SetBlendEnabled(bool on, bool force)
{
    State& s = S();
    // When blending is already on, an unforced call returns here and leaves a custom blend
    // function in place; the standard one comes back only on a switch from off to on, or with
    // force.
    if (on == s.blend && !force)
        return;
    s.blend = on;
    ++s.calls;
    if (on)
    {
        glEnable(GL_BLEND);
        // The function is sent again under force even if the record matches, since the record may
        // not describe the current context. Switching on can thus count as two GL calls.
        if (s.blendSrc != GL_SRC_ALPHA || s.blendDst != GL_ONE_MINUS_SRC_ALPHA || force)
            SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true);
    }
    else
    {
        glDisable(GL_BLEND);
    }
}

bool IsBlendEnabled()
{
    return S().blend;
}

void SetBlendFunc(GLenum source, GLenum destination, bool force)
{
    State& s = S();
    if (!force && s.blendSrc == source && s.blendDst == destination)
        return;
    s.blendSrc = source;
    s.blendDst = destination;
    ++s.calls;
    glBlendFunc(source, destination);
}

void GetBlendFunc(GLenum& source, GLenum& destination)
{
    source = S().blendSrc;
    destination = S().blendDst;
}

void SetClearColour(float r, float g, float b, float a, bool force)
{
    State& s = S();
    if (!force && s.clear[0] == r && s.clear[1] == g && s.clear[2] == b && s.clear[3] == a)
        return;
    s.clear[0] = r;
    s.clear[1] = g;
    s.clear[2] = b;
    s.clear[3] = a;
    ++s.calls;
    glClearColor(r, g, b, a);
}

void SetClearStencil(int value, bool force)
{
    State& s = S();
    if (!force && s.clearStencil == value)
        return;
    s.clearStencil = value;
    ++s.calls;
    glClearStencil(value);
}

void SetColourMask(bool r, bool g, bool b, bool a, bool force)
{
    State& s = S();
    if (!force && s.mask[0] == r && s.mask[1] == g && s.mask[2] == b && s.mask[3] == a)
        return;
    s.mask[0] = r;
    s.mask[1] = g;
    s.mask[2] = b;
    s.mask[3] = a;
    ++s.calls;
    glColorMask(r, g, b, a);
}

// Reads the record, not GL: red and alpha alone give 1 + 8 = 9.
unsigned GetColourMask()
{
    const State& s = S();
    return (s.mask[0] ? 1u : 0u) | (s.mask[1] ? 2u : 0u) | (s.mask[2] ? 4u : 0u) |
           (s.mask[3] ? 8u : 0u);
}

void GetViewport(int out[4])
{
    // The size is taken from the array member, 4 ints; out is a pointer here, so sizeof(out) would
    // give the wrong size.
    std::memcpy(out, S().viewport, sizeof(S().viewport));
}

void SetViewport(int x, int y, int width, int height, bool force)
{
    State& s = S();
    if (!force && s.viewport[0] == x && s.viewport[1] == y && s.viewport[2] == width &&
        s.viewport[3] == height)
        return;
    s.viewport[0] = x;
    s.viewport[1] = y;
    s.viewport[2] = width;
    s.viewport[3] = height;
    ++s.calls;
    glViewport(x, y, width, height);
}

// The recorded program also selects the uniform entries below, so a program made current by a
// direct GL call would have its uniforms filed under the wrong key.
void UseProgram(GLuint program, bool force)
{
    State& s = S();
    if (!force && s.program == program)
        return;
    s.program = program;
    ++s.calls;
    glfn::UseProgram(program);
}

void UseNoProgram()
{
    if (S().program != 0)
        UseProgram(0, true);
}

GLuint GetCurrentProgram()
{
    return S().program;
}

void SetUniform4f(GLint location, float x, float y, float z, float w, bool force)
{
    State& s = S();
    // A missing entry is created as four zeros, so a first unforced call with zeros is skipped.
    // That agrees with GL, which sets uniforms to 0 at linking unless the shader initialises them.
    auto& entry = s.uniform4f[{s.program, location}];
    const std::array<float, 4> v{x, y, z, w};
    if (!force && entry == v)
        return;
    entry = v;
    ++s.calls;
    glfn::Uniform4f(location, x, y, z, w);
}

void SetUniform1i(GLint location, int value)
{
    State& s = S();
    auto key = std::make_pair(s.program, location);
    // Looks up without inserting, so the first value for a location is sent even when it is 0.
    auto it = s.uniform1i.find(key);
    if (it != s.uniform1i.end() && it->second == value)
        return;
    s.uniform1i[key] = value;
    ++s.calls;
    glfn::Uniform1i(location, value);
}

void SetUniformMatrix4(GLint location, const float m[16])
{
    State& s = S();
    // The matrix is recorded but not compared, so each call uploads it.
    std::memcpy(s.matrices[{s.program, location}].data(), m, sizeof(float) * 16);
    ++s.calls;
    glfn::UniformMatrix4fv(location, 1, GL_FALSE, m);
}

// Neither recorded nor compared: each call reaches GL.
void SetUniform1f(GLint location, float value)
{
    ++S().calls;
    glfn::Uniform1f(location, value);
}

// Needed because GL may reuse a deleted program's name; an old entry under that name would make a
// setter skip an upload the new program needs. The program in use is left as recorded.
void ClearUniformCaches()
{
    State& s = S();
    s.uniform4f.clear();
    s.uniform1i.clear();
    s.matrices.clear();
}

unsigned long GetGLCallCount()
{
    return S().calls;
}

// Returns 0 both for a unit out of range and for a unit with no texture bound.
GLuint GetBoundTexture(int unit)
{
    return unit >= 0 && unit < 2 ? S().units[unit].texture : 0;
}
} // namespace StateManager
