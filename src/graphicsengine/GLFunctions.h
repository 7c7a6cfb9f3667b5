// The GL 2 entry points looked up at start-up, and the readable GL error check.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace glfn
{
extern PFNGLACTIVETEXTUREPROC ActiveTexture;
extern PFNGLCOMPRESSEDTEXIMAGE2DPROC CompressedTexImage2D;
extern PFNGLBINDBUFFERPROC BindBuffer;
extern PFNGLBUFFERDATAPROC BufferData;
extern PFNGLDELETEBUFFERSPROC DeleteBuffers;
extern PFNGLGENBUFFERSPROC GenBuffers;
extern PFNGLATTACHSHADERPROC AttachShader;
extern PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation;
extern PFNGLCOMPILESHADERPROC CompileShader;
extern PFNGLCREATEPROGRAMPROC CreateProgram;
extern PFNGLCREATESHADERPROC CreateShader;
extern PFNGLDELETESHADERPROC DeleteShader;
extern PFNGLDELETEPROGRAMPROC DeleteProgram;
extern PFNGLDISABLEVERTEXATTRIBARRAYPROC DisableVertexAttribArray;
extern PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
extern PFNGLGETPROGRAMIVPROC GetProgramiv;
extern PFNGLGETSHADERIVPROC GetShaderiv;
extern PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog;
extern PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog;
extern PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
extern PFNGLLINKPROGRAMPROC LinkProgram;
extern PFNGLSHADERSOURCEPROC ShaderSource;
extern PFNGLUNIFORM4FPROC Uniform4f;
extern PFNGLUNIFORM1IPROC Uniform1i;
extern PFNGLUNIFORM1FPROC Uniform1f;
extern PFNGLUNIFORMMATRIX4FVPROC UniformMatrix4fv;
extern PFNGLUSEPROGRAMPROC UseProgram;
extern PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
extern PFNGLBINDFRAGDATALOCATIONPROC BindFragDataLocation;
// Framebuffer objects (GL 3.0, ARB or EXT): the retained frame's target. Optional.
extern PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
extern PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers;
extern PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
extern PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D;
extern PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus;
extern PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer;
} // namespace glfn

// Looks the 29 entry points up in order through SDL; stops at the first missing one, logs
// SDL's error text and answers false. Needs a current GL context.
bool LoadGLEntryPoints();
// True once every entry point is set (the draw paths do nothing without them).
bool HaveGLEntryPoints();
// Looks up the framebuffer-object entry points (core names first, then the EXT ones); false,
// with none of them set, when the context lacks framebuffer objects or blits.
bool LoadFramebufferEntryPoints();
bool HaveFramebufferEntryPoints();

// The log line for a GL error code (tests); empty for 0.
const char* GLErrorName(unsigned code);
// Reads one pending GL error and logs it with the call's name (may be null) and a tag.
void CheckGLError(const char* name, const char* tag);

#define GFX_STR2(x) #x
#define GFX_STR(x) GFX_STR2(x)
#define GFX_TAG __FILE__ ":" GFX_STR(__LINE__)
