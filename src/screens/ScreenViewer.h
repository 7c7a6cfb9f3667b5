// ScreenViewer: shows one screen file of "DATA:gui/" on its own, fed with the World's input.
// It is how the World shows the toolkit's demo screen (and any layout) before the game's own
// screens exist: start the game with "-screen <name>" (or VRIK_SCREEN=<name>).
#pragma once

#include "gui/GUIScreen.h"
#include "gui/ModalDialog.h"

#include <memory>
#include <string>

class ScreenViewer
{
public:
    // "DATA:gui/<name>.lua", faded in. Null (logged) for a name that is not a safe file name
    // ([A-Za-z0-9_ ./-], no "..") or a file that cannot be loaded.
    static std::unique_ptr<ScreenViewer> Create(const std::string& name);

    void HandleInput(const InputEvent& input);
    void Update(float dt);
    // The screen, then its fade.
    void Render();
    GUIScreen& GetScreen() { return m_screen; }

private:
    ScreenViewer();
    // The demo's widgets, bound by name when the screen has them.
    void BindDemo();
    void SetStatus(const std::string& text);

    GUIScreen m_screen;
    std::unique_ptr<ModalDialog> m_dialog;
    ProxyWidget m_status;
    ProxyWidget m_edit;
    ProxyWidget m_lamp;
    ProxyWidget m_ring;
};
