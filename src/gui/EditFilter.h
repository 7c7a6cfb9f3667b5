// Edit filters: listeners of the screen that pass an edit box's keys and typed text to it,
// keeping only the characters their rule allows.
#pragma once

#include "gui/UIEvent.h"
#include "util/WeakHandle.h"

#include <string>
#include <string_view>

class GUIScreen;
class SoundInterpreter;
class TextExt;

// Registered with the text's screen while it lives. The text owns it; it sees key and text
// events whatever widget they target, and none while the text's widget is inactive.
class EditFilter : public UIEventListener
{
public:
    EditFilter(TextExt* text, SoundInterpreter* sound);
    ~EditFilter() override;

    bool OnEvent(const UIEvent& event) override;
    // Stops listening and forgets the text (the text is going or stops editing).
    void Detach();

protected:
    virtual void Filter(const UIEvent& event) = 0;
    // By default TextExt::ApplyEdit.
    virtual void Apply(const InputEvent& input);
    // A text event holding the kept characters, the space rule applied to its start: applied,
    // or the "Error" sound when nothing is left.
    void ApplyText(const InputEvent& input, std::u16string kept);

    TextExt* m_text;
    SoundInterpreter* m_sound;

private:
    Util::WeakHandle<GUIScreen> m_screen;
};

// Any text; only the space rule.
class EmptyEditFilter : public EditFilter
{
public:
    using EditFilter::EditFilter;

protected:
    void Filter(const UIEvent& event) override;
};

// Only the characters of a set, then the space rule.
class CharSetEditFilter : public EditFilter
{
public:
    CharSetEditFilter(TextExt* text, SoundInterpreter* sound, std::u16string set);

protected:
    void Filter(const UIEvent& event) override;

private:
    std::u16string m_set;
};

// Letters, digits, the space and "`~!@#$%^&()-_=+[]{},." .
class AlphanumericEditFilter : public CharSetEditFilter
{
public:
    AlphanumericEditFilter(TextExt* text, SoundInterpreter* sound);
    static const char16_t* const kSet;
};

// As alphanumeric, with capital letters typed in lower case.
class FilenameEditFilter : public AlphanumericEditFilter
{
public:
    using AlphanumericEditFilter::AlphanumericEditFilter;

protected:
    void Apply(const InputEvent& input) override;
};
