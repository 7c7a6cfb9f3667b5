// The text extension: loading, wrapping, drawing, bounds and editing.
#include "gui/TextExt.h"

#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/TextEncoding.h"
#include "graphicsengine/TextPrinter.h"
#include "gui/ButtonExt.h"
#include "gui/EditFilter.h"
#include "gui/GUIScreen.h"
#include "gui/InputKey.h"
#include "gui/LuaRead.h"
#include "script/LuaTable.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>

// Keeps a UTF-16 string with its caret and font, lays it out, draws it and lets the user edit it.
// Load reads options, font, style and colours before the text, because SetText ends in
// SetWideText, which uses them to wrap, size and centre. A press on an editable text installs a
// filter, and ApplyEdit then changes the string directly without wrapping it again. OnEvent keeps
// the hover state that Render turns into a colour, and Update ends editing when the parent is
// hidden.
CachedFontPtr GetGuiFont(const std::string& name)
{
    if (TextPrinter* printer = TextPrinter::GetInstance())
        return printer->GetFont(name);
    // An empty font rather than null, because the measuring and drawing code uses the font without
    // testing it.
    return std::make_shared<CachedFont>();
}

namespace
{
int CountNewlines(std::u16string_view text)
{
    return int(std::count(text.begin(), text.end(), u'\n'));
}

// A word of the wrapper begins at a space, a newline or a backslash followed by n or r.
bool IsBreak(std::u16string_view text, size_t i)
{
    const char16_t c = text[i];
    if (c == u' ' || c == u'\n')
        return true;
    // The two typed characters only start a new word here; they are not turned into a newline.
    return c == u'\\' && i + 1 < text.size() && (text[i + 1] == u'n' || text[i + 1] == u'r');
}

// The UTF-16 units of the code point at i (one, or two for a pair).
size_t UnitsAt(std::u16string_view text, size_t i)
{
    const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
    // A high surrogate without its low half counts as one unit, so a loop stepping by this result
    // moves on each time and stays within the text.
    return high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF ? 2 : 1;
}
} // namespace

TextExt::TextExt(Widget* owner) : WidgetExtTempl(owner), m_font(GetGuiFont("default")) {}

TextExt::~TextExt()
{
    // The filters are built with a pointer to this text, so they must stop listening before it is
    // gone.
    EndEditing();
}

void TextExt::SetFilter(std::unique_ptr<EditFilter> filter)
{
    if (m_filter)
    {
        // The old filter may be the listener running now: it stops listening at once and is
        // deleted when the screen's dispatch returns.
        m_filter->Detach();
        if (GUIScreen* screen = GetScreen())
            screen->DisposeListener(std::move(m_filter));
        // Without a screen to hand it to, the old filter is deleted here.
        m_filter.reset();
    }
    m_filter = std::move(filter);
}

void TextExt::BeginEditing(int kind)
{
    m_editing = true;
    GUIScreen* screen = GetScreen();
    SoundInterpreter* sound = screen ? screen->GetSound() : nullptr;
    // The new filter is built before SetFilter detaches the old one, so both exist for a moment.
    // Starting again while already editing replaces the filter. The sound pointer passed on is
    // null when there is no screen or no sound service.
    if (kind == EK_Alphanumeric)
        SetFilter(std::make_unique<AlphanumericEditFilter>(this, sound));
    else if (kind == EK_Filename)
        SetFilter(std::make_unique<FilenameEditFilter>(this, sound));
    else
        SetFilter(std::make_unique<EmptyEditFilter>(this, sound));
}

void TextExt::EndEditing()
{
    m_editing = false;
    SetFilter(nullptr);
}

void TextExt::SetFont(const std::string& name)
{
    m_font = GetGuiFont(name);
}

