// The screen viewer and the demo screen's actions.
#include "screens/ScreenViewer.h"

#include "graphicsengine/TextEncoding.h"
#include "gui/ButtonExt.h"
#include "gui/ListBoxExt.h"
#include "gui/MessageBoxDialog.h"
#include "gui/RadialExt.h"
#include "gui/RadioExt.h"
#include "gui/TextExt.h"
#include "object/BlueprintName.h"
#include "sound/SoundInterpreter.h"
#include "util/Log.h"

#include <string>

// Shows a single layout file and, where the demo's widgets are present, connects them to small
// actions that exercise the toolkit. Create is the only way in: it checks the name, loads the
// screen, binds the demo and starts the fade-in, in that order. The bound callbacks capture the
// viewer and mostly report through the status text. Input, updates and drawing are then passed
// straight to the screen.
ScreenViewer::ScreenViewer() : m_screen(SoundInterpreter::GetInstance()) {}

std::unique_ptr<ScreenViewer> ScreenViewer::Create(const std::string& name)
{
    // The name becomes part of a file path, so it is checked before the path is built.
    if (!IsSafeBlueprintName(name))
    {
        Warning("Screen name '%s' is not a safe file name; no screen shown.", name.c_str());
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it. The heap object also
    // keeps its address when the unique_ptr moves, which the callbacks' captured pointer relies
    // on.
    std::unique_ptr<ScreenViewer> viewer(new ScreenViewer());
    // A failed load destroys the half-made viewer on return.
    if (!viewer->m_screen.LoadScreen(("DATA:gui/" + name + ".lua").c_str()))
        return nullptr;
    // Binding looks widgets up by name, so the screen must be loaded first.
    viewer->BindDemo();
    viewer->m_screen.FadeIn(255);
    Printf("Showing screen '%s'\n", name.c_str());
    return viewer;
}

void ScreenViewer::SetStatus(const std::string& text)
{
    // A layout without a status text simply drops the message.
    if (TextExt* status = m_status.FindBoundExt<TextExt>())
        status->SetText(text.c_str());
}

void ScreenViewer::BindDemo()
{
    GUIScreen* screen = &m_screen;
    m_status.Bind(screen, "DemoStatus");
    m_edit.Bind(screen, "DemoEdit");
    m_lamp.Bind(screen, "DemoLamp");
    m_ring.Bind(screen, "DemoRing");
    // The dialog is made only if the layout has its widget; the callbacks below therefore test
    // m_dialog before using it.
    if (screen->FindWidget("DemoDialog"))
        m_dialog = std::make_unique<ModalDialog>(screen, "DemoDialog");

    BindButtonCallback(screen, "DemoShowMessage",
                       [this](Widget*)
                       {
                           m_screen.ShowMessageWithCallback(
                               "You pressed the button.\nOK, Cancel or Escape closes this box.",
                               [this](int result)
                               { SetStatus("Message box closed with " + std::to_string(result)); });
                       });
    BindButtonCallback(screen, "DemoOpenDialog",
                       [this](Widget*)
                       {
                           if (m_dialog)
                               m_dialog->Show();
                       });
    BindButtonCallback(screen, "DemoDialogClose",
                       [this](Widget*)
                       {
                           if (m_dialog)
                               m_dialog->Close(0);
                       });
    BindButtonCallback(screen, "DemoDialogMessage",
                       [this](Widget*)
                       {
                           const TextExt* edit = m_edit.FindBoundExt<TextExt>();
                           // The edit box holds UTF-16 while the message takes UTF-8. Without an
                           // edit box the message ends after "You typed: ".
                           const std::string typed =
                               edit ? gfx::Utf16ToUtf8(edit->GetText()) : std::string();
                           m_screen.ShowMessage(("You typed: " + typed).c_str());
                       });
    BindButtonCallback(screen, "DemoLampButton",
                       [this](Widget*)
                       {
                           if (Widget* lamp = m_lamp.GetBoundWidget())
                           {
                               if (lamp->IsHidden())
                                   lamp->ClearFlags(WF_Hidden);
                               else
                                   lamp->AddFlags(WF_Hidden);
                               // Read after the flag has changed, so the text names the new state:
                               // a hidden lamp becomes visible and reports "Lamp on".
                               SetStatus(lamp->IsHidden() ? "Lamp off" : "Lamp on");
                           }
                       });
    BindButtonCallback(screen, "DemoRingToggle",
                       [this](Widget*)
                       {
                           RadialExt* ring = m_ring.FindBoundExt<RadialExt>();
                           Widget* item = ring ? ring->GetItem(1) : nullptr;
                           // Passing the item's current hidden state as its new visibility flips
                           // it on each press.
                           if (item)
                               ring->SetItemVisible(item, item->IsHidden());
                       });
    // Indexes start at 0 but the status counts from 1, so index 0 reads "List item 1"; the radio
    // group below does the same.
    if (Widget* list = screen->FindWidget("DemoList"))
        if (ListBoxExt* box = list->GetExt<ListBoxExt>())
            box->ConnectSelectionChanged([this](Widget*, unsigned index)
                                         { SetStatus("List item " + std::to_string(index + 1)); });
    if (Widget* group = screen->FindWidget("DemoRadio"))
        if (RadioExt* radio = group->GetExt<RadioExt>())
            radio->ConnectSelectionChanged([this](int index)
                                           { SetStatus("Choice " + std::to_string(index + 1)); });
}

void ScreenViewer::HandleInput(const InputEvent& input)
{
    m_screen.HandleInput(input);
}

void ScreenViewer::Update(float dt)
{
    m_screen.Update(dt);
}

void ScreenViewer::Render()
{
    m_screen.Render(false, false);
    // Drawn after the screen so that the fade covers it.
    m_screen.RenderFade();
}
