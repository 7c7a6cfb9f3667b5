// The draw paths: textured mesh lists, multiply-blended sprites, text quads and primitives.
#include "graphicsengine/GLFunctions.h"
#include "graphicsengine/GLGraphicsEngine.h"
#include "graphicsengine/RenderGlobals.h"
#include "graphicsengine/ShaderPrograms.h"
#include "graphicsengine/StateManager.h"
#include "graphicsengine/Texture.h"

namespace
{
void SetMatrices(const ShaderProgram& program, const Matrix4x3& model, const Matrix4x3& projection)
{
    float m[16];
    gfx::ToGL(projection, m);
    StateManager::SetUniformMatrix4(program.P, m);
    gfx::ToGL(model, m);
    StateManager::SetUniformMatrix4(program.VM, m);
}

void BindImage(const Texture& texture)
{
    if (const ImagePtr& image = texture.GetImage(); image)
    {
        image->Bind();
    }
    else
    {
        ActiveTU(0);
        SetTU_Enable();
        SetTU_Texture(0);
    }
}

void Stream(const void* data, size_t bytes)
{
    glfn::BindBuffer(GL_ARRAY_BUFFER, gfx::g_streamVertexBuffer);
    glfn::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STREAM_DRAW);
}

// A draw leaves its program in use: the next draw with the same program does not switch (every
// path names its own program), which a software rasterizer would otherwise validate again on
// each of a screen's hundreds of draws.
#define GFX_OFFSET(n) reinterpret_cast<const void*>(static_cast<uintptr_t>(n))
} // namespace

void GLGraphicsEngine::DrawMeshList(const Texture& texture, const Colour& colour,
                                    const Matrix4x3& model, const Matrix4x3& projection,
                                    MeshList* own, const MeshVertex* vertices, int count)
{
    if (count <= 0 || !IsOpen() || !HaveGLEntryPoints())
        return;
    const ShaderProgram& program = texture.UsesAlphaThreshold() && StateManager::IsBlendEnabled()
                                       ? g_alphaThresholdProgram
                                       : g_texturedProgram;
    if (!program.program)
        return;
    StateManager::UseProgram(program.program);
    StateManager::SetUniform4f(program.Modulation, colour.r / 255.0f, colour.g / 255.0f,
                               colour.b / 255.0f, colour.a / 255.0f, true);
    StateManager::SetUniform1i(program.Diffuse, 0);
    SetMatrices(program, model, projection);
    BindImage(texture);
    if (own)
        own->BindOrCreate();
    else
        Stream(vertices, size_t(count) * sizeof(MeshVertex));
    glfn::VertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              GFX_OFFSET(0));
    glfn::VertexAttribPointer(kAttribTexcoord, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              GFX_OFFSET(8));
    glfn::EnableVertexAttribArray(kAttribPosition);
    glfn::EnableVertexAttribArray(kAttribTexcoord);
    glDrawArrays(GL_TRIANGLES, 0, count);
    glfn::DisableVertexAttribArray(kAttribPosition);
    glfn::DisableVertexAttribArray(kAttribTexcoord);
    glfn::BindBuffer(GL_ARRAY_BUFFER, 0);
}

void GLGraphicsEngine::RenderSprite(const Texture& texture, const Colour& colour,
                                    const Matrix4x3& model, const Matrix4x3& projection)
{
    const TextureMeshPtr mesh = texture.GetMesh();
    if (!mesh)
        return;
    if (MeshList* opaque = mesh->Opaque())
    {
        StateManager::SetBlendEnabled(gfx::g_forceBlend || colour.a < 255);
        DrawMeshList(texture, colour, model, projection, opaque, nullptr, opaque->Count());
    }
    if (MeshList* translucent = mesh->Translucent())
    {
        StateManager::SetBlendEnabled(true);
        DrawMeshList(texture, colour, model, projection, translucent, nullptr,
                     translucent->Count());
    }
}

void GLGraphicsEngine::RenderSpriteAt(const Texture& texture, const Colour& colour,
                                      const Matrix4x3& model, const Matrix4x3& projection)
{
    RenderSprite(texture, colour, ApplyCameraOffset(model, m_cameraOffset), projection);
}

