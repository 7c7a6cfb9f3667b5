// The new item dialog.
#include "screens/NewItemDialog.h"

#include "fxengine/FXManager.h"
#include "gui/AnimExt.h"
#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/ModalExt.h"
#include "gui/TextExt.h"
#include "util/StringPool.h"

namespace
{
// Plays the presentation of a new item as a chain of phases stepped by Update: a wait, the reveal,
// the panel sliding in, a stand until the click, the panel sliding out and a last puff before
// closing. The phase is held in m_revealPending, m_closing and m_slide, which OnShow sets back for
// a new showing. SetContent has to come before the reveal, which builds the picture's path from
// the stored name. The reveal pauses the screen's music, and either a timer in Update or OnClose
// resumes it.
const char* Resolve(const char* id)
{
    const StringPool* pool = StringPool::GetInstance();
    return pool && id ? pool->Resolve(id) : (id ? id : "");
}

void ShowAnimation(ProxyWidget& proxy, const std::string& name)
{
    if (AnimExt* anim = proxy.FindBoundExt<AnimExt>())
        anim->SetAnimation(name.c_str());
}
} // namespace

NewItemDialog::NewItemDialog(GUIScreen* screen)
    : ModalDialog(screen, "NewItemDialog"), m_title(screen, "NewItemMessageBoxTitle"),
      m_message(screen, "NewItemMessageBox"), m_group(screen, "NewItemMessageGroup"),
      m_image(screen, "NewItemImage"), m_fxAnchor(screen, "NewItemFX")
{
    if (Widget* group = m_group.GetBoundWidget())
    {
        // The group's place in the screen file is its shown position. The hidden one keeps x and
        // lies at 0.7 of the group's height plus 768: a height of 100 gives y = 607.6.
        m_shownPos = group->GetPosition();
        m_hiddenPos = Vector2(m_shownPos.x, (group->GetHeight() + 768.0f) * 0.7f);
    }
    // The click and the back handler share OnClick, so both are ignored until the panel has
    // arrived.
    if (ButtonExt* button = GetProxy().FindBoundExt<ButtonExt>())
        button->SetClickCallback([this](Widget*) { OnClick(); });
    if (ModalExt* modal = GetProxy().FindBoundExt<ModalExt>())
        modal->SetBackHandler([this] { OnClick(); });
    SetInstant(true);
    screen->GetLuaTable().GetFloat("NewItemDialogDelay", &m_revealDelay);
}

// Null arguments are allowed: a null name is stored as empty and a null id gives an empty text.
// Without a string pool the ids themselves are shown.
void NewItemDialog::SetContent(const char* itemName, const char* titleId, const char* textId)
{
    m_itemName = itemName ? itemName : "";
    if (TextExt* title = m_title.FindBoundExt<TextExt>())
        title->SetText(Resolve(titleId));
    if (TextExt* message = m_message.FindBoundExt<TextExt>())
        message->SetText(Resolve(textId));
}

Vector2 NewItemDialog::PanelPosition(float slide) const
{
    // The fourth power makes the panel come in fast and settle slowly, and leave slowly at first.
    // At slide 0.5, e is 0.0625, so between a shown y of 300 and a hidden y of 600 the panel is
    // already at 318.75.
    const float e = slide * slide * slide * slide;
    return Vector2(m_shownPos.x, (1.0f - e) * m_shownPos.y + e * m_hiddenPos.y);
}

// Adds the child's position to the dialog's, because effects are spawned at a point and not inside
// a widget. A missing widget counts as 0, 0.
Vector2 NewItemDialog::AnchorPosition(ProxyWidget& anchor)
{
    Widget* dialog = GetProxy().GetBoundWidget();
    Widget* child = anchor.GetBoundWidget();
    Vector2 p = dialog ? dialog->GetPosition() : Vector2(0.0f, 0.0f);
    if (child)
        p = p + child->GetPosition();
    return p;
}

// Without an effects manager the handle is empty, which callers see as an effect that is not
// running, so the dialog can still close.
FXHandle NewItemDialog::Spawn(const char* name, ProxyWidget& anchor)
{
    FXManager* effects = FXManager::GetInstance();
    if (!effects)
        return FXHandle();
    const Vector2 p = AnchorPosition(anchor);
    return effects->TrySpawnEffect(name, nullptr, &p);
}

void NewItemDialog::StopEffects()
{
    m_badgeFx.Stop(false);
    m_shineFx.Stop(false);
    m_puffFx.Stop(false);
}

void NewItemDialog::OnShow()
{
    m_revealTimer = m_revealDelay;
    m_revealPending = true;
    m_closing = false;
    m_slide = 1.0f;
    StopEffects();
    ShowAnimation(m_image, "world/blank.anim");
    if (Widget* group = m_group.GetBoundWidget())
        group->SetPosition(m_hiddenPos);
    // This delay does not run during the wait for the reveal, because Update returns before it
    // reaches the music.
    m_musicDelay = kMusicDelay;
    m_musicStopTimer = 0.0f;
}