bool TextExt::Load(LuaTable& table)
{
    const std::pair<const char*, uint32_t> options[] = {
        {"can_edit", TO_CanEdit},
        {"autowrap", TO_Autowrap},
        {"multiline", TO_Multiline},
        {"elastic_height", TO_ElasticHeight},
    };
    for (const auto& [key, bit] : options)
    {
        bool on = false;
        // Bits are only added: a missing or false key leaves a bit that was set earlier.
        if (table.GetBool(key, &on) && on)
            m_options |= bit;
    }
    m_facing = Vector2(1.0f, 0.0f);
    gui::ReadVector(table, "facing", m_facing);
    m_additionalScale = 1.0f;
    table.GetFloat("additional_scale", &m_additionalScale);
    unsigned char hoverAlpha = 0;
    const bool hasHoverAlpha = table.GetByte("hover_alpha", &hoverAlpha);
    m_maxLength = 0.0f;
    table.GetFloat("max_length", &m_maxLength);
    table.GetUnsigned("dropshadow_distance", &m_dropShadowDistance);
    gui::ReadVector(table, "offset", m_offset);
    std::string font;
    if (table.GetRawString("font", &font) && !font.empty())
        m_font = GetGuiFont(font);
    else
    {
        m_font = GetGuiFont("default");
        VerboseWarning("TextExt with blank font name detected!");
    }
    std::string style;
    if (table.GetRawString("style", &style))
    {
        // The words are searched for anywhere in the string, so their order and separators do not
        // matter, and "centre centy" sets both centring bits.
        if (style.find("dropshadow") != std::string::npos)
            m_style |= TS_DropShadow;
        if (style.find("centre") != std::string::npos)
            m_style |= TS_Centre;
        if (style.find("centy") != std::string::npos)
            m_style |= TS_CentreVertically;
    }
    gui::ReadColourTable(table, "dropshadow_colour", m_dropShadowColour);
    gui::ReadColourTable(table, "colour", m_colour);
    // Colours fall back in steps, so "colour" has to be read first. With colour {10, 20, 30, 255}
    // and hover_alpha 128 the hover colour becomes {10, 20, 30, 128}, unless "hover_colour" then
    // replaces it.
    m_hoverColour = m_colour;
    if (hasHoverAlpha)
        m_hoverColour.a = hoverAlpha;
    gui::ReadColourTable(table, "hover_colour", m_hoverColour);
    m_selectedColour = m_colour;
    table.GetColour("selected_colour", &m_selectedColour.r, &m_selectedColour.g,
                    &m_selectedColour.b, &m_selectedColour.a);
    m_currentColour = m_colour;
    std::string text;
    if (table.GetString("text", &text))
        SetText(text.c_str());
    // Without autowrap the widget takes the size of its text. With autowrap the width is what Wrap
    // breaks against, so it must not be overwritten here.
    if (!HasFlag(TO_Autowrap) && !m_text.empty())
    {
        float w = 0.0f, h = 0.0f;
        GetTextSize(&w, &h);
        m_owner->SetSize(w, h);
    }
    return true;
}

void TextExt::SetText(const char* utf8)
{
    std::u16string text = gfx::Utf8ToUtf16(utf8 ? utf8 : "");
    // When the last unit that fits is the first half of a pair, it is dropped too, leaving 2047
    // units instead of 2048 and no split pair.
    if (text.size() > kMaxTextLength)
        text.resize(kMaxTextLength - (UnitsAt(text, kMaxTextLength - 1) == 2 ? 1 : 0));
    SetWideText(text);
}

std::u16string TextExt::Wrap(std::u16string_view source)
{
    // A width of 0 means no limit, and then the text comes out unchanged.
    const float limit = m_owner->GetWidth();
    std::u16string result, line;
    size_t start = 0;
    while (start < source.size())
    {
        // Starting one past the break keeps the space or newline at the head of its word and
        // ensures progress: "abc def" is read as "abc" and " def".
        size_t end = start + 1;
        while (end < source.size() && !IsBreak(source, end))
            ++end;
        line.append(source.substr(start, end - start));
        start = end;
        if (limit != 0.0f && m_font->GetTextWidth(line) >= limit)
        {
            // Breaks at the last space, which the newline replaces. If "abc def" is too wide,
            // "abc" and a newline go to the result and "def" starts the next line.
            const size_t space = line.rfind(u' ');
            if (space != std::u16string::npos)
            {
                result.append(line, 0, space);
                result += u'\n';
                line.erase(0, space + 1);
            }
            // A word wider than a whole line (a long path) is cut where it fits.
            for (size_t cut; (cut = LongWordCut(line, limit)) != 0;)
            {
                result.append(line, 0, cut);
                result += u'\n';
                line.erase(0, cut);
            }
        }
    }
    result += line;
    return result;
}