void GLGraphicsEngine::RenderSpriteMultiplied(const Texture& texture, const Colour& colour,
                                              const Matrix4x3& model, const Matrix4x3& projection)
{
    const TextureMeshPtr mesh = texture.GetMesh();
    if (!mesh)
        return;
    StateManager::SetBlendEnabled(true);
    StateManager::SetBlendFunc(GL_DST_COLOR, GL_SRC_ALPHA);
    if (MeshList* opaque = mesh->Opaque())
        DrawMeshList(texture, colour, model, projection, opaque, nullptr, opaque->Count());
    if (MeshList* translucent = mesh->Translucent())
        DrawMeshList(texture, colour, model, projection, translucent, nullptr,
                     translucent->Count());
    StateManager::SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void GLGraphicsEngine::RenderSpriteMultipliedAt(const Texture& texture, const Colour& colour,
                                                const Matrix4x3& model, const Matrix4x3& projection)
{
    RenderSpriteMultiplied(texture, colour, ApplyCameraOffset(model, m_cameraOffset), projection);
}

void GLGraphicsEngine::RenderMeshPair(const Texture& texture, const Colour& colour,
                                      const Matrix4x3& model, const Matrix4x3& projection,
                                      const MeshVertex* translucent, int translucentCount,
                                      const MeshVertex* opaque, int opaqueCount)
{
    if (opaque && opaqueCount > 0)
    {
        StateManager::SetBlendEnabled(gfx::g_forceBlend || colour.a < 255);
        DrawMeshList(texture, colour, model, projection, nullptr, opaque, opaqueCount);
    }
    if (translucent && translucentCount > 0)
    {
        StateManager::SetBlendEnabled(true);
        DrawMeshList(texture, colour, model, projection, nullptr, translucent, translucentCount);
    }
}

void GLGraphicsEngine::RenderMeshPairAt(const Texture& texture, const Colour& colour,
                                        const Matrix4x3& model, const Matrix4x3& projection,
                                        const MeshVertex* translucent, int translucentCount,
                                        const MeshVertex* opaque, int opaqueCount)
{
    RenderMeshPair(texture, colour, ApplyCameraOffset(model, m_cameraOffset), projection,
                   translucent, translucentCount, opaque, opaqueCount);
}

void GLGraphicsEngine::RenderText(const Texture& texture, const Matrix4x3& model,
                                  const Matrix4x3& projection, const TextVertex* vertices,
                                  int count)
{
    if (count <= 0 || !vertices || !IsOpen() || !HaveGLEntryPoints())
        return;
    StateManager::SetBlendEnabled(true);
    const ImagePtr image = texture.GetImage();
    const bool packed = image && image->IsFontPage();
    const ShaderProgram& program = packed ? g_packedAlphaProgram : g_vertexColouredProgram;
    if (!program.program)
        return;
    StateManager::UseProgram(program.program);
    StateManager::SetUniform1i(program.Diffuse, 0);
    if (packed && image->GetWidth() > 0)
        StateManager::SetUniform1f(program.Modulation, 1.0f / float(image->GetWidth()));
    SetMatrices(program, model, projection);
    BindImage(texture);
    Stream(vertices, size_t(count) * sizeof(TextVertex));
    glfn::VertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, sizeof(TextVertex),
                              GFX_OFFSET(0));
    glfn::VertexAttribPointer(kAttribTexcoord, 2, GL_FLOAT, GL_FALSE, sizeof(TextVertex),
                              GFX_OFFSET(8));
    glfn::VertexAttribPointer(kAttribColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(TextVertex),
                              GFX_OFFSET(16));
    glfn::EnableVertexAttribArray(kAttribPosition);
    glfn::EnableVertexAttribArray(kAttribTexcoord);
    glfn::EnableVertexAttribArray(kAttribColour);
    glDrawArrays(GL_TRIANGLES, 0, count);
    glfn::DisableVertexAttribArray(kAttribPosition);
    glfn::DisableVertexAttribArray(kAttribTexcoord);
    glfn::DisableVertexAttribArray(kAttribColour);
    glfn::BindBuffer(GL_ARRAY_BUFFER, 0);
}

void GLGraphicsEngine::RenderTextAt(const Texture& texture, const Matrix4x3& model,
                                    const Matrix4x3& projection, const TextVertex* vertices,
                                    int count)
{
    RenderText(texture, ApplyCameraOffset(model, m_cameraOffset), projection, vertices, count);
}

void RenderPrimitives(std::vector<PrimitiveVertex>&& vertices, const Matrix4x3& model,
                      const Matrix4x3& projection)
{
    std::vector<PrimitiveVertex> owned = std::move(vertices);
    IGraphicsEngine* engine = GLGraphicsEngine::GetInstance();
    if (owned.empty() || !engine || !HaveGLEntryPoints() || !g_flatProgram.program)
        return;
    StateManager::SetBlendEnabled(true);
    StateManager::UseProgram(g_flatProgram.program);
    SetMatrices(g_flatProgram, model, projection);
    Stream(owned.data(), owned.size() * sizeof(PrimitiveVertex));
    glfn::VertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, sizeof(PrimitiveVertex),
                              GFX_OFFSET(0));
    glfn::VertexAttribPointer(kAttribFlatColour, 4, GL_UNSIGNED_BYTE, GL_TRUE,
                              sizeof(PrimitiveVertex), GFX_OFFSET(8));
    glfn::EnableVertexAttribArray(kAttribPosition);
    glfn::EnableVertexAttribArray(kAttribFlatColour);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(owned.size()));
    glfn::DisableVertexAttribArray(kAttribPosition);
    glfn::DisableVertexAttribArray(kAttribFlatColour);
    glfn::BindBuffer(GL_ARRAY_BUFFER, 0);
}
