// The World's services over the engine, as the module tables hold it.
#include "shell/EngineWorldServices.h"

#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/Sprite.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextPrinter.h"
#include "graphicsengine/TextureManager.h"
#include "shell/ModuleServices.h"
#include "util/RepoBrowser.h"
#include "world/WorldServices.h"

namespace
{
// Carries out the World's requests by passing them to the engine services that a ModuleServices
// table points to. Each call reads its pointer from the table anew, so a service that appears or
// goes away later is noticed at the next call. Texture requests find their manager through the
// sprite manager, by way of Textures(), and have their progress callback converted by AsProgress.
// The text printer is the exception: it is reached through its own static functions, not the
// table.
TextureManager::Progress AsProgress(WorldServices::Progress progress)
{
    // An empty callback has to stay empty: wrapped in the lambda it would look set to the texture
    // manager, which could then call it.
    if (!progress)
        return TextureManager::Progress();
    // The lambda keeps its own copy, so it does not depend on this function's parameter.
    return [progress] { progress(); };
}

class EngineWorldServices : public WorldServices
{
public:
    // Keeps a reference, not a copy, so the table must outlive this object.
    explicit EngineWorldServices(const ModuleServices& modules) : m_modules(modules) {}

    bool IsArchiveLoaded(const std::string& path) override
    {
        RepoBrowser* repo = m_modules.repository;
        // Without a repository the answer is false, the same as for an archive that is not loaded.
        return repo && repo->IsArchiveLoaded(path.c_str());
    }
    bool LoadArchive(const std::string& path, Progress progress) override
    {
        RepoBrowser* repo = m_modules.repository;
        return repo && repo->LoadArchive(path.c_str(), progress);
    }
    void UnloadArchive(const std::string& path, Progress progress) override
    {
        if (RepoBrowser* repo = m_modules.repository)
            repo->UnloadArchive(path.c_str(), progress);
    }
    void LoadArchiveAtlases(const std::string& path, Progress progress) override
    {
        if (TextureManager* textures = Textures())
            textures->LoadArchiveAtlases(path, AsProgress(progress));
    }
    void UnloadArchiveAtlases(const std::string& path, Progress progress) override
    {
        if (TextureManager* textures = Textures())
            textures->UnloadArchiveAtlases(path, AsProgress(progress));
    }
    void LoadAllAtlases() override
    {
        if (TextureManager* textures = Textures())
            textures->LoadAtlases(TextureManager::Progress());
    }

    bool IsEngineHighResolution() override
    {
        const IGraphicsEngine* graphics = m_modules.graphics;
        return graphics && graphics->IsHighResolution();
    }
    void PresentFrame() override
    {
        if (IGraphicsEngine* graphics = m_modules.graphics)
            graphics->RenderFrame();
    }
    void ReleaseTextures() override
    {
        if (TextureManager* textures = Textures())
            textures->UnloadAllTextures();
        if (SpriteManager* sprites = m_modules.sprites)
            sprites->PurgeUnused();
    }
    void ClearTextures() override
    {
        // Does the full release first, then has the texture manager clear itself as well.
        ReleaseTextures();
        if (TextureManager* textures = Textures())
            textures->Clear(TextureManager::Progress());
    }
    void ReloadDefaultImage() override
    {
        SpriteManager* sprites = m_modules.sprites;
        if (!sprites)
            return;
        // GetSprite's result is tested before use, so without a default sprite nothing is
        // reloaded.
        if (SpritePtr sprite = sprites->GetSprite(TextureManager::kDefaultPath))
            sprite->Reload();
    }
    void RecreateTextPrinter() override
    {
        // Without a graphics engine an existing printer is left as it is, neither destroyed nor
        // replaced.
        if (!m_modules.graphics)
            return;
        TextPrinter::Destroy();
        TextPrinter::Create();
    }
    void LoadFonts(bool highResolution) override
    {
        // The printer is looked up on each call, because RecreateTextPrinter may have replaced it.
        if (TextPrinter* printer = TextPrinter::GetInstance())
            printer->Load(GetFontListPath(highResolution));
    }
    // Unlike the other calls, this one passes the table's entries on untested: a service that does
    // not exist goes out as null, and the caller must check for it.
    WorldEngine GetEngine() override
    {
        return {.effects = m_modules.effects,
                .sound = m_modules.sound,
                .input = m_modules.input,
                .graphics = m_modules.graphics,
                .sprites = m_modules.sprites,
                .strings = m_modules.strings,
                .metrics = m_modules.metrics,
                .objects = m_modules.objects,
                .messages = m_modules.messages,
                .repository = m_modules.repository};
    }

private:
    // The textures of the game's sprites.
    TextureManager* Textures() const
    {
        // With no sprite manager there are no textures to reach, so the callers' single null test
        // covers both.
        return m_modules.sprites ? m_modules.sprites->GetTextures() : nullptr;
    }

    const ModuleServices& m_modules;
};
} // namespace

std::unique_ptr<WorldServices> CreateEngineWorldServices(const ModuleServices& modules)
{
    return std::make_unique<EngineWorldServices>(modules);
}
