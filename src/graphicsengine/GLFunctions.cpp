// GL entry-point lookup and error reporting.
#include "graphicsengine/GLFunctions.h"

#include "util/Log.h"

#include <SDL2/SDL.h>
#include <cstdlib>

namespace glfn
{
// Static storage, so these start out null and calling one before its lookup would crash. The 29
// from here to BindFragDataLocation are filled by LoadGLEntryPoints.
PFNGLACTIVETEXTUREPROC ActiveTexture;
PFNGLCOMPRESSEDTEXIMAGE2DPROC CompressedTexImage2D;
PFNGLBINDBUFFERPROC BindBuffer;
PFNGLBUFFERDATAPROC BufferData;
PFNGLDELETEBUFFERSPROC DeleteBuffers;
PFNGLGENBUFFERSPROC GenBuffers;
PFNGLATTACHSHADERPROC AttachShader;
PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation;
PFNGLCOMPILESHADERPROC CompileShader;
PFNGLCREATEPROGRAMPROC CreateProgram;
PFNGLCREATESHADERPROC CreateShader;
PFNGLDELETESHADERPROC DeleteShader;
PFNGLDELETEPROGRAMPROC DeleteProgram;
PFNGLDISABLEVERTEXATTRIBARRAYPROC DisableVertexAttribArray;
PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
PFNGLGETPROGRAMIVPROC GetProgramiv;
PFNGLGETSHADERIVPROC GetShaderiv;
PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog;
PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog;
PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
PFNGLLINKPROGRAMPROC LinkProgram;
PFNGLSHADERSOURCEPROC ShaderSource;
PFNGLUNIFORM4FPROC Uniform4f;
PFNGLUNIFORM1IPROC Uniform1i;
PFNGLUNIFORM1FPROC Uniform1f;
PFNGLUNIFORMMATRIX4FVPROC UniformMatrix4fv;
PFNGLUSEPROGRAMPROC UseProgram;
PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
PFNGLBINDFRAGDATALOCATIONPROC BindFragDataLocation;
// These six are filled by LoadFramebufferEntryPoints and have a flag of their own, so a driver
// without them still passes HaveGLEntryPoints.
PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers;
PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D;
PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus;
PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer;
} // namespace glfn

namespace
{
bool g_loaded = false;

// T is deduced from the variable passed in, so the cast follows that variable's declared
// signature. The result is stored even when it is null.
template <typename T> bool Load(T& out, const char* name)
{
    out = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
    if (out == nullptr)
    {
        Printf("%s\n", SDL_GetError());
        return false;
    }
    return true;
}
} // namespace

// The engine's constructor calls this once the context is current and ignores the answer; later
// code learns the outcome from HaveGLEntryPoints.
bool LoadGLEntryPoints()
{
    using namespace glfn;
    // The && chain does the stopping: if glBindBuffer, the third, is missing, the first two
    // pointers are set, the later ones keep what they held and one error is logged. One non-null
    // pointer therefore says nothing about the rest; ask g_loaded.
    g_loaded =
        Load(ActiveTexture, "glActiveTexture") &&
        Load(CompressedTexImage2D, "glCompressedTexImage2D") && Load(BindBuffer, "glBindBuffer") &&
        Load(BufferData, "glBufferData") && Load(DeleteBuffers, "glDeleteBuffers") &&
        Load(GenBuffers, "glGenBuffers") && Load(AttachShader, "glAttachShader") &&
        Load(BindAttribLocation, "glBindAttribLocation") &&
        Load(CompileShader, "glCompileShader") && Load(CreateProgram, "glCreateProgram") &&
        Load(CreateShader, "glCreateShader") && Load(DeleteShader, "glDeleteShader") &&
        Load(DeleteProgram, "glDeleteProgram") &&
        Load(DisableVertexAttribArray, "glDisableVertexAttribArray") &&
        Load(EnableVertexAttribArray, "glEnableVertexAttribArray") &&
        Load(GetProgramiv, "glGetProgramiv") && Load(GetShaderiv, "glGetShaderiv") &&
        Load(GetShaderInfoLog, "glGetShaderInfoLog") &&
        Load(GetProgramInfoLog, "glGetProgramInfoLog") &&
        Load(GetUniformLocation, "glGetUniformLocation") && Load(LinkProgram, "glLinkProgram") &&
        Load(ShaderSource, "glShaderSource") && Load(Uniform4f, "glUniform4f") &&
        Load(Uniform1i, "glUniform1i") && Load(Uniform1f, "glUniform1f") &&
        Load(UniformMatrix4fv, "glUniformMatrix4fv") && Load(UseProgram, "glUseProgram") &&
        Load(VertexAttribPointer, "glVertexAttribPointer") &&
        Load(BindFragDataLocation, "glBindFragDataLocation");
    return g_loaded;
}

