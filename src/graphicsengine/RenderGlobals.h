// Values shared across the rendering subsystem: frame counter, force-blend flag, stream buffer.
#pragma once

#include <GL/gl.h>
#include <cstdint>

namespace gfx
{
// Incremented once per presented frame; images compare it with their last use.
extern int32_t g_frameCounter;
// While true every mesh is drawn with blending (the off-screen layer passes).
extern bool g_forceBlend;
// The GL buffer all per-call vertices are streamed through (0 without a GL context).
extern GLuint g_streamVertexBuffer;
} // namespace gfx