// The result counts from the start of the line, not of its last row, so Wrap can use it directly
// as a length to move out. Every cut is at least one character, which lets Wrap repeat the call
// until it returns 0.
size_t TextExt::LongWordCut(std::u16string_view line, float limit) const
{
    // Only the line's last row can be too wide: the rows before it were wrapped already.
    const size_t newline = line.rfind(u'\n');
    const size_t begin = newline == std::u16string_view::npos ? 0 : newline + 1;
    const std::u16string_view row = line.substr(begin);
    if (row.empty() || m_font->GetTextWidth(std::u16string(row)) < limit)
        return 0;
    // The longest start of the row that fits (one character at least), and within it the end
    // of its last folder, so a path breaks after a '/' where it can.
    size_t fits = UnitsAt(row, 0);
    size_t afterSlash = 0;
    for (size_t i = fits; i < row.size(); i += UnitsAt(row, i))
    {
        if (m_font->GetTextWidth(std::u16string(row.substr(0, i + UnitsAt(row, i)))) >= limit)
            break;
        fits = i + UnitsAt(row, i);
        if (row[i] == u'/')
            afterSlash = fits;
    }
    // Reached when the row is a single character wider than the limit. It stays whole, since
    // cutting it off would leave an empty row.
    if (fits >= row.size())
        return 0;
    // A slash counts only past the middle of what fits. With 10 units fitting, a slash ending at 6
    // cuts there, while one ending at 5 is ignored and the cut is at 10.
    return begin + (afterSlash > fits / 2 ? afterSlash : fits);
}

void TextExt::SetWideText(std::u16string_view text)
{
    // Wrapping comes before the height, because the newlines it adds are counted: two newlines at
    // a line height of 16 give a height of 48.
    m_text = HasFlag(TO_Autowrap) ? Wrap(text) : std::u16string(text);
    if (HasFlag(TO_ElasticHeight))
        m_owner->SetHeight(float(CountNewlines(m_text) + 1) * m_font->GetLineHeight());
    m_caret = uint32_t(m_text.size());
    if (!HasFlag(TO_CanEdit) && (m_style & (TS_Centre | TS_CentreVertically)))
    {
        // The rectangle is moved back by half the size on each centred axis. A 100 by 20 widget
        // centred on both axes gets (-50, -10) to (50, 10).
        const float w = m_owner->GetWidth(), h = m_owner->GetHeight();
        const float dx = (m_style & TS_Centre) ? -w / 2.0f : 0.0f;
        const float dy = (m_style & TS_CentreVertically) ? -h / 2.0f : 0.0f;
        m_owner->SetHitRect(Vector2(dx, dy), Vector2(w + dx, h + dy));
    }
}

void TextExt::SetTextFitted(std::u16string_view source, float maxWidth, int maxChars)
{
    const int length = int(source.size());
    // keep: source characters before the "..."; -1 while the source is shown whole.
    int keep = -1;
    // The dots count towards the limit: 10 characters with maxChars 8 keep 5 and add "...". Below
    // 3 there is no room for the dots, so -2 shows an empty text.
    if (length > maxChars)
        keep = maxChars >= 3 ? maxChars - 3 : -2;
    const auto show = [&]
    {
        if (keep == -2)
            SetWideText(u"");
        else if (keep < 0)
            SetWideText(source);
        else
            SetWideText(std::u16string(source.substr(0, size_t(keep))) + u"...");
    };
    show();
    while (keep != -2 && GetTextWidth() > maxWidth && keep != 0)
    {
        // The first pass on a whole but too wide text drops at least one character: length 5 with
        // maxChars 8 keeps 4. Later passes drop one more each, and the loop ends at 0 with only
        // "..." shown, even if that is still too wide.
        keep = keep < 0 ? std::max(0, std::min(length - 1, maxChars - 3)) : keep - 1;
        show();
    }
}

void TextExt::TrimTrailingSpaces()
{
    // Works on a copy because SetWideText assigns m_text while reading the view it was given. Only
    // spaces are trimmed, so a newline at the end stops the loop.
    std::u16string text = m_text;
    while (!text.empty() && text.back() == u' ')
        text.pop_back();
    SetWideText(text);
}

