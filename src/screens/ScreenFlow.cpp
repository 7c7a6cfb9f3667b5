// The screens' game-flow requests, sent to the game's flow by default.
#include "screens/ScreenFlow.h"

namespace
{
// No game: every request is dropped and every answer is empty.
class NoFlow : public IScreenFlow
{
public:
    void ShowMainMenu() override {}
    void ShowPuzzleMap(const char*) override {}
    void PlayLevel(const Filepath::Path&, int) override {}
    void EditLevel(const Filepath::Path&) override {}
    std::string GetSelectedHub() const override { return std::string(); }
    void SelectHub(const char*) override {}
    FileListEntry GetLastLevelPlayed() const override { return FileListEntry(); }
};

NoFlow g_noFlow;
IScreenFlow* g_gameFlow = nullptr;
IScreenFlow* g_flow = nullptr;
} // namespace

void SetScreenFlow(IScreenFlow* flow)
{
    g_flow = flow;
}

void SetGameScreenFlow(IScreenFlow* flow)
{
    g_gameFlow = flow;
}

IScreenFlow* GetGameScreenFlow()
{
    return g_gameFlow;
}

IScreenFlow& NoScreenFlow()
{
    return g_noFlow;
}

IScreenFlow& GetScreenFlow()
{
    if (g_flow)
        return *g_flow;
    return g_gameFlow ? *g_gameFlow : g_noFlow;
}
