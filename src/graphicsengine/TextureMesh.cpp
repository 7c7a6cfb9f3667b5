// Texture geometry: quads, mesh blocks and the per-list vertex buffers.
#include "graphicsengine/TextureMesh.h"

#include "graphicsengine/ByteReader.h"
#include "graphicsengine/GLFunctions.h"

#include <cstring>

// Keeps a texture's geometry as up to two triangle lists in memory and uploads each to its own GL
// buffer on demand. Vertices arrive through the quad constructors, which fill the translucent
// list, through the setters, or through FromBlock, whose layout WriteBlock mirrors. BindOrCreate
// uploads once and afterwards only binds, so changed vertices show only after DeleteBuffer; the
// setters and MakeOpaque call it for that reason.
bool MeshList::BindOrCreate()
{
    if (!HaveGLEntryPoints())
        return false;
    if (vertexBuffer != 0)
    {
        glfn::BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        return false;
    }
    glfn::GenBuffers(1, &vertexBuffer);
    glfn::BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glfn::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)),
                     vertices.data(), GL_STATIC_DRAW);
    return true;
}

void MeshList::DeleteBuffer()
{
    // Without GL entry points the handle is just forgotten. The vertices stay, so the next
    // BindOrCreate can upload them again.
    if (vertexBuffer != 0 && HaveGLEntryPoints())
        glfn::DeleteBuffers(1, &vertexBuffer);
    vertexBuffer = 0;
}

TextureMesh::TextureMesh(int width, int height) : m_width(width), m_height(height)
{
    // The halving is done in integers: a width of 5 gives w = 2, so the quad spans 4 units while
    // m_width stays 5.
    const float w = float(width / 2), h = float(height / 2);
    SetTranslucent(
        {{-w, h, 0, 1}, {w, h, 1, 1}, {w, -h, 1, 0}, {w, -h, 1, 0}, {-w, -h, 0, 0}, {-w, h, 0, 1}});
}

TextureMesh::TextureMesh(int left, int right, int bottom, int top, float x, float y, float su,
                         float sv)
    : m_width(right - left), m_height(bottom - top)
{
    const float w = float(right - left), h = float(bottom - top);
    // Texel edges become texture coordinates: left = 64 with su = 1/256 gives ul = 0.25. The edge
    // at y + h takes the bottom coordinate, the edge at y the top one.
    const float ul = left * su, ur = right * su, vb = bottom * sv, vt = top * sv;
    SetTranslucent({{x, y + h, ul, vb},
                    {x + w, y + h, ur, vb},
                    {x + w, y, ur, vt},
                    {x + w, y, ur, vt},
                    {x, y, ul, vt},
                    {x, y + h, ul, vb}});
}

TextureMesh::~TextureMesh()
{
    DeleteBuffers();
}

void TextureMesh::SetOpaque(std::vector<MeshVertex> vertices)
{
    m_opaque.DeleteBuffer();
    m_opaque.vertices = std::move(vertices);
    m_hasOpaque = true;
}

void TextureMesh::SetTranslucent(std::vector<MeshVertex> vertices)
{
    m_translucent.DeleteBuffer();
    m_translucent.vertices = std::move(vertices);
    m_hasTranslucent = true;
}

void TextureMesh::MakeOpaque()
{
    if (!m_hasTranslucent || m_hasOpaque)
        return;
    // The buffer does not move with the vertices; left here, it would linger on a list that is no
    // longer shown.
    m_translucent.DeleteBuffer();
    SetOpaque(std::move(m_translucent.vertices));
    m_translucent.vertices.clear();
    m_hasTranslucent = false;
}

void TextureMesh::DeleteBuffers()
{
    m_opaque.DeleteBuffer();
    m_translucent.DeleteBuffer();
}

std::unique_ptr<TextureMesh> TextureMesh::FromBlock(const void* block, size_t size)
{
    const gfx::ByteReader r(block, size);
    int16_t w, h, a, b;
    if (!r.I16(4, w) || !r.I16(6, h) || !r.I16(8, a) || !r.I16(10, b) || a < 0 || b < 0)
        return nullptr;
    // A triangle is three 16-byte vertices, hence 48 bytes: a = 2 and b = 1 need 144 bytes after
    // the 12-byte header.
    const int64_t opaqueBytes = 48 * int64_t(a), translucentBytes = 48 * int64_t(b);
    if (!r.Fits(12, opaqueBytes + translucentBytes))
        return nullptr;
    auto readList = [&](int64_t offset, int vertexCount)
    {
        std::vector<MeshVertex> v(static_cast<size_t>(vertexCount));
        if (vertexCount > 0)
            std::memcpy(v.data(), r.Data() + offset, size_t(vertexCount) * sizeof(MeshVertex));
        return v;
    };
    auto mesh = std::make_unique<TextureMesh>();
    mesh->m_width = w;
    mesh->m_height = h;
    // A count of zero leaves the list absent, so its accessor returns null instead of an empty
    // list.
    if (a > 0)
        mesh->SetOpaque(readList(12, 3 * a));
    if (b > 0)
        mesh->SetTranslucent(readList(12 + opaqueBytes, 3 * b));
    return mesh;
}

std::vector<uint8_t> TextureMesh::WriteBlock() const
{
    // Only whole triangles are written: 7 vertices count as 2 triangles and the last vertex is
    // dropped.
    const int a = m_hasOpaque ? m_opaque.Count() / 3 : 0;
    const int b = m_hasTranslucent ? m_translucent.Count() / 3 : 0;
    std::vector<uint8_t> out(12 + size_t(48) * (a + b), 0);
    auto put16 = [&](size_t at, int v)
    {
        out[at] = uint8_t(v);
        out[at + 1] = uint8_t(v >> 8);
    };
    put16(4, m_width);
    put16(6, m_height);
    put16(8, a);
    put16(10, b);
    if (a)
        std::memcpy(&out[12], m_opaque.vertices.data(), size_t(a) * 48);
    if (b)
        std::memcpy(&out[12 + size_t(a) * 48], m_translucent.vertices.data(), size_t(b) * 48);
    return out;
}