void TextExt::Measure(std::u16string_view text, float* width, float* height) const
{
    float w = 0.0f, h = 0.0f;
    m_font->MeasureText(text, &w, &h);
    // Either pointer may be null when the caller wants just one of the two sizes.
    if (width)
        *width = w * m_scale.x * m_additionalScale;
    if (height)
        *height = h * m_scale.y * m_additionalScale;
}

float TextExt::GetTextWidth() const
{
    float w = 0.0f;
    Measure(m_text, &w, nullptr);
    return w;
}

float TextExt::GetTextHeight() const
{
    float h = 0.0f;
    Measure(m_text, nullptr, &h);
    return h;
}

void TextExt::GetTextSize(float* width, float* height) const
{
    Measure(m_text, width, height);
}

bool TextExt::OnEvent(const UIEvent& event)
{
    switch (event.type)
    {
    case UIE_Press:
        if (!HasFlag(TO_CanEdit))
            return false;
        if (!m_editing)
            BeginEditing(EK_Any);
        return true;
    case UIE_CursorEnter:
        m_hovered = true;
        m_currentColour = m_hoverColour;
        return false;
    case UIE_CursorLeave:
    case UIE_Reset:
        m_hovered = false;
        m_currentColour = m_colour;
        return false;
    case UIE_GainFocus:
    case UIE_RegainFocus:
    {
        const GUIScreen* screen = GetScreen();
        // Hover is asked of the screen again when focus arrives, so the colour follows where the
        // cursor is now rather than the last enter or leave event.
        m_hovered = screen && screen->GetHover() == m_owner;
        m_currentColour = m_hovered ? m_hoverColour : m_colour;
        return true;
    }
    default:
        return false;
    }
}

void TextExt::Update(float)
{
    // Closing a dialog hides its panel, which ends the editing of the boxes inside it.
    if (m_editing && m_owner->GetParent() && m_owner->GetParent()->IsHidden())
        EndEditing();
}

const Colour& TextExt::GetShownColour() const
{
    const ButtonExt* button = m_owner->GetExt<ButtonExt>();
    // Hover wins over the highlight, so a highlighted button's text still shows its hover colour
    // under the cursor.
    return !m_hovered && button && button->IsHighlighted() ? m_selectedColour : m_currentColour;
}

void TextExt::Render(const Vector2& position)
{
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    if (!graphics)
        return;
    const Vector2 p(position.x + m_offset.x * m_scale.x, position.y + m_offset.y * m_scale.y);
    const Vector2 s(m_scale.x * m_additionalScale, m_scale.y * m_additionalScale);
    const bool centre = (m_style & TS_Centre) != 0;
    const bool centreY = (m_style & TS_CentreVertically) != 0;
    if (m_style & TS_DropShadow)
    {
        Colour shadow = m_dropShadowColour;
        // The shadow fades with the text: shadow alpha 220 and text alpha 128 give 110. It is
        // printed first so that the text lies over it.
        shadow.a = uint8_t(unsigned(m_dropShadowColour.a) * m_currentColour.a / 255u);
        const float d = float(m_dropShadowDistance);
        m_font->Print(m_text, shadow, Vector2(p.x + d, p.y + d), centre, centreY, m_facing, s);
    }
    m_font->Print(m_text, GetShownColour(), p, centre, centreY, m_facing, s);
    if (HasFlag(TO_CanEdit) && m_editing)
    {
        // The minimum keeps the view inside the text if the caret lies past its end.
        const std::u16string_view before(m_text.data(), std::min<size_t>(m_caret, m_text.size()));
        const size_t lineStart = before.rfind(u'\n');
        const size_t from = lineStart == std::u16string_view::npos ? 0 : lineStart + 1;
        const int lines = CountNewlines(before);
        // The x position measures only the row the caret is on, up to the caret: a width of 12.4
        // puts it at 13. The newlines before the caret give the row.
        const float x = std::floor(m_font->GetTextWidth(before.substr(from)) + 1.0f);
        // The caret is one line of the font high.
        const float lineHeight = m_font->GetLineHeight();
        const float y = position.y + lineHeight * float(lines);
        graphics->DrawLine(Vector2(position.x + x, y), Vector2(position.x + x, y + lineHeight),
                           m_currentColour, 1.0f);
    }
}

