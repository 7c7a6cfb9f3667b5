// Fuzz target: the "QOXT" texture container with its mesh and hit-mask blocks, and the
// sprites built from what it gives.
#include "graphicsengine/HitMask.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/Sprite.h"
#include "graphicsengine/Texture.h"
#include "graphicsengine/TextureManager.h"
#include "graphicsengine/TextureMesh.h"
#include "util/Log.h"

#include <cstddef>
#include <cstdint>

// Feeds the same bytes to three readers in turn: the whole container, then the mesh block and the
// hit-mask block alone, which reaches the block readers even when the container is refused. The
// one-time setup installs a file source that finds nothing, and the texture manager it creates
// stays for later inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = []
    {
        SetDebugOutputEnabled(false);
        gfx::FileSource none;
        none.getFile = [](const std::string&, std::vector<uint8_t>&) { return false; };
        gfx::SetFileSource(none);
        TextureManager::Create();
        return true;
    }();
    (void)ready;
    if (std::shared_ptr<Texture> texture = Texture::FromContainer(data, size))
    {
        Sprite whole;
        whole.SetTexture(texture, nullptr);
        Sprite origin;
        origin.SetTextureWithOrigin(texture, 3, 4);
        if (TextureMeshPtr mesh = texture->GetMesh())
        {
            // Either list may be null, so both are tested before the last vertex is read.
            const MeshList* lists[] = {mesh->Opaque(), mesh->Translucent()};
            for (const MeshList* list : lists)
                if (list && list->Count() > 0)
                    (void)list->vertices.back().v;
        }
    }
    // The blocks on their own.
    TextureMesh::FromBlock(data, size);
    HitMask mask;
    if (mask.ReadBlock(data, size))
        (void)mask.CountSet();
    return 0;
}
