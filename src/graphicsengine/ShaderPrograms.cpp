// GLSL sources, compiling, linking and uniform lookup of the programs.
#include "graphicsengine/ShaderPrograms.h"

#include "graphicsengine/GLFunctions.h"
#include "graphicsengine/StateManager.h"
#include "util/Log.h"

#include <cstring>
#include <string>
#include <vector>

// Holds the GLSL sources and turns them into six linked programs, kept in globals.
// BuildShaderPrograms picks the source form from the context's shading language and calls Build
// for each program. Build has LinkProgram compile and link the pair, tries the other form if that
// fails, then stores the uniform locations. All of this needs a current GL context and loaded
// entry points. DeleteShaderPrograms returns the globals to their default state, so the programs
// can be built again.
ShaderProgram g_texturedProgram;
ShaderProgram g_alphaThresholdProgram;
ShaderProgram g_vertexColouredProgram;
ShaderProgram g_packedAlphaProgram;
ShaderProgram g_flatProgram;
ShaderProgram g_copyProgram;

namespace
{
const char* kSpriteVertex = R"(#version 110
uniform mat4 P;
uniform mat4 VM;
attribute vec2 Position;
attribute vec2 Texcoord;
varying vec2 VertTexcoord;
void main()
{
    VertTexcoord = Texcoord;
    gl_Position = P * VM * vec4(Position, 0.0, 1.0);
}
)";

const char* kColouredVertex = R"(#version 110
uniform mat4 P;
uniform mat4 VM;
attribute vec2 Position;
attribute vec2 Texcoord;
attribute vec4 Color;
varying vec2 VertTexcoord;
varying vec4 OutColour;
void main()
{
    VertTexcoord = Texcoord;
    OutColour = Color;
    gl_Position = P * VM * vec4(Position, 0.0, 1.0);
}
)";

// Without a Texcoord attribute, the colour can take location 1 (kAttribFlatColour), which the
// other programs use for texture coordinates. Vertex setup for this program must follow that.
const char* kFlatVertex = R"(#version 110
uniform mat4 P;
uniform mat4 VM;
attribute vec2 Position;
attribute vec4 Color;
varying vec4 Modulate;
void main()
{
    Modulate = Color;
    gl_Position = P * VM * vec4(Position, 0.0, 1.0);
}
)";

// The fragment sources carry no #version line: Build puts it in front, followed by the precision
// line where wanted, since #version must come before other statements.
const char* kTexturedFragment = R"(
uniform sampler2D Diffuse;
uniform vec4 Modulation;
varying vec2 VertTexcoord;
void main()
{
    vec4 c0 = texture2D(Diffuse, VertTexcoord);
    gl_FragColor = Modulation*c0;
}
)";

// Alpha up to 0.47 becomes 0 and from 0.53 becomes 1, with a smooth ramp between (0.5 stays 0.5),
// so edges are sharp but not jagged. Modulation is applied afterwards, so a faded tint still fades
// the whole shape instead of moving its edge.
const char* kAlphaThresholdFragment = R"(
uniform sampler2D Diffuse;
uniform vec4 Modulation;
varying vec2 VertTexcoord;
void main()
{
    vec4 c0 = texture2D(Diffuse, VertTexcoord);
    c0.a = smoothstep(0.47, 0.53, c0.a);
    gl_FragColor = Modulation*c0;
}
)";

const char* kVertexColouredFragment = R"(
uniform sampler2D Diffuse;
varying vec2 VertTexcoord;
varying vec4 OutColour;
void main()
{
    vec4 c0 = texture2D(Diffuse, VertTexcoord);
    gl_FragColor = OutColour*c0;
}
)";