void TextExt::GrowBounds()
{
    float w = 0.0f, h = 0.0f;
    GetTextSize(&w, &h);
    float x0 = m_offset.x * m_scale.x, y0 = m_offset.y * m_scale.y;
    // Centred text extends to both sides of its origin, so a text 40 wide with no offset covers
    // -20 to 20.
    if (m_style & TS_Centre)
        x0 -= w / 2.0f;
    if (m_style & TS_CentreVertically)
        y0 -= h / 2.0f;
    Vector2 tl(x0, y0), br(x0 + w, y0 + h);
    if (m_style & TS_DropShadow)
    {
        const float d = float(m_dropShadowDistance);
        tl = Vector2(tl.x - d, tl.y - d);
        br = Vector2(br.x + d, br.y + d);
    }
    const Vector2& otl = m_owner->GetHitTopLeft();
    const Vector2& obr = m_owner->GetHitBottomRight();
    // The union with the old rectangle means the bounds only grow. Text covering -20 to 20 with an
    // old rectangle of 0 to 30 gives -20 to 30, and a widget width of at least 50.
    tl = Vector2(std::min(tl.x, otl.x), std::min(tl.y, otl.y));
    br = Vector2(std::max(br.x, obr.x), std::max(br.y, obr.y));
    m_owner->SetHitRect(tl, br);
    m_owner->SetWidth(std::max(m_owner->GetWidth(), br.x - tl.x));
    m_owner->SetHeight(std::max(m_owner->GetHeight(), br.y - tl.y));
}

void TextExt::ReleaseResources()
{
    if (m_font)
        m_font->ReloadTexture();
}

bool TextExt::IsSpaceAllowed() const
{
    // These tests come first because the lines below index the text at the caret and just before
    // it.
    if (m_text.empty() || m_caret == 0 || m_caret > m_text.size())
        return false;
    if (m_caret < m_text.size() && m_text[m_caret] == u' ')
        return false;
    return m_text[m_caret - 1] != u' ';
}

void TextExt::ApplyEdit(const InputEvent& input)
{
    const GUIScreen* screen = GetScreen();
    if (!HasFlag(TO_CanEdit) || !screen || !Widget::IsDescendantOf(m_owner, screen->GetTopModal()))
        return;
    // Every insert and erase below relies on the caret being no greater than the text's size.
    m_caret = std::min<uint32_t>(m_caret, uint32_t(m_text.size()));
    if (input.type == IET_KeyDown)
    {
        switch (input.button)
        {
        case KEY_Left:
            if (m_caret > 0)
                --m_caret;
            break;
        case KEY_Right:
            if (m_caret < m_text.size())
                ++m_caret;
            break;
        case KEY_Return:
            if (HasFlag(TO_Multiline))
            {
                m_text.insert(m_caret, 1, u'\n');
                ++m_caret;
            }
            else if (auto submit = m_submit)
                submit(m_owner);
            break;
        case KEY_Backspace:
            // The caret steps back first, so the unit erased is the one that stood before it.
            if (m_caret > 0)
                m_text.erase(--m_caret, 1);
            break;
        case KEY_Delete:
            if (m_caret < m_text.size())
                m_text.erase(m_caret, 1);
            break;
        default:
            break;
        }
        return;
    }
    if (input.type != IET_Text)
        return;
    const CachedFontPtr unicode = GetGuiFont("unicode");
    const std::u16string_view typed(input.text);
    std::u16string inserted;
    for (size_t i = 0; i < typed.size();)
    {
        const size_t n = UnitsAt(typed, i);
        const std::u16string_view c = typed.substr(i, n);
        // Characters that measure as having no width in the "unicode" font are dropped, whatever
        // font the text is drawn in. Pairs are measured whole, so neither half is inserted alone.
        if (unicode->GetTextWidth(c) > 0.000001f)
            inserted.append(c);
        i += n;
    }
    if (inserted.empty())
        return;
    std::u16string edited = m_text.substr(0, m_caret) + inserted + m_text.substr(m_caret);
    // An edit that would reach the maximum width is refused as a whole, not shortened; 0 means no
    // limit.
    if (m_maxLength != 0.0f && unicode->GetTextWidth(edited) >= m_maxLength)
        return;
    // Assigned directly because SetWideText would send the caret to the end; here it lands just
    // after the inserted characters.
    m_text = std::move(edited);
    m_caret += uint32_t(inserted.size());
}
