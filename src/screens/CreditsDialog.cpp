// The credits dialog.
#include "screens/CreditsDialog.h"

#include "gui/TextExt.h"
#include "util/Random.h"

#include <cstdlib>
#include <vector>

namespace
{
// The people whose work the game is built on, one line each: the part, then who made it. Shown
// in a new order on every show.
const char16_t* const kNames[] = {
    u"Lua 5.1: R. Ierusalimschy, L. H. de Figueiredo, W. Celes",
    u"SDL 2: Sam Lantinga and the SDL team",
    u"OpenAL Soft: Chris Robinson",
    u"stb: Sean Barrett",
    u"zlib: Jean-loup Gailly and Mark Adler",
    u"minizip: Gilles Vollant",
    u"libcurl: Daniel Stenberg and the curl team",
    u"TinyXML-2: Lee Thomason",
    u"JSON for Modern C++: Niels Lohmann",
    u"DejaVu fonts: the DejaVu team, after Bitstream Vera",
};
// After them, in this order.
const char16_t* const kClosing[] = {
    u"",
    u"Game, engine, levels, art and sound: the Vrik2 team",
    u"Vrik2 \u00A9 the Vrik2 team",
};
const char* const kTag = "CreditsDialog";
} // namespace

CreditsDialog::CreditsDialog(GUIScreen* screen)
    : ModalDialog(screen, "CreditsDialog"), m_text(screen, "CreditsDialogText")
{
    BindButtonCallback(screen, "CreditsDialogCloseButton", [this](Widget*) { Close(0); });
}

void CreditsDialog::OnShow()
{
    std::vector<std::u16string> names(std::begin(kNames), std::end(kNames));
    m_target.clear();
    RandomModeScope scope(false);
    for (int i = int(names.size()); i >= 2; --i)
    {
        const int k = Random::GetInt(kTag, i);
        m_target += names[size_t(k)];
        m_target += u'\n';
        names[size_t(k)] = names[size_t(i - 1)];
    }
    m_target += names[0];
    for (const char16_t* line : kClosing)
    {
        m_target += u'\n';
        m_target += line;
    }
    m_shown = m_target;
    // Only a-z and A-Z are scrambled, each within its own case, so a letter starts at most 25
    // steps from its goal. Spaces, digits, punctuation and line breaks are right from the start.
    for (char16_t& c : m_shown)
    {
        if (c >= u'a' && c <= u'z')
            c = char16_t(u'a' + Random::GetInt(kTag, 26));
        else if (c >= u'A' && c <= u'Z')
            c = char16_t(u'A' + Random::GetInt(kTag, 26));
    }
    m_displayed.clear();
    if (TextExt* text = m_text.GetTextExt())
        text->SetWideText(u"");
    // This also restarts the ticks after an earlier show left the timer at kDoneTimer.
    m_tickTimer = kTick;
}

void CreditsDialog::OnClose(int)
{
    if (TextExt* text = m_text.GetTextExt())
        text->SetWideText(u"");
    m_target.clear();
    m_shown.clear();
    m_displayed.clear();
}

void CreditsDialog::Update(float dt)
{
    if (!IsOpen() || IsOpening() || IsClosing() || m_tickTimer > kTick)
        return;
    m_tickTimer -= dt;
    if (m_tickTimer > 0.0f)
        return;
    // Adding keeps the overshoot, so a long frame is made up by one tick in each following update.
    // It comes before Tick(), which may set the timer to kDoneTimer.
    m_tickTimer += kTick;
    Tick();
}

void CreditsDialog::Tick()
{
    m_displayed.assign(m_shown.size(), u' ');
    for (size_t i = 0; i < m_shown.size(); ++i)
    {
        char16_t& c = m_shown[i];
        const char16_t goal = i < m_target.size() ? m_target[i] : c;
        if (c < goal)
            ++c;
        else if (c > goal)
            --c;
        // c has already moved this tick. From 'a' towards 'm' the place stays blank for nine
        // ticks, then shows 'k' on the tenth.
        m_displayed[i] = std::abs(int(c) - int(goal)) > 2 ? u' ' : c;
    }
    if (TextExt* text = m_text.GetTextExt())
        text->SetWideText(m_displayed);
    if (m_shown == m_target)
        m_tickTimer = kDoneTimer;
}