// Four alpha masks packed as a 2 x 2 arrangement of the coordinate range 0..2: the integer
// parts of the coordinate pick the channel, the fraction is the sampling position.
const char* kPackedAlphaFragment = R"(
uniform sampler2D Diffuse;
uniform float TexScale;
varying vec2 VertTexcoord;
varying vec4 OutColour;
float maskedSample(vec2 tc)
{
    vec2 q = floor(tc);
    vec4 t = texture2D(Diffuse, mod(tc, 1.0));
    float index = q.x + q.y * 2.0;
    if (index < 0.5) return t.r;
    if (index < 1.5) return t.g;
    if (index < 2.5) return t.b;
    return t.a;
}
float hmixAlpha2D(vec2 c, float w)
{
    float a = maskedSample(c);
    if (w > 0.1) a = mix(a, maskedSample(vec2(c.x + TexScale, c.y)), w);
    else if (w < -0.1) a = mix(a, maskedSample(vec2(c.x - TexScale, c.y)), -w);
    return a;
}
void main()
{
    vec2 d = VertTexcoord / TexScale;
    vec2 c = floor(d) + vec2(0.5, 0.5);
    d = d - c;
    d = d * abs(d) * 2.0;
    c = c * TexScale;
    float a = hmixAlpha2D(c, d.x);
    if (d.y > 0.1) a = mix(a, hmixAlpha2D(vec2(c.x, c.y + TexScale), d.x), d.y);
    else if (d.y < -0.1) a = mix(a, hmixAlpha2D(vec2(c.x, c.y - TexScale), d.x), -d.y);
    gl_FragColor = vec4(OutColour.rgb, OutColour.a * a);
}
)";

const char* kCopyFragment = R"(
uniform sampler2D Diffuse;
varying vec2 VertTexcoord;
void main()
{
    gl_FragColor = texture2D(Diffuse, VertTexcoord);
}
)";

const char* kFlatFragment = R"(
varying vec4 Modulate;
void main()
{
    gl_FragColor = Modulate;
}
)";

void LogInfo(const std::vector<char>& log)
{
    // The log goes in as an argument, not as the format, so a percent sign in the driver's text is
    // harmless.
    Warning("%s", log.empty() ? "LOG IS NULL" : log.data());
}

// Returns a shader the caller must delete, or 0 after logging the compiler's message; a shader
// that failed is already deleted by then.
GLuint CompileShader(GLenum type, const std::string& source)
{
    const GLuint shader = glfn::CreateShader(type);
    const char* text = source.c_str();
    // A null length array tells GL that the text ends at its zero byte. GL copies the text during
    // the call, so the source need not outlive it.
    glfn::ShaderSource(shader, 1, &text, nullptr);
    glfn::CompileShader(shader);
    GLint ok = 0;
    glfn::GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        GLint length = 0;
        glfn::GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The extra byte keeps the buffer non-empty and zero-terminated even when the driver
        // reports a length of 0.
        std::vector<char> log(size_t(length > 0 ? length : 0) + 1, 0);
        glfn::GetShaderInfoLog(shader, length, nullptr, log.data());
        LogInfo(log);
        glfn::DeleteShader(shader);
        return 0;
    }
    return shader;
}

// Returns a program the caller owns, or 0 with the shaders and program made on the way deleted.
GLuint LinkProgram(const char* vertex, const std::string& fragment, bool flat)
{
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex);
    if (!vs)
        return 0;
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment);
    if (!fs)
    {
        glfn::DeleteShader(vs);
        return 0;
    }
    const GLuint program = glfn::CreateProgram();
    glfn::AttachShader(program, vs);
    glfn::AttachShader(program, fs);
    // Attribute locations take effect at the next link, so they must be bound before LinkProgram.
    // Binding a name the shader does not declare, such as "Color" with the sprite vertex shader,
    // is allowed and has no effect.
    glfn::BindAttribLocation(program, kAttribPosition, "Position");
    if (flat)
    {
        glfn::BindAttribLocation(program, kAttribFlatColour, "Color");
    }
    else
    {
        glfn::BindAttribLocation(program, kAttribTexcoord, "Texcoord");
        glfn::BindAttribLocation(program, kAttribColour, "Color");
    }
    glfn::LinkProgram(program);
    GLint ok = 0;
    glfn::GetProgramiv(program, GL_LINK_STATUS, &ok);
    // The program keeps its attached shaders alive, so they can be released now whether or not the
    // link succeeded; GL frees them along with the program.
    glfn::DeleteShader(vs);
    glfn::DeleteShader(fs);
    if (!ok)
    {
        GLint length = 0;
        glfn::GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(size_t(length > 0 ? length : 0) + 1, 0);
        glfn::GetProgramInfoLog(program, length, nullptr, log.data());
        LogInfo(log);
        glfn::DeleteProgram(program);
        return 0;
    }
    CheckGLError(nullptr, GFX_TAG);
    return program;
}

