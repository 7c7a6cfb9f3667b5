// The World's services over the engine's singletons.
#include "world/WorldServices.h"

#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/LevelEditor.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/Sprite.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextPrinter.h"
#include "graphicsengine/TextureManager.h"
#include "util/RepoBrowser.h"

namespace
{
TextureManager::Progress AsProgress(WorldServices::Progress progress)
{
    if (!progress)
        return TextureManager::Progress();
    return [progress] { progress(); };
}

class EngineWorldServices : public WorldServices
{
public:
    bool IsArchiveLoaded(const std::string& path) override
    {
        RepoBrowser* repo = RepoBrowser::GetInstance();
        return repo && repo->IsArchiveLoaded(path.c_str());
    }
    bool LoadArchive(const std::string& path, Progress progress) override
    {
        RepoBrowser* repo = RepoBrowser::GetInstance();
        return repo && repo->LoadArchive(path.c_str(), progress);
    }
    void UnloadArchive(const std::string& path, Progress progress) override
    {
        if (RepoBrowser* repo = RepoBrowser::GetInstance())
            repo->UnloadArchive(path.c_str(), progress);
    }
    void LoadArchiveAtlases(const std::string& path, Progress progress) override
    {
        if (TextureManager* textures = TextureManager::GetInstance())
            textures->LoadArchiveAtlases(path, AsProgress(progress));
    }
    void UnloadArchiveAtlases(const std::string& path, Progress progress) override
    {
        if (TextureManager* textures = TextureManager::GetInstance())
            textures->UnloadArchiveAtlases(path, AsProgress(progress));
    }
    void LoadAllAtlases() override
    {
        if (TextureManager* textures = TextureManager::GetInstance())
            textures->LoadAtlases(TextureManager::Progress());
    }

    bool IsEngineHighResolution() override
    {
        const IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
        return graphics && graphics->IsHighResolution();
    }
    void PresentFrame() override
    {
        if (IGraphicsEngine* graphics = IGraphicsEngine::GetInstance())
            graphics->RenderFrame();
    }
    void ReleaseTextures() override
    {
        if (TextureManager* textures = TextureManager::GetInstance())
            textures->UnloadAllTextures();
        if (SpriteManager* sprites = SpriteManager::GetInstance())
            sprites->PurgeUnused();
    }
    void ClearTextures() override
    {
        ReleaseTextures();
        if (TextureManager* textures = TextureManager::GetInstance())
            textures->Clear(TextureManager::Progress());
    }
    void ReloadDefaultImage() override
    {
        SpriteManager* sprites = SpriteManager::GetInstance();
        if (!sprites)
            return;
        if (SpritePtr sprite = sprites->GetSprite(TextureManager::kDefaultPath))
            sprite->Reload();
    }
    void RecreateTextPrinter() override
    {
        if (!IGraphicsEngine::GetInstance())
            return;
        TextPrinter::Destroy();
        TextPrinter::Create();
    }
    void LoadFonts(bool highResolution) override
    {
        if (TextPrinter* printer = TextPrinter::GetInstance())
            printer->Load(GetFontListPath(highResolution));
    }
};
} // namespace

std::unique_ptr<Creator> WorldServices::MakeLevelEditor(const CreatorContext& context)
{
    return std::make_unique<Creator>(context, LevelEditor::Maker());
}

std::unique_ptr<Creator> WorldServices::MakeBuilder(bool custom, const CreatorContext& context)
{
    return std::make_unique<Creator>(context, Builder::Maker(custom));
}

std::unique_ptr<WorldServices> CreateEngineWorldServices()
{
    return std::make_unique<EngineWorldServices>();
}
