// TextExt (type 3, "text_ext"): a UTF-16 text in a bitmap font with hover colours, a drop
// shadow, centring, word wrapping and a button-driven scale; an editable text is an edit box
// fed by an edit filter.
#pragma once

#include "graphicsengine/CachedFont.h"
#include "gui/WidgetExt.h"
#include "math/Colour.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class EditFilter;

class TextExt : public WidgetExtTempl<WET_Text>
{
public:
    // Option bits ("can_edit", "multiline", "autowrap", "elastic_height").
    enum Option : uint32_t
    {
        TO_CanEdit = 1,
        TO_Multiline = 2,
        TO_Autowrap = 4,
        TO_ElasticHeight = 8,
    };
    // Style bits, found as the words "dropshadow", "centre" and "centy" in "style".
    enum Style : uint32_t
    {
        TS_DropShadow = 1,
        TS_Centre = 2,
        TS_CentreVertically = 8,
    };
    // Edit filter kinds of BeginEditing.
    enum EditKind
    {
        EK_Any = 0,
        EK_Alphanumeric = 1,
        EK_Filename = 2,
    };
    // Longest text SetText keeps, in UTF-16 units.
    static constexpr size_t kMaxTextLength = 2048;

    explicit TextExt(Widget* owner);
    ~TextExt() override;

    bool OnEvent(const UIEvent& event) override;
    bool Load(LuaTable& table) override;
    void ReleaseResources() override;
    void Render(const Vector2& position) override;
    void Update(float dt) override;
    void GrowBounds() override;

    // UTF-8 text (localisation references already resolved by the caller or the loader).
    void SetText(const char* utf8);
    // Wraps to the widget width when autowrap is on, sets an elastic height, puts the caret at
    // the end and centres the hit rectangle of a centred display text.
    void SetWideText(std::u16string_view text);
    // At most maxChars characters ("..." standing for the rest), shortened further until it is
    // no wider than maxWidth.
    void SetTextFitted(std::u16string_view source, float maxWidth, int maxChars);
    void TrimTrailingSpaces();
    const std::u16string& GetText() const { return m_text; }

    void SetColour(const Colour& colour) { m_colour = m_currentColour = colour; }
    void SetHoverColour(const Colour& colour) { m_hoverColour = colour; }
    void SetSelectedColour(const Colour& colour) { m_selectedColour = colour; }
    const Colour& GetColour() const { return m_colour; }
    const Colour& GetHoverColour() const { return m_hoverColour; }
    const Colour& GetSelectedColour() const { return m_selectedColour; }
    const Colour& GetCurrentColour() const { return m_currentColour; }
    // The colour the text is drawn in: under the cursor its hover colour; else, on a
    // highlighted button (every button unless cleared, as a radio group clears the ones it has
    // not chosen), its selected colour; else its colour.
    const Colour& GetShownColour() const;
    const Colour& GetDropShadowColour() const { return m_dropShadowColour; }
    void AddStyle(uint32_t bits) { m_style |= bits; }
    uint32_t GetStyle() const { return m_style; }
    void SetFont(const std::string& name);
    const CachedFontPtr& GetFont() const { return m_font; }
    // The text scale the button extension drives.
    void SetScale(const Vector2& scale) { m_scale = scale; }
    const Vector2& GetScale() const { return m_scale; }
    void SetOptions(uint32_t options) { m_options = options; }

    // The font's measure of the text x scale x additional scale.
    float GetTextWidth() const;
    float GetTextHeight() const;
    void GetTextSize(float* width, float* height) const;
    bool HasFlag(uint32_t mask) const { return (m_options & mask) != 0; }

    // Starts editing with a filter of that kind (alphanumeric 1, file name 2, any other: any
    // text).
    void BeginEditing(int kind);
    // Stops editing; the filter stops listening at once.
    void EndEditing();
    bool IsEditing() const { return m_editing; }
    uint32_t GetCaret() const { return m_caret; }
    void SetSubmitCallback(std::function<void(Widget*)> callback)
    {
        m_submit = std::move(callback);
    }
    // An edit from a filter: caret keys, Return, Backspace and Delete, or typed text. Only
    // while editable and inside the topmost open dialog.
    void ApplyEdit(const InputEvent& input);
    // A space may be typed here: the text is not empty, the caret is not at 0 and no space
    // stands before or at the caret.
    bool IsSpaceAllowed() const;
    float GetMaxLength() const { return m_maxLength; }

private:
    std::u16string Wrap(std::u16string_view source);
    // Where to cut the last row of a line too wide for `limit` that has no space to break at
    // (after a '/' when one is far enough in); 0 when the row fits.
    size_t LongWordCut(std::u16string_view line, float limit) const;
    void Measure(std::u16string_view text, float* width, float* height) const;
    void SetFilter(std::unique_ptr<EditFilter> filter);

    uint32_t m_options = 0;
    bool m_editing = false;
    bool m_hovered = false; // the cursor is over the widget: the hover colour is shown
    uint32_t m_caret = 0;
    std::unique_ptr<EditFilter> m_filter;
    std::u16string m_text;
    float m_maxLength = 0.0f;
    uint32_t m_style = 0;
    CachedFontPtr m_font;
    uint32_t m_dropShadowDistance = 3;
    Colour m_currentColour{0, 0, 0, 255};
    Colour m_colour{0, 0, 0, 255};
    Colour m_hoverColour{0, 0, 0, 255};
    Colour m_selectedColour{0, 0, 0, 255};
    Colour m_dropShadowColour{0, 0, 0, 220};
    Vector2 m_offset{0.0f, 0.0f};
    std::function<void(Widget*)> m_submit;
    Vector2 m_facing{1.0f, 0.0f};
    Vector2 m_scale{1.0f, 1.0f};
    float m_additionalScale = 1.0f;
};

// The named font of the text printer, or an empty font when there is none (measures 0).
CachedFontPtr GetGuiFont(const std::string& name);