// Tries both forms of the fragment source, the one precisionFirst selects first; the vertex source
// is the same in both. On failure out is left untouched, as it is written only once a program has
// linked.
bool Build(ShaderProgram& out, const char* vertex, const char* fragment, bool highp, bool flat,
           const char* fourthUniform, bool precisionFirst)
{
    const std::string precision = highp ? "precision highp float;\n" : "precision lowp float;\n";
    const std::string withPrecision = "#version 110\n" + precision + fragment;
    const std::string plain = std::string("#version 110\n") + fragment;
    GLuint program = LinkProgram(vertex, precisionFirst ? withPrecision : plain, flat);
    if (!program)
    {
        Printf("Trying alternative shader\n");
        program = LinkProgram(vertex, precisionFirst ? plain : withPrecision, flat);
        if (!program)
            return false;
    }
    out.program = program;
    out.P = glfn::GetUniformLocation(program, "P");
    out.VM = glfn::GetUniformLocation(program, "VM");
    // The flat program samples no texture, so only its two matrices are looked up.
    if (!flat)
    {
        out.Diffuse = glfn::GetUniformLocation(program, "Diffuse");
        // The fourth uniform's location goes into Modulation whatever its name, so for the
        // packed-alpha program that field sets TexScale. With no name given it stays as it was, -1
        // in a fresh ShaderProgram.
        if (fourthUniform)
            out.Modulation = glfn::GetUniformLocation(program, fourthUniform);
        // A uniform is set on the program in use, so this one is bound just long enough to point
        // its sampler at texture unit 0.
        StateManager::UseProgram(program);
        StateManager::SetUniform1i(out.Diffuse, 0);
        StateManager::UseNoProgram();
    }
    return true;
}

// The context's shading language: ES compilers want the precision line, desktop GLSL 1.10
// compilers refuse it.
bool UsesGlslEs()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    const char* gl = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Either string may be null, as glGetString returns null on an error; with both null the
    // context counts as desktop. The 9 is the length of "OpenGL ES".
    return IsGlslEsVersion(version) || (gl && std::strncmp(gl, "OpenGL ES", 9) == 0);
}
} // namespace

bool IsGlslEsVersion(const char* version)
{
    return version && std::strstr(version, "GLSL ES") != nullptr;
}

bool BuildShaderPrograms()
{
    // Checked before the first call through a loaded entry point.
    if (!HaveGLEntryPoints())
        return false;
    // Found once and used as the first form for all the programs; each can still fall back on its
    // own.
    const bool es = UsesGlslEs();
    // The first program to fail ends the build. Those built before it stay in their globals until
    // DeleteShaderPrograms frees them.
    if (!Build(g_texturedProgram, kSpriteVertex, kTexturedFragment, false, false, "Modulation", es))
        return false;
    if (!Build(g_alphaThresholdProgram, kSpriteVertex, kAlphaThresholdFragment, false, false,
               "Modulation", es))
        return false;
    CheckGLError(nullptr, GFX_TAG);
    if (!Build(g_vertexColouredProgram, kColouredVertex, kVertexColouredFragment, false, false,
               nullptr, es))
        return false;
    CheckGLError(nullptr, GFX_TAG);
    // The one program asking for highp: it divides coordinates by TexScale and works with the
    // resulting cell numbers, while GLSL ES guarantees lowp floats only a range of about -2 to 2
    // in steps of 1/256.
    if (!Build(g_packedAlphaProgram, kColouredVertex, kPackedAlphaFragment, true, false, "TexScale",
               es))
        return false;
    CheckGLError(nullptr, GFX_TAG);
    if (!Build(g_flatProgram, kFlatVertex, kFlatFragment, false, true, nullptr, es))
        return false;
    CheckGLError(nullptr, GFX_TAG);
    if (!Build(g_copyProgram, kSpriteVertex, kCopyFragment, false, false, nullptr, es))
        return false;
    CheckGLError(nullptr, GFX_TAG);
    return true;
}

void DeleteShaderPrograms()
{
    // GL only marks a program for deletion while it is in use, so none may stay bound here.
    StateManager::UseNoProgram();
    for (ShaderProgram* p : {&g_texturedProgram, &g_alphaThresholdProgram, &g_vertexColouredProgram,
                             &g_packedAlphaProgram, &g_flatProgram, &g_copyProgram})
    {
        // Without entry points there is nothing to call, but the record is still reset, so no old
        // program number or location survives.
        if (p->program && HaveGLEntryPoints())
            glfn::DeleteProgram(p->program);
        *p = ShaderProgram();
    }
    // GL may hand out the same program numbers again, so values remembered for the old programs
    // must not be taken as already set on new ones.
    StateManager::ClearUniformCaches();
}
