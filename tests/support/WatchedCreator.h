// A Creator mode (Builder or LevelEditor) that counts what its driver asks of it: its ticks
// and its level resets; it can also play a level that takes several resets to clear.
#pragma once

#include "creator/Creator.h"
#include "util/Filepath.h"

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
};

template <class Mode> class WatchedCreator : public Mode, public CreatorWatch
{
public:
    using Mode::Mode;

    void Update() override
    {
        ++updates;
        Mode::Update();
    }
    void UpdateGUI(float dt) override
    {
        ++guiUpdates;
        Mode::UpdateGUI(dt);
    }
    // Every reset ends with this call.
    void ClearPlacedItems() override
    {
        ++resets;
        Mode::ClearPlacedItems();
        if (m_keptResets > 0)
        {
            --m_keptResets;
            this->Files().SetLevelFile(m_keptFile);
        }
    }
    void KeepLevelFile(int count) override
    {
        m_keptResets = count;
        m_keptFile = this->Files().GetLevelFile();
    }

private:
    int m_keptResets = 0;
    Filepath::Path m_keptFile;
};

// The watch of a Creator made as a WatchedCreator.
inline CreatorWatch& Watch(Creator* creator)
{
    return dynamic_cast<CreatorWatch&>(*creator);
}
} // namespace TestSupport
