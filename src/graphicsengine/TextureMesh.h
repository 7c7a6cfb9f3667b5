// The geometry of a texture: an opaque and a translucent triangle list, each optional.
#pragma once

#include <GL/gl.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// x, y in virtual units; u, v texture coordinates (16 bytes).
struct MeshVertex
{
    float x, y, u, v;
};

// One triangle list; the vertices are always owned. The GL buffer is made on first draw.
struct MeshList
{
    std::vector<MeshVertex> vertices;
    GLuint vertexBuffer = 0;

    int Count() const { return static_cast<int>(vertices.size()); }
    // Binds the list's vertex buffer, creating and filling it first when there is none;
    // true when it was created.
    bool BindOrCreate();
    void DeleteBuffer();
};

class TextureMesh
{
public:
    TextureMesh() = default;
    // A quad centred on (0, 0) with integer half extents (an odd size loses one unit).
    TextureMesh(int width, int height);
    // The quad (x, y)..(x + right - left, y + bottom - top) showing the texel region, with
    // texture coordinates scaled by (su, sv).
    TextureMesh(int left, int right, int bottom, int top, float x, float y, float su, float sv);
    ~TextureMesh();
    TextureMesh(const TextureMesh&) = delete;
    TextureMesh& operator=(const TextureMesh&) = delete;

    // The mesh block: 4 unread bytes, int16 width, height, A opaque and B translucent
    // triangles, then 3A and 3B vertices. Null when the block does not fit its size.
    static std::unique_ptr<TextureMesh> FromBlock(const void* block, size_t size);
    std::vector<uint8_t> WriteBlock() const;

    MeshList* Opaque() { return m_hasOpaque ? &m_opaque : nullptr; }
    MeshList* Translucent() { return m_hasTranslucent ? &m_translucent : nullptr; }
    const MeshList* Opaque() const { return m_hasOpaque ? &m_opaque : nullptr; }
    const MeshList* Translucent() const { return m_hasTranslucent ? &m_translucent : nullptr; }
    void SetOpaque(std::vector<MeshVertex> vertices);
    void SetTranslucent(std::vector<MeshVertex> vertices);
    // The translucent list becomes the opaque list (drawn without blending); for geometry
    // whose every texel is opaque. Nothing happens when there is an opaque list already.
    void MakeOpaque();
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetSize(int w, int h)
    {
        m_width = w;
        m_height = h;
    }
    // Deletes both GL vertex buffers (they are made again on the next draw).
    void DeleteBuffers();

private:
    MeshList m_translucent;
    MeshList m_opaque;
    bool m_hasTranslucent = false;
    bool m_hasOpaque = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

using TextureMeshPtr = std::shared_ptr<TextureMesh>;
