// The level script: its screen under the bounds of level scripts, its input, its events and
// what a run that meets a bound does.
#include "creator/LevelScriptHost.h"

#include "creator/ui/CreatorScreen.h"
#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/InputEvent.h"
#include "gui/ParentExt.h"
#include "gui/Widget.h"
#include "platform/QuitSignal.h"
#include "script/DataMode.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "sound/SoundInterpreter.h"
#include "util/Log.h"

LevelScriptHost::LevelScriptHost(Host& host) : m_host(host) {}

LevelScriptHost::~LevelScriptHost() = default;

bool LevelScriptHost::Load(const std::string& path, std::string* refusal)
{
    Drop();
    refusal->clear();
    auto screen = std::make_unique<GUIScreen>(SoundInterpreter::GetInstance());
    // A level script is a file of the install folder, not of the game's archives: each run
    // is bounded like a data file's, a quit request (a signal, the window's close) ends it, and
    // all of them together take no more than their share of the game's time.
    m_share = Script::RunShare();
    m_share.fraction = kShareOfTime;
    m_share.maxExcess = kShareExcessSeconds;
    Script::RunLimits limits;
    limits.memoryCeiling = kMemory;
    limits.memoryHeadroom = kMemory / 4;
    limits.interrupted = &QuitSignal::Requested;
    limits.share = &m_share;
    screen->SetScriptLimits(limits, kMaxWidgets);
    const char* layout = CreatorScreen::ScreenFileExists(kLayout) ? kLayout : nullptr;
    if (!screen->LoadScreen(path.c_str(), layout))
    {
        *refusal = screen->GetLoadRefusal();
        return false;
    }
    // Screen files run with no script library; a level script is the game's own (only levels
    // of the game's folder have one) and reaches the game from its events, so it gets them.
    if (LuaLibManager* libraries = LuaLibManager::GetInstance())
        libraries->OpenLibraries(screen->GetLuaTable(), LuaLibManager::GetDefaultLibraries());
    // Every button of the script's screen reports its clicks to the script by name.
    std::vector<Widget*> open;
    for (const auto& root : screen->GetRoots())
        open.push_back(root.get());
    while (!open.empty())
    {
        Widget* widget = open.back();
        open.pop_back();
        if (ButtonExt* button = widget->GetExt<ButtonExt>())
            button->SetClickCallback([this](Widget* clicked)
                                     { SendEvent("OnWidgetClicked", clicked->GetName().c_str()); });
        if (const ParentExt* parent = widget->GetExt<ParentExt>())
            for (const auto& child : parent->GetChildren())
                open.push_back(child.get());
    }
    m_screen = std::move(screen);
    m_path = path;
    m_failed.clear();
    Printf("Level script: %s\n", path.c_str());
    return true;
}

void LevelScriptHost::Drop()
{
    m_path.clear();
    if (m_screen)
        m_dropped.push_back(std::move(m_screen));
}

bool LevelScriptHost::TakeInput(const InputEvent& event, bool dragging)
{
    if (!m_screen)
        return false;
    const bool drag = dragging && (event.type == IET_Motion || event.type == IET_ButtonUp);
    bool took = m_screen->HandleInput(event) || m_screen->HasOpenModal();
    // A press the script's widgets took owns its release too (its button may be gone by then),
    // so the level never sees half a click.
    if (event.type == IET_ButtonDown)
        m_pressed = took && !drag;
    else if (event.type == IET_ButtonUp && m_pressed)
    {
        m_pressed = false;
        took = true;
    }
    return took && !drag;
}

void LevelScriptHost::Update(float dt)
{
    m_dropped.clear();
    if (m_screen)
        m_screen->Update(dt);
}

void LevelScriptHost::ReleaseDropped()
{
    m_dropped.clear();
}

void LevelScriptHost::Render()
{
    if (m_screen)
        m_screen->Render(false, false);
}

bool LevelScriptHost::ShowWidget(const std::string& name, bool visible)
{
    Widget* widget = m_screen ? m_screen->FindWidget(name) : nullptr;
    if (!widget)
        return false;
    if (visible)
        widget->ClearFlags(WF_Hidden | WF_Disabled);
    else
        widget->AddFlags(WF_Hidden | WF_Disabled);
    return true;
}

template <typename... Args> void LevelScriptHost::Send(const char* name, Args... args)
{
    if (!m_screen || !m_screen->GetLuaTable().HasFunction(name))
        return;
    // The table outlives the call, even when the script drops itself (its screen is kept until
    // the next update).
    LuaTable& script = m_screen->GetLuaTable();
    const bool taken = script.SetCallErrorsTaken(true);
    const bool ran = script.CallFunction(name, args...);
    script.SetCallErrorsTaken(taken);
    if (!ran)
        TellFailure(name, script.TakeCallError());
    CheckRun();
}

void LevelScriptHost::TellFailure(const char* name, const std::string& error)
{
    if (!m_failed.insert(name).second)
        return;
    Warning("Level script %s: %s failed: %s (not told again while the level plays)", m_path.c_str(),
            name, error.c_str());
}

void LevelScriptHost::SendEvent(const char* name)
{
    Send(name);
}

void LevelScriptHost::SendEvent(const char* name, unsigned value)
{
    Send(name, value);
}

void LevelScriptHost::SendEvent(const char* name, float value)
{
    Send(name, value);
}

void LevelScriptHost::SendEvent(const char* name, const char* text)
{
    Send(name, text);
}

void LevelScriptHost::CheckRun()
{
    if (!m_screen)
        return;
    const Script::RunFault fault = m_screen->GetLuaTable().TakeRunFault();
    if (fault == Script::RunFault::None)
        return;
    const std::string reason = std::string("its script ") + Script::DescribeRunFault(fault);
    Warning("Level script %s stopped: %s", m_path.c_str(), reason.c_str());
    Drop();
    if (fault != Script::RunFault::Interrupted)
        m_host.RefuseLevel(reason);
}