bool HaveGLEntryPoints()
{
    return g_loaded;
}

namespace
{
bool g_framebuffersLoaded = false;

// The entry point under its core name or, failing that, its EXT name; null when neither.
template <typename T> T LoadEither(const char* core, const char* ext)
{
    // Both names are cast to the same T, which works because the EXT functions take the same
    // parameters as the core ones.
    if (void* p = SDL_GL_GetProcAddress(core))
        return reinterpret_cast<T>(p);
    return reinterpret_cast<T>(SDL_GL_GetProcAddress(ext));
}
} // namespace

bool LoadFramebufferEntryPoints()
{
    using namespace glfn;
    // Cleared first, so the early return below also answers false after an earlier call that
    // succeeded.
    g_framebuffersLoaded = false;
    // A context below 3.0 names them only through its extensions.
    const bool core = SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object") == SDL_TRUE;
    // The EXT framebuffer extension has no blit of its own, so both extensions are required here;
    // the ARB one includes it.
    const bool ext = SDL_GL_ExtensionSupported("GL_EXT_framebuffer_object") == SDL_TRUE &&
                     SDL_GL_ExtensionSupported("GL_EXT_framebuffer_blit") == SDL_TRUE;
    int major = 0;
    // atoi stops at the first character that is no digit, so "3.3.0" gives 3 and "2.1" gives 2. A
    // null version string leaves major at 0.
    if (const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION)))
        major = std::atoi(version);
    // Asked before any lookup because some platforms, GLX among them, can return a non-null
    // address for a function the context does not support. A 2.1 context with EXT framebuffer
    // objects but no EXT blit, and no ARB extension, ends here.
    if (!core && !ext && major < 3)
        return false;
    GenFramebuffers =
        LoadEither<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers", "glGenFramebuffersEXT");
    DeleteFramebuffers =
        LoadEither<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers", "glDeleteFramebuffersEXT");
    BindFramebuffer =
        LoadEither<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer", "glBindFramebufferEXT");
    FramebufferTexture2D = LoadEither<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D",
                                                                     "glFramebufferTexture2DEXT");
    CheckFramebufferStatus = LoadEither<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(
        "glCheckFramebufferStatus", "glCheckFramebufferStatusEXT");
    BlitFramebuffer =
        LoadEither<PFNGLBLITFRAMEBUFFERPROC>("glBlitFramebuffer", "glBlitFramebufferEXT");
    // One missing function makes the whole set unusable, though the pointers that were found stay
    // set.
    g_framebuffersLoaded = GenFramebuffers && DeleteFramebuffers && BindFramebuffer &&
                           FramebufferTexture2D && CheckFramebufferStatus && BlitFramebuffer;
    return g_framebuffersLoaded;
}

// While this is false, EnsureTarget makes no off-screen picture and RenderFrame draws straight to
// the window and swaps it.
bool HaveFramebufferEntryPoints()
{
    return g_framebuffersLoaded;
}

const char* GLErrorName(unsigned code)
{
    // The codes are the decimal values of the GL constants, 1280 being 0x0500. Others, such as
    // 1286 for an invalid framebuffer operation, give "UNKNOWN".
    switch (code)
    {
    case 0:
        return "";
    case 1280:
        return "GL_INVALID_ENUM";
    case 1281:
        return "GL_INVALID_VALUE";
    case 1282:
        return "GL_INVALID_OPERATION";
    case 1285:
        return "GL_OUT_OF_MEMORY";
    default:
        return "UNKNOWN";
    }
}

void CheckGLError(const char* name, const char* tag)
{
    // glGetError also clears the error it returns, and errors wait until they are read, so the one
    // logged may come from a call before the named one. EnsureTarget uses this to take a pending
    // error before its own glGetError test.
    const GLenum code = glGetError();
    if (code == GL_NO_ERROR)
        return;
    // A null tag is printed as empty text, since passing null to %s is undefined. Code 1281 with
    // the name "glReadPixels" logs 'GL_INVALID_VALUE' : {glReadPixels : tag}.
    if (name)
        Printf("GLError := '%s' : {%s : %s}\n", GLErrorName(code), name, tag ? tag : "");
    else
        Printf("GLError := '%s' : {%s}\n", GLErrorName(code), tag ? tag : "");
}
