// Stand-in for the widget toolkit's screen (GUIScreen) of the game's screens and the Creator,
// until those land: the screen operations the World calls, counted so tests can see them.
#pragma once

class StandInScreen
{
public:
    // The screen's textures and sprites are read again (after a pack change).
    void ReloadResources() { ++reloads; }
    void CloseAllModals() { ++modalCloses; }
    // Draws the screen's fade; a stand-in screen never fades.
    void RenderFade() {}
    bool HasOpenModal() const { return false; }

    int reloads = 0;
    int modalCloses = 0;
};
