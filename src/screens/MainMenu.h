// MainMenu: the title screen (the World's state 0). Its screen file animates a wheel of ground
// slices, a wheel of light and a rope that follows a cake; it fades the music in and offers
// Start, Editor, Workshop, Options (with credits) and Exit.
#pragma once

#include "gui/GUIScreen.h"
#include "gui/ProxyWidget.h"
#include "screens/CreditsDialog.h"
#include "screens/OptionsDialog.h"

#include <cstdint>
#include <string>

struct InputEvent;

class MainMenu
{
public:
    // A wheel of slices turning together; all 0 without its screen table.
    struct RotationParams
    {
        float angle = 0.0f; // radians
        float slice_angle = 0.0f;
        float rotate_offset = 0.0f;
        float rotate_delta = 0.0f; // added every tick
    };
    // Actions run once the screen's fade to black has finished.
    enum Action
    {
        kNone = 0,
        kStart = 1,
        kEditor = 2,
        kWorkshop = 3,
    };
    static constexpr const char* kScreenPath = "DATA:gui/mainmenu_screen.lua";
    struct RopeRow
    {
        float x, y;
        float degrees;
    };
    // The rope's place and angle by the cake animation's frame (0..39; later frames use 39).
    static RopeRow GetRopeRow(int frame);

    MainMenu();
    ~MainMenu();
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    // The state became the main menu: fade in, menu music, and the World's notice for the
    // player (if any) in the message box.
    void OnEnter();
    // One screen tick of dt seconds.
    void Update(float dt);
    void Render();
    // Whether the screen took the event.
    bool HandleInput(const InputEvent& event);
    GUIScreen& GetScreen() { return m_screen; }
    const std::string& GetNotice() const { return m_notice; }
    // Counts the menus built in this process (a new menu has a new number).
    uint64_t GetSerial() const { return m_serial; }

    int GetPendingAction() const { return m_pendingAction; }
    const RotationParams& GetGroundRotation() const { return m_groundRotation; }
    const RotationParams& GetLightRotation() const { return m_lightRotation; }
    OptionsDialog& GetOptions() { return m_options; }
    CreditsDialog& GetCredits() { return m_credits; }

    // Advances a wheel one tick and turns the k-th child of the group to angle + offset +
    // k * slice (children without an animation keep their place in the count but turn not).
    static void StepRotation(RotationParams& params, ProxyWidget& group);

private:
    void StartAction(int action);
    void RunAction(int action);
    void Exit();
    void ReadRotation(const char* table, RotationParams& out);
    // The wheel of light's pictures drawn over only their beams' texels.
    void FitLightToItsBeams();

    GUIScreen m_screen;
    ProxyWidget m_ground;
    ProxyWidget m_light;
    ProxyWidget m_rope;
    ProxyWidget m_cake;
    OptionsDialog m_options;
    CreditsDialog m_credits;
    RotationParams m_groundRotation;
    RotationParams m_lightRotation;
    int m_pendingAction = kNone;
    std::string m_notice;
    uint64_t m_serial;
};
