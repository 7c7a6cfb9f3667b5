// Draws the Simulator's level: the pictures, the scrolling images, the objects by layer and the
// effect layers between them. It reads the Simulator and changes nothing, so one can be made
// wherever a frame or a thumbnail is drawn.
#pragma once

#include <string>
#include <vector>

class Simulator;

class LevelRenderer
{
public:
    explicit LevelRenderer(const Simulator& simulator) : m_simulator(simulator) {}

    // Draws one frame; fraction (0..1) places moving objects and images between the last two
    // steps.
    void Render(float fraction) const;
    // The static platforms of the level list, decor aside: every one in the editor view, else
    // the locked ones. Also what the platforms layer's image is drawn from (at fraction 1).
    void RenderPlatforms(bool editorView, float fraction) const;

private:
    void RenderPicture(const std::string& folder, const std::string& name) const;
    void RenderBackgroundImages(float fraction) const;
    void RenderForegroundImages(float fraction) const;
    void RenderPlatformsLayer() const;
    void RenderBackgroundObjects(bool editorView, float fraction) const;
    void RenderForegroundObjects(float fraction) const;
    void RenderDecor(float fraction) const;

    const Simulator& m_simulator;
};
