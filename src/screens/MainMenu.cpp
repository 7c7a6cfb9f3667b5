// The title screen.
#include "screens/MainMenu.h"

#include "animation/Animation.h"
#include "graphicsengine/ResourceAccess.h"
#include "gui/AnimExt.h"
#include "gui/ParentExt.h"
#include "platform/QuitRequest.h"
#include "screens/CakeRope.h"
#include "screens/ScreenFlow.h"
#include "screens/ScreenHelpers.h"
#include "sound/SoundInterpreter.h"
#include "util/Log.h"
#include "util/StringPool.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// Runs the title screen from its buttons to the change of screen. A button that leaves the menu
// stores an action and starts a fade to black; Update waits for the fade to end and then hands the
// action to the screen flow. The same Update turns the two wheels, whose parameters the
// constructor reads from the screen's Lua tables, hangs the rope on the cake and raises quiet
// music step by step. The counter here is shared by all menus and gives each new one its serial,
// starting at 1.
uint64_t s_built = 0;

} // namespace

MainMenu::RopeRow MainMenu::GetRopeRow(int frame)
{
    const cakerope::Row row = cakerope::RowAt(frame);
    return {row.x, row.y, row.degrees};
}

// The proxies and both dialogs are given the address of m_screen, so it has to stay declared
// before them in the class: members are built in the order of declaration.
MainMenu::MainMenu()
    : m_screen(SoundInterpreter::GetInstance(), kScreenPath), m_ground(&m_screen, "Ground"),
      m_light(&m_screen, "MainMenuLight"), m_rope(&m_screen, "Rope"), m_cake(&m_screen, "Cake"),
      m_options(&m_screen), m_credits(&m_screen), m_serial(++s_built)
{
    gfx::TickLoadingScreen();
    // The credits button of the options dialog closes it with kResultCredits, and this handler
    // then opens the credits; the two dialogs do not know each other.
    m_options.AddCloseHandler(
        [this](int result)
        {
            if (result == OptionsDialog::kResultCredits)
                m_credits.Show();
        },
        0, false);
    // Start, Editor and Workshop go through StartAction and its fade. Options opens over this
    // screen and Exit asks to quit at once, so neither leaves an action pending.
    BindButtonCallback(&m_screen, "StartButton", [this](Widget*) { StartAction(kStart); });
    BindButtonCallback(&m_screen, "EditorButton", [this](Widget*) { StartAction(kEditor); });
    BindButtonCallback(&m_screen, "WorkshopButton", [this](Widget*) { StartAction(kWorkshop); });
    BindButtonCallback(&m_screen, "OptionsButton", [this](Widget*) { m_options.Show(); });
    BindButtonCallback(&m_screen, "ExitButton", [this](Widget*) { Exit(); });
    ReadRotation("GroundRotationParams", m_groundRotation);
    ReadRotation("LightRotationParams", m_lightRotation);
    FitLightToItsBeams();
}

// Goes from each child of the wheel through its animation and current sprite to the texture, and
// skips a child where a link is missing. It runs once, from the constructor, so it fits the
// pictures shown at that moment.
void MainMenu::FitLightToItsBeams()
{
    // The beams are long and thin and clear at their ends and middle: their quads, turned,
    // would cover several times the pixels they light, every frame the wheel turns.
    ParentExt* parent = m_light.FindBoundExt<ParentExt>();
    if (!parent)
        return;
    for (const std::unique_ptr<Widget>& child : parent->GetChildren())
    {
        const AnimExt* anim = child->GetExt<AnimExt>();
        const Anim::Animation* animation = anim ? anim->GetAnimation() : nullptr;
        const SpritePtr sprite = animation ? animation->GetCurrentSprite() : nullptr;
        if (sprite && sprite->GetTexture())
            sprite->GetTexture()->FitMeshToPicture();
    }
}

MainMenu::~MainMenu() = default;

void MainMenu::ReadRotation(const char* name, RotationParams& out)
{
    // The parameters are cleared first, so a missing table leaves a wheel that stands still. The
    // early return has nothing to pop; a table that was pushed must be popped.
    out = RotationParams();
    LuaTable& table = m_screen.GetLuaTable();
    if (!table.PushTable(name))
        return;
    table.GetFloat("slice_angle", &out.slice_angle);
    table.GetFloat("rotate_offset", &out.rotate_offset);
    table.GetFloat("rotate_delta", &out.rotate_delta);
    table.PopTable();
}

void MainMenu::OnEnter()
{
    m_screen.Reset(true);
    m_screen.FadeIn(255);
    PlayMenuMusic();
    m_notice = GetScreenFlow().TakeMenuNotice();
    if (!m_notice.empty())
    {
        const StringPool* pool = StringPool::GetInstance();
        // Without a string pool the notice is shown as it came, unresolved.
        m_screen.ShowMessage(pool ? pool->Resolve(m_notice.c_str()) : m_notice.c_str());
    }
}

