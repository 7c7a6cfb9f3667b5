// Edit filters: the space rule, character sets and lower-case file names.
#include "gui/EditFilter.h"

#include "gui/GUIScreen.h"
#include "gui/TextExt.h"
#include "math/Vector2.h"
#include "sound/SoundInterpreter.h"

#include <algorithm>

// Sits between the screen's key and text events and an edit box. OnEvent hands the event to the
// Filter of the concrete class, which drops unwanted characters; ApplyText then applies the space
// rule, and the virtual Apply passes the result to the text.
const char16_t* const AlphanumericEditFilter::kSet =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890`~!@#$%^&()-_=+[]{},. ";

EditFilter::EditFilter(TextExt* text, SoundInterpreter* sound) : m_text(text), m_sound(sound)
{
    if (GUIScreen* screen = text ? text->GetScreen() : nullptr)
    {
        m_screen = screen->GetHandle();
        screen->AddListener(this);
    }
}

EditFilter::~EditFilter()
{
    Detach();
}

// Safe to repeat: the handle and the text are cleared, and a screen that died first gives null.
// OnEvent does nothing from then on.
void EditFilter::Detach()
{
    if (GUIScreen* screen = m_screen.Get())
        screen->RemoveListener(this);
    m_screen.Reset();
    m_text = nullptr;
}

bool EditFilter::OnEvent(const UIEvent& event)
{
    if (!m_text || m_text->GetOwner()->HasFlag(WF_Inactive))
        return false;
    if (event.type == UIE_KeyPress || event.type == UIE_Text)
        Filter(event);
    return false;
}

void EditFilter::Apply(const InputEvent& input)
{
    if (m_text)
        m_text->ApplyEdit(input);
}

void EditFilter::ApplyText(const InputEvent& input, std::u16string kept)
{
    // Leading spaces go: "  ab" becomes "ab". For spaces alone the search gives npos, so
    // everything is erased and the error sound plays.
    if (!m_text->IsSpaceAllowed())
        kept.erase(0, kept.find_first_not_of(u' '));
    if (kept.empty())
    {
        if (m_sound)
        {
            const Vector2 origin(0.0f, 0.0f);
            m_sound->PlayPatch("Error", 0, 0.0f, &origin);
        }
        return;
    }
    InputEvent e = input;
    // Zeroing the whole buffer and copying at most kTextLength - 1 characters keeps the text
    // terminated.
    std::fill(std::begin(e.text), std::end(e.text), u'\0');
    std::copy_n(kept.begin(), std::min<size_t>(kept.size(), InputEvent::kTextLength - 1), e.text);
    Apply(e);
}

void EmptyEditFilter::Filter(const UIEvent& event)
{
    if (event.type == UIE_KeyPress)
        Apply(event.input);
    else
        ApplyText(event.input, std::u16string(event.input.text));
}

CharSetEditFilter::CharSetEditFilter(TextExt* text, SoundInterpreter* sound, std::u16string set)
    : EditFilter(text, sound), m_set(std::move(set))
{
}

void CharSetEditFilter::Filter(const UIEvent& event)
{
    if (event.type == UIE_KeyPress)
    {
        Apply(event.input);
        return;
    }
    std::u16string kept;
    for (const char16_t* c = event.input.text; *c; ++c)
        if (m_set.find(*c) != std::u16string::npos)
            kept += *c;
    ApplyText(event.input, std::move(kept));
}

AlphanumericEditFilter::AlphanumericEditFilter(TextExt* text, SoundInterpreter* sound)
    : CharSetEditFilter(text, sound, kSet)
{
}

// Runs after the set has been checked, so 'Q' passes as a capital and then becomes 'q'. Key
// presses go through unchanged.
void FilenameEditFilter::Apply(const InputEvent& input)
{
    InputEvent e = input;
    if (e.type == IET_Text)
        for (char16_t& c : e.text)
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c - u'A' + u'a');
    AlphanumericEditFilter::Apply(e);
}
