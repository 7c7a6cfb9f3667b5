// Stand-in for the widget toolkit's screen (GUIScreen) of the game's screens and the Creator,
// until those land: the screen operations the World and the Creator call, with the state a
// test can look at (shown widgets, messages, the fade, an open dialog).
#pragma once

#include <map>
#include <string>
#include <vector>

class StandInScreen
{
public:
    // The screen's textures and sprites are read again (after a pack change).
    void ReloadResources() { ++reloads; }
    void CloseAllModals()
    {
        ++modalCloses;
        openModal.clear();
    }
    // Draws the screen's fade.
    void RenderFade() {}
    bool HasOpenModal() const { return !openModal.empty(); }
    void OpenModal(const std::string& name) { openModal = name; }
    void CloseModal() { openModal.clear(); }

    // Widgets by name: shown unless hidden.
    void SetVisible(const std::string& widget, bool visible) { hidden[widget] = !visible; }
    bool IsVisible(const std::string& widget) const
    {
        const auto it = hidden.find(widget);
        return it == hidden.end() || !it->second;
    }
    void ShowMessage(const std::string& text) { messages.push_back(text); }
    // A stand-in fade ends at once: the fade value is 0 as soon as it starts.
    void FadeOut(float startAlpha)
    {
        (void)startAlpha;
        fadedOut = true;
    }
    void FadeIn(float startAlpha)
    {
        (void)startAlpha;
        fadedOut = false;
    }
    float GetFadeValue() const { return 0.0f; }
    void SetInputEnabled(bool enabled) { inputEnabled = enabled; }
    void Reset(bool full) { (void)full; }

    int reloads = 0;
    int modalCloses = 0;
    std::map<std::string, bool> hidden;
    std::vector<std::string> messages;
    std::string openModal;
    bool fadedOut = false;
    bool inputEnabled = true;
};
