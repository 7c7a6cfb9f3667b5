// A Creator with its mode (Builder or LevelEditor) that counts what its driver asks of it: its
// ticks and its level resets; it can also play a level that takes several resets to clear.
#pragma once

#include "creator/Creator.h"
#include "creator/LevelFiles.h"
#include "util/Filepath.h"

#include <memory>
#include <utility>

namespace TestSupport
{
// What a test reads of a watched Creator.
struct CreatorWatch
{
    int updates = 0;    // simulation ticks
    int guiUpdates = 0; // interface ticks
    int resets = 0;     // level resets
    virtual ~CreatorWatch() = default;
    // The next `count` resets keep the level file the Creator has now, as a level that is slow
    // to clear would.
    virtual void KeepLevelFile(int count) = 0;

protected:
    int m_keptResets = 0;
    Filepath::Path m_keptFile;

    template <class Mode> friend class WatchedMode;
};

// The mode, counting the resets: every reset ends with its ClearPlacedItems.
template <class Mode> class WatchedMode : public Mode
{
public:
    template <class... Args>
    WatchedMode(CreatorMode::Host& host, CreatorWatch& watch, Args&&... args)
        : Mode(host, std::forward<Args>(args)...), m_host(host), m_watch(watch)
    {
    }

    void ClearPlacedItems() override
    {
        ++m_watch.resets;
        Mode::ClearPlacedItems();
        if (m_watch.m_keptResets > 0)
        {
            --m_watch.m_keptResets;
            m_host.Files().SetLevelFile(m_watch.m_keptFile);
        }
    }

private:
    CreatorMode::Host& m_host;
    CreatorWatch& m_watch;
};

// The watch comes first: the mode, made while the Creator is, counts into it.
class WatchedCreator : public CreatorWatch, public Creator
{
public:
    // A Creator made with `maker`, its mode a WatchedMode<Mode> made with `args` after the host.
    template <class Mode, class... Args>
    static std::unique_ptr<Creator> Make(const CreatorContext& context, ModeMaker maker,
                                         Args... args)
    {
        return std::unique_ptr<Creator>(new WatchedCreator(
            context, maker,
            [args...](CreatorMode::Host& host, CreatorWatch& watch) -> std::unique_ptr<CreatorMode>
            { return std::make_unique<WatchedMode<Mode>>(host, watch, args...); }));
    }

    void Update() override
    {
        ++updates;
        Creator::Update();
    }
    void UpdateGUI(float dt) override
    {
        ++guiUpdates;
        Creator::UpdateGUI(dt);
    }
    void KeepLevelFile(int count) override
    {
        m_keptResets = count;
        m_keptFile = Files().GetLevelFile();
    }

private:
    using MakeWatched =
        std::function<std::unique_ptr<CreatorMode>(CreatorMode::Host&, CreatorWatch&)>;
    WatchedCreator(const CreatorContext& context, ModeMaker maker, const MakeWatched& make)
        : Creator(context, Watching(std::move(maker), make, *this))
    {
    }
    static ModeMaker Watching(ModeMaker maker, const MakeWatched& make, CreatorWatch& watch)
    {
        maker.make = [make, &watch](CreatorMode::Host& host) { return make(host, watch); };
        return maker;
    }
};

// The watch of a Creator made as a WatchedCreator.
inline CreatorWatch& Watch(Creator* creator)
{
    return dynamic_cast<CreatorWatch&>(*creator);
}
} // namespace TestSupport