// There is room for one action: a second call before the fade ends replaces the first.
void MainMenu::StartAction(int action)
{
    m_screen.FadeOut(0);
    m_pendingAction = action;
}

void MainMenu::RunAction(int action)
{
    IScreenFlow& flow = GetScreenFlow();
    switch (action)
    {
    case kStart:
        flow.ShowPuzzleMap(nullptr);
        break;
    case kEditor:
        // The hub is selected before its map is shown, and both calls must name the same hub.
        flow.SelectHub("LevelEditor");
        flow.ShowPuzzleMap("LevelEditor");
        break;
    case kWorkshop:
        flow.SelectHub("Workshop");
        flow.ShowPuzzleMap("Workshop");
        break;
    default:
        break;
    }
}

void MainMenu::Exit()
{
    // The quit goes through the main loop's event queue, like closing the window.
    const uint32_t type = QuitRequest::GetEventType();
    SDL_Event event{};
    event.type = type;
    // SDL_RegisterEvents gives uint32_t(-1) when it cannot hand out a type, and SDL_PushEvent
    // gives a negative value on an error. In these cases QuitGame is called directly, so the
    // button still ends the game.
    if (type == 0 || type == uint32_t(-1) || SDL_PushEvent(&event) < 0)
    {
        Warning("The quit request could not be queued; the World stops instead");
        GetScreenFlow().QuitGame();
    }
}

void MainMenu::StepRotation(RotationParams& p, ProxyWidget& group)
{
    p.angle += p.rotate_delta;
    // The angle is kept within one slice, so it does not grow and lose precision. With a slice of
    // 0.5 and a delta of 0.1, 0.45 becomes 0.55 and then 0.05: each child takes the place of the
    // one before it, which goes unseen if the slices look alike. At most one slice is taken off
    // per tick, so the delta must not be larger than a slice.
    if (p.rotate_delta > 0.0f && p.angle >= p.slice_angle)
        p.angle -= p.slice_angle;
    else if (p.rotate_delta <= 0.0f && p.angle <= -p.slice_angle)
        p.angle += p.slice_angle;
    ParentExt* parent = group.FindBoundExt<ParentExt>();
    if (!parent)
        return;
    int k = 0;
    for (const std::unique_ptr<Widget>& child : parent->GetChildren())
    {
        if (AnimExt* anim = child->GetExt<AnimExt>())
        {
            // With an angle of 0.1, an offset of 0.2 and slices of 0.5, the child with k = 2 faces
            // 0.1 + 0.2 + 1.0 = 1.3 radians.
            const float a = p.angle + p.rotate_offset + float(k) * p.slice_angle;
            anim->SetFacing(Vector2(std::cos(a), std::sin(a)));
        }
        ++k;
    }
}

void MainMenu::Update(float dt)
{
    if (m_pendingAction != kNone && !m_screen.IsFading())
    {
        // The action is cleared before it runs, so it runs once and one stored during the call is
        // not lost.
        const int action = m_pendingAction;
        m_pendingAction = kNone;
        RunAction(action);
    }
    // The wheels take one step per call whatever dt is, so their speed follows the tick rate.
    StepRotation(m_groundRotation, m_ground);
    StepRotation(m_lightRotation, m_light);
    AnimExt* rope = m_rope.FindBoundExt<AnimExt>();
    AnimExt* cake = m_cake.FindBoundExt<AnimExt>();
    if (rope && cake)
    {
        // At the row of the cake's frame, leaning as the row says; the screen's update then
        // moves the cake on. The rope's picture is drawn about its middle, where its cord ends
        // and meets the cake.
        const RopeRow row = GetRopeRow(cake->GetCurrentFrame());
        const float angle = row.degrees * kDegreesToRadians;
        m_rope.GetWidget()->SetPosition(Vector2(row.x, row.y));
        rope->SetFacing(Vector2(std::cos(angle), std::sin(angle)));
    }
    m_screen.Update(dt);
    SoundInterpreter* sound = SoundInterpreter::GetInstance();
    // Raises the volume by 50 per tick until it is no longer below -300: from -1000 that takes 14
    // ticks. It may end a little above, as -320 goes to -270.
    if (sound && sound->GetMusicVolume() < -300)
        sound->SetMusicVolume(sound->GetMusicVolume() + 50);
}

void MainMenu::Render()
{
    m_screen.Render(false, false);
}

bool MainMenu::HandleInput(const InputEvent& event)
{
    return m_screen.HandleInput(event);
}
