// The draw paths: textured mesh lists, multiply-blended sprites, text quads and primitives.
#include "graphicsengine/GLFunctions.h"
#include "graphicsengine/GLGraphicsEngine.h"
#include "graphicsengine/RenderGlobals.h"
#include "graphicsengine/ShaderPrograms.h"
#include "graphicsengine/StateManager.h"
#include "graphicsengine/Texture.h"

namespace
{
// Replaces the whole content of the shared stream buffer, so only the latest upload can be drawn
// from. The buffer stays bound on return, which SetVertexLayout needs.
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

// Takes a snapshot of the current blend, mask and viewport state, so callers must set the blend
// state first; later changes do not reach the command. Count, stride and values are left for the
// caller to fill in.
gfx::DrawCommand GLGraphicsEngine::BeginCommand(gfx::DrawCommand::Kind kind,
                                                const ShaderProgram* program,
                                                const Matrix4x3& model,
                                                const Matrix4x3& projection) const
{
    gfx::DrawCommand c;
    c.kind = kind;
    c.program = program;
    c.blend = StateManager::IsBlendEnabled();
    StateManager::GetBlendFunc(c.blendSource, c.blendDestination);
    c.colourMask = uint8_t(StateManager::GetColourMask());
    StateManager::GetViewport(c.viewport);
    gfx::ToGL(projection, c.projection);
    gfx::ToGL(model, c.model);
    return c;
}

void GLGraphicsEngine::Submit(gfx::DrawCommand& command, const void* vertices, MeshList* own,
                              const ImagePtr& image)
{
    if (image)
    {
        // The command holds a bare pointer; when recording, the ImagePtr goes to the list as well
        // to keep the picture alive. The stamp is read now, so it tells which state of the picture
        // this draw meant.
        command.image = image.get();
        command.imageStamp = image->GetStamp();
        image->NoteUse();
    }
    // Nothing reaches GL while recording. The list copies the vertices, so a caller may reuse its
    // buffer, such as m_scrollBuffers, straight afterwards, and `own` is not needed.
    if (m_recording)
    {
        m_recorded.Add(command, vertices, image);
        return;
    }
    Execute(command, command.image, vertices, command.count, own);
}

// Draws one command at once, from the mesh's own buffer if there is one and from the stream buffer
// otherwise. It sets and clears the vertex layout each time, so it leaves no attribute enabled.
// `texture` counts only when `image` is null.
void GLGraphicsEngine::Execute(const gfx::DrawCommand& c, Image* image, const void* vertices,
                               int count, MeshList* own, GLuint texture)
{
    if (!Prepare(c, image, texture, count))
        return;
    if (own)
        own->BindOrCreate();
    else
        Stream(vertices, size_t(count) * size_t(c.stride));
    // The attribute pointers refer to whichever buffer is bound at this moment, so this must
    // follow the binding above.
    SetVertexLayout(c.kind, c.stride);
    glDrawArrays(GL_TRIANGLES, 0, count);
    EndVertexLayout();
}

void GLGraphicsEngine::ExecuteStreamed(const gfx::DrawCommand& c, int count)
{
    // A stride of 0 is passed on as a count of 0, so Prepare returns false before the division
    // below. A clear still runs, because Prepare handles it before looking at the count.
    if (!Prepare(c, c.image, 0, c.stride > 0 ? count : 0))
        return;
    // The frame's vertices are in the stream buffer as the list holds them: the layout stays
    // set while the draws' kind stays the same, and each draw names its first vertex.
    if (m_streamLayout.kind != c.kind || m_streamLayout.stride != c.stride)
    {
        SetVertexLayout(c.kind, c.stride);
        m_streamLayout = {c.kind, c.stride};
    }
    // The division is exact because the list places each command's vertices at a multiple of its
    // stride: with a stride of 16, byte 480 is vertex 30.
    glDrawArrays(GL_TRIANGLES, GLint(c.first / size_t(c.stride)), count);
}

// Uploads the vertices of all the list's commands at once and must come before the frame's
// ExecuteStreamed calls. Execute must not run in between: it can overwrite the stream buffer, and
// it switches off the attributes that m_streamLayout still reports as set.
void GLGraphicsEngine::BeginStreamedFrame(const gfx::DrawList& list)
{
    const std::vector<uint8_t>& bytes = list.Bytes();
    Stream(bytes.data(), bytes.size());
    m_streamLayout = {};
}

void GLGraphicsEngine::EndStreamedFrame()
{
    // A stride of 0 means that no draw has set a layout, as in a frame of clears alone. The buffer
    // is unbound below in either case, since BeginStreamedFrame bound it.
    if (m_streamLayout.stride != 0)
        EndVertexLayout();
    m_streamLayout = {};
    glfn::BindBuffer(GL_ARRAY_BUFFER, 0);
}

// Sets the state a command needs and returns whether triangles are left to draw. A clear is
// carried out right here and returns false, as does a command without vertices or program.
bool GLGraphicsEngine::Prepare(const gfx::DrawCommand& c, Image* image, GLuint texture, int count)
{
    StateManager::SetViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
    // Set before the clear too, because glClear obeys the colour mask. Each bit switches one
    // channel: 7 turns on the first three and leaves the fourth off.
    StateManager::SetColourMask(c.colourMask & 1, c.colourMask & 2, c.colourMask & 4,
                                c.colourMask & 8);
    StateManager::SetBlendEnabled(c.blend);
    // The factors have no effect while blending is off, so the previous ones are left in place.
    if (c.blend)
        StateManager::SetBlendFunc(c.blendSource, c.blendDestination);
    if (c.kind == gfx::DrawCommand::kClear)
    {
        CheckGLError(nullptr, GFX_TAG);
        StateManager::SetClearColour(c.values[0], c.values[1], c.values[2], c.values[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        return false;
    }
    if (count <= 0 || !c.program)
        return false;
    const ShaderProgram& program = *c.program;
    // Uniforms are written to the program in use, so this has to come before all the SetUniform
    // calls below.
    StateManager::UseProgram(program.program);
    if (c.kind != gfx::DrawCommand::kPrimitives)
        StateManager::SetUniform1i(program.Diffuse, 0);
    // Modulation is a colour for meshes and a single scale for text. RenderText fills values[0]
    // only for font pages, so a 0 there means that the program in use expects no scale and the
    // uniform is skipped.
    if (c.kind == gfx::DrawCommand::kMesh)
        StateManager::SetUniform4f(program.Modulation, c.values[0], c.values[1], c.values[2],
                                   c.values[3], true);
    else if (c.kind == gfx::DrawCommand::kText && c.values[0] != 0.0f)
        StateManager::SetUniform1f(program.Modulation, c.values[0]);
    StateManager::SetUniformMatrix4(program.P, c.projection);
    StateManager::SetUniformMatrix4(program.VM, c.model);
    if (c.kind != gfx::DrawCommand::kPrimitives)
    {
        // Without an image the bare texture name is bound on unit 0, the unit that Diffuse was set
        // to above. ExecuteStreamed passes 0 for it, which is GL's name for no texture.
        if (image)
        {
            image->BindTexture();
        }
        else
        {
            ActiveTU(0);
            SetTU_Enable();
            SetTU_Texture(texture);
        }
    }
    return true;
}

namespace
{
// The attributes of each kind's vertex layout: position, then texture coordinates and colour
// as the kind has them.
struct Attribute
{
    GLuint index;
    GLint size;
    GLenum type;
    GLboolean normalised;
    uintptr_t offset;
};
constexpr Attribute kPosition{kAttribPosition, 2, GL_FLOAT, GL_FALSE, 0};
constexpr Attribute kTexcoord{kAttribTexcoord, 2, GL_FLOAT, GL_FALSE, 8};
constexpr Attribute kMeshLayout[] = {kPosition, kTexcoord};
// Two floats each for position and texture coordinates put the colour at byte 16. Its bytes are
// normalised, so 255 reaches the shader as 1.0. These offsets must match the fields of TextVertex.
constexpr Attribute kTextLayout[] = {
    kPosition, kTexcoord, {kAttribColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16}};
constexpr Attribute kFlatLayout[] = {kPosition,
                                     {kAttribFlatColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, 8}};

// The attribute indices a kind uses, as bits.
unsigned LayoutMask(gfx::DrawCommand::Kind kind)
{
    // 7 stands for indices 0 to 2 and 3 for indices 0 and 1. The kAttrib numbers used in the
    // layouts above must agree with these bits, or an attribute is given a pointer but never
    // enabled.
    return kind == gfx::DrawCommand::kText ? 7u : 3u;
}
} // namespace

// Needs the vertex buffer to be bound already. `stride` is the size of a whole vertex, and the
// offsets count from the start of the buffer, so a streamed draw picks its vertices by first index
// alone.
void GLGraphicsEngine::SetVertexLayout(gfx::DrawCommand::Kind kind, int stride)
{
    const Attribute* layout = kind == gfx::DrawCommand::kMesh   ? kMeshLayout
                              : kind == gfx::DrawCommand::kText ? kTextLayout
                                                                : kFlatLayout;
    const unsigned used = LayoutMask(kind);
    for (size_t a = 0; a < (kind == gfx::DrawCommand::kText ? 3u : 2u); ++a)
        glfn::VertexAttribPointer(layout[a].index, layout[a].size, layout[a].type,
                                  layout[a].normalised, stride, GFX_OFFSET(layout[a].offset));
    for (GLuint index = 0; index < 3; ++index)
    {
        const bool want = (used >> index) & 1u;
        // Only differences from m_enabledAttributes cost a GL call: going from text (7) to mesh
        // (3) just disables index 2. The field must therefore match GL's real state at all times.
        if (want != bool((m_enabledAttributes >> index) & 1u))
            want ? glfn::EnableVertexAttribArray(index) : glfn::DisableVertexAttribArray(index);
    }
    m_enabledAttributes = used;
}

void GLGraphicsEngine::EndVertexLayout()
{
    for (GLuint index = 0; index < 3; ++index)
        if ((m_enabledAttributes >> index) & 1u)
            glfn::DisableVertexAttribArray(index);
    m_enabledAttributes = 0;
    glfn::BindBuffer(GL_ARRAY_BUFFER, 0);
}

// Takes its vertices from `own` if given, otherwise from `vertices`. The caller must have set
// blending beforehand, since it decides the program here and is copied into the command.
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
    // `program` refers to one of the global programs, so its address stays usable in a command
    // that is recorded now and drawn later.
    gfx::DrawCommand c = BeginCommand(gfx::DrawCommand::kMesh, &program, model, projection);
    c.values[0] = colour.r / 255.0f;
    c.values[1] = colour.g / 255.0f;
    c.values[2] = colour.b / 255.0f;
    c.values[3] = colour.a / 255.0f;
    c.count = count;
    c.stride = sizeof(MeshVertex);
    // The vertices of `own` are passed along with it because recording copies them, while an
    // immediate draw uses the buffer of `own`.
    Submit(c, own ? static_cast<const void*>(own->vertices.data()) : vertices, own,
           texture.GetImage());
}

void GLGraphicsEngine::RenderSprite(const Texture& texture, const Colour& colour,
                                    const Matrix4x3& model, const Matrix4x3& projection)
{
    const TextureMeshPtr mesh = texture.GetMesh();
    if (!mesh)
        return;
    // The opaque part goes first, so the translucent part blends over it.
    if (MeshList* opaque = mesh->Opaque())
    {
        // Opaque texels need blending only when the colour itself fades them, so at alpha 255 it
        // stays off unless g_forceBlend is set.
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
    // The At variants add the camera offset to the model and then do the same as their namesakes;
    // calling RenderSprite directly leaves the offset out.
    RenderSprite(texture, colour, ApplyCameraOffset(model, m_cameraOffset), projection);
}

void GLGraphicsEngine::RenderSpriteMultiplied(const Texture& texture, const Colour& colour,
                                              const Matrix4x3& model, const Matrix4x3& projection)
{
    const TextureMeshPtr mesh = texture.GetMesh();
    if (!mesh)
        return;
    StateManager::SetBlendEnabled(true);
    // The result is destination * (source + source alpha): a destination of 0.5 with source 0.25
    // and alpha 0.5 gives 0.375. Blending is on for the opaque list too, as the effect needs what
    // is already drawn.
    StateManager::SetBlendFunc(GL_DST_COLOR, GL_SRC_ALPHA);
    if (MeshList* opaque = mesh->Opaque())
        DrawMeshList(texture, colour, model, projection, opaque, nullptr, opaque->Count());
    if (MeshList* translucent = mesh->Translucent())
        DrawMeshList(texture, colour, model, projection, translucent, nullptr,
                     translucent->Count());
    // Puts back ordinary alpha blending, not whatever was set before. The other paths here only
    // switch blending on or off and would otherwise inherit the multiply factors. Commands already
    // recorded keep their own copy.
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
    // Drawn opaque first, as in RenderSprite, although the parameters come the other way round.
    // The null `own` makes DrawMeshList use the caller's vertices.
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
    const ImagePtr& image = texture.GetImage();
    const bool packed = image && image->IsFontPage();
    const ShaderProgram& program = packed ? g_packedAlphaProgram : g_vertexColouredProgram;
    if (!program.program)
        return;
    gfx::DrawCommand c = BeginCommand(gfx::DrawCommand::kText, &program, model, projection);
    // The width of one texel in texture coordinates: a page 256 wide gives 0.00390625. A width of
    // 0 leaves the value at 0, and Prepare then sends no scale.
    if (packed && image->GetWidth() > 0)
        c.values[0] = 1.0f / float(image->GetWidth());
    c.count = count;
    c.stride = sizeof(TextVertex);
    Submit(c, vertices, nullptr, image);
}

void GLGraphicsEngine::RenderTextAt(const Texture& texture, const Matrix4x3& model,
                                    const Matrix4x3& projection, const TextVertex* vertices,
                                    int count)
{
    RenderText(texture, ApplyCameraOffset(model, m_cameraOffset), projection, vertices, count);
}

void GLGraphicsEngine::DrawPrimitives(const PrimitiveVertex* vertices, int count,
                                      const Matrix4x3& model, const Matrix4x3& projection)
{
    if (count <= 0 || !IsOpen() || !HaveGLEntryPoints() || !g_flatProgram.program)
        return;
    // Blending is on for every primitive, so the alpha in the vertex colours takes effect even
    // after an opaque sprite has switched it off.
    StateManager::SetBlendEnabled(true);
    gfx::DrawCommand c =
        BeginCommand(gfx::DrawCommand::kPrimitives, &g_flatProgram, model, projection);
    c.count = count;
    c.stride = sizeof(PrimitiveVertex);
    Submit(c, vertices, nullptr, nullptr);
}

void RenderPrimitives(std::vector<PrimitiveVertex>&& vertices, const Matrix4x3& model,
                      const Matrix4x3& projection)
{
    // Moving into a local empties the caller's vector and frees the memory on return. That is
    // early enough, since Submit has by then either copied the vertices into the list or uploaded
    // them.
    std::vector<PrimitiveVertex> owned = std::move(vertices);
    // Without an engine instance the vertices are simply dropped. The cast is unchecked, so the
    // instance must be a GLGraphicsEngine.
    if (auto* engine = static_cast<GLGraphicsEngine*>(GLGraphicsEngine::GetInstance()))
        engine->DrawPrimitives(owned.data(), int(owned.size()), model, projection);
}