void NewItemDialog::Reveal()
{
    m_revealPending = false;
    m_revealTimer = 0.0f;
    if (!m_shineFx.IsValid())
        m_shineFx = Spawn("world/screen_shine", m_image);
    if (!m_puffFx.IsValid())
    {
        m_puffFx = Spawn("world/bigpuff", m_image);
        if (SoundInterpreter* sound = m_screen->GetSound())
        {
            // The pause must be matched by a resume: Update does it when the jingle's time is up,
            // and OnClose does it when the dialog closes earlier.
            sound->PauseMusic();
            sound->PlayPatch("vrik2/GUI/new_item", 0, 1.0f, nullptr);
        }
    }
    ShowAnimation(m_image, "newitem/" + m_itemName + ".anim");
}

void NewItemDialog::OnClick()
{
    // The exact comparison with 0 works because Update sets m_slide to 0.0f itself when the panel
    // arrives. Clicks before that, or during closing, are dropped.
    if (!m_closing && !m_revealPending && m_slide == 0.0f)
        m_closing = true;
}

void NewItemDialog::Update(float dt)
{
    // Nothing moves while the screen fades, so the reveal delay starts to count after the fade.
    if (!IsOpen() || dt == 0.0f || m_screen->IsFadeActive())
        return;
    Widget* group = m_group.GetBoundWidget();
    if (m_closing)
    {
        m_badgeFx.Stop(false);
        if (m_slide < 1.0f)
        {
            // At 4 per second the whole slide takes about a quarter of a second; the limit of 1
            // makes the test above end it.
            m_slide = std::min(1.0f, m_slide + 4.0f * dt);
            if (group)
                group->SetPosition(PanelPosition(m_slide));
            return;
        }
        // While the shine still turns behind the picture, the picture leaves in a puff; once
        // neither shine nor puff runs, the dialog closes.
        if (m_shineFx.IsValid())
        {
            m_shineFx.Stop(false);
            m_puffFx.Stop(false);
            ShowAnimation(m_image, "world/blank.anim");
            // Closing comes at the earliest one update later, when the shine has stopped and this
            // puff has ended. If no puff could be spawned, the empty handle lets the dialog close.
            m_puffFx = Spawn("world/bigpuff", m_image);
            if (SoundInterpreter* sound = m_screen->GetSound())
                sound->PlayPatch("vrik2/GUI/poof", 0, 1.0f, nullptr);
        }
        else if (!m_puffFx.IsValid())
            Close(0);
        return;
    }
    if (m_revealPending)
    {
        // A delay of 0 reveals on the first update.
        if (dt < m_revealTimer)
        {
            // A delay of 0.5 with steps of 0.2 leaves 0.3, then 0.1, and the third update reveals.
            m_revealTimer -= dt;
            return;
        }
        Reveal();
    }
    else if (m_slide != 0.0f)
    {
        // The slide starts in the update after the reveal, and the badge appears once the panel
        // has arrived.
        m_slide -= 4.0f * dt;
        if (m_slide <= 0.0f)
        {
            m_slide = 0.0f;
            if (!m_badgeFx.IsValid())
                m_badgeFx = Spawn("new_item/new_item_badge", m_fxAnchor);
        }
        if (group)
            group->SetPosition(PanelPosition(m_slide));
    }
    SoundInterpreter* sound = m_screen->GetSound();
    // While music is switched off both timers below stand still, so no jingle starts.
    if (!sound || !sound->IsMusicEnabled())
        return;
    if (m_musicDelay > 0.0f)
    {
        m_musicDelay -= dt;
        if (m_musicDelay <= 0.0f)
        {
            m_musicDelay = 0.0f;
            m_music = sound->CreateSound("vrik2/GUI/new_item_music", 0, 1.0f, nullptr);
            // The jingle has this long before the paused music resumes; the counter at 0 then
            // means that nothing is left to do.
            m_musicStopTimer = kMusicStopTime;
        }
    }
    else if (m_musicStopTimer > 0.0f)
    {
        m_musicStopTimer -= dt;
        if (m_musicStopTimer <= 0.0f)
        {
            m_musicStopTimer = 0.0f;
            sound->ResumeMusic();
        }
    }
}

void NewItemDialog::OnClose(int)
{
    m_revealTimer = 0.0f;
    m_revealPending = false;
    m_closing = false;
    StopEffects();
    ShowAnimation(m_image, "world/blank.anim");
    // The message is emptied here, so SetContent is needed again before the next showing.
    if (TextExt* message = m_message.FindBoundExt<TextExt>())
        message->SetText("");
    m_music.StopPatch();
    if (SoundInterpreter* sound = m_screen->GetSound())
        sound->ResumeMusic();
}
