// The tooltip extension: its delay, placement and nine-slice frame.
#include "gui/TooltipExt.h"

#include "animation/Animation.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/RenderMath.h"
#include "gui/GUIScreen.h"
#include "gui/InputManager.h"
#include "gui/LuaRead.h"
#include "gui/ParentExt.h"
#include "gui/TextExt.h"
#include "gui/Widget.h"
#include "script/LuaTable.h"

#include <algorithm>
#include <vector>

// Shows a separate small widget tree on a stretched frame once a wait has run out. Load builds the
// tip without a parent, so its coordinates start at the point RenderTip hands it. Update drives
// m_timer through its states: below 0 is idle, above 0 is waiting, exactly 0 is showing, and
// RenderTip draws only in the last. GetFrameRect derives the frame from the tip's hit rectangle,
// so after SetTipText changes texts, MeasureTip has to run before the next draw for the frame to
// follow them.
TooltipExt::TooltipExt(Widget* owner) : WidgetExtTempl(owner) {}
// Defined here because the header only forward-declares Animation and Widget, and unique_ptr needs
// the complete types to delete them.
TooltipExt::~TooltipExt() = default;

bool TooltipExt::Load(LuaTable& table)
{
    if (table.PushTable("widget"))
    {
        // With no parent, the tip ignores "relative_position". A tip that fails its Load, for
        // instance with an empty name or zero width, is dropped and no frame is created for it.
        auto tip = std::make_unique<Widget>(GetScreen());
        if (tip->Load(table))
        {
            m_tip = std::move(tip);
            m_frame = std::make_unique<Anim::Animation>(kFramePath);
            if (const TextExt* text = m_tip->GetExt<TextExt>())
            {
                // The text is taken as centred on the tip's origin, and the hit rectangle grows to
                // cover it: a 100 x 20 text with a rectangle of (0, 0) to (40, 10) gives (-50,
                // -10) to (50, 10).
                float w = 0.0f, h = 0.0f;
                text->GetTextSize(&w, &h);
                const Vector2& tl = m_tip->GetHitTopLeft();
                const Vector2& br = m_tip->GetHitBottomRight();
                m_tip->SetHitRect(Vector2(std::min(tl.x, -w / 2.0f), std::min(tl.y, -h / 2.0f)),
                                  Vector2(std::max(br.x, w / 2.0f), std::max(br.y, h / 2.0f)));
            }
        }
        // Returns to the tooltip's own table, which the reads below need.
        table.PopTable();
    }
    gui::ReadColourTable(table, "colour", m_colour);
    gui::ReadVector(table, "padding", m_margin);
    gui::ReadVector(table, "offset", m_offset);
    table.GetFloat("delay", &m_delay);
    return true;
}

void TooltipExt::ReloadResources()
{
    if (m_tip)
        m_tip->ReloadResources();
    if (m_frame)
        m_frame->ReloadSprites();
}

void TooltipExt::ReleaseResources()
{
    if (m_tip)
        m_tip->ReleaseResources();
}

void TooltipExt::SetTarget(const void* subject)
{
    // Passing the same subject repeatedly must not restart the wait.
    if (subject == m_subject)
        return;
    m_subject = subject;
    m_timer = -1.0f;
}

void TooltipExt::Update(float dt)
{
    if (!m_tip)
        return;
    m_tip->Update(dt);
    const GUIScreen* screen = GetScreen();
    const InputManager* input = InputManager::GetInstance();
    const bool hovered = screen && screen->GetHover() == m_owner;
    // A subject keeps the tooltip going without hover. A pressed button resets the timer, so the
    // whole delay runs again after release.
    const bool hide = (!m_subject && !hovered) || (input && input->IsAnyButtonDown());
    // The wait ends at exactly 0, never below, because negative means idle. The update that starts
    // the wait does not subtract dt: with a delay of 0.5 and dt 0.25 the timer reads 0.5, 0.25, 0,
    // so the tip shows from the third update.
    if (hide)
        m_timer = -1.0f;
    else if (m_timer == 0.0f)
        return;
    else if (m_timer < 0.0f)
        m_timer = m_delay;
    else if (dt >= m_timer)
        m_timer = 0.0f;
    else
        m_timer -= dt;
}

void TooltipExt::GetFrameRect(const Vector2& position, Vector2* topLeft, Vector2* bottomRight,
                              Vector2* tipPosition) const
{
    Vector2 p = position + m_offset;
    const Vector2 tl = m_tip ? m_tip->GetHitTopLeft() : Vector2();
    const Vector2 br = m_tip ? m_tip->GetHitBottomRight() : Vector2();
    Vector2 r0 = p + tl - m_margin, r1 = p + br + m_margin;
    // One shift moves frame and tip together. A frame from x 945 to 1055 gets -31 and ends at 914
    // to 1024. If both sides stick out, the left or top one decides.
    Vector2 shift(0.0f, 0.0f);
    if (r0.x < 0.0f)
        shift.x = -r0.x;
    else if (r1.x > 1024.0f)
        shift.x = 1024.0f - r1.x;
    if (r0.y < 0.0f)
        shift.y = -r0.y;
    else if (r1.y > 768.0f)
        shift.y = 768.0f - r1.y;
    *topLeft = r0 + shift;
    *bottomRight = r1 + shift;
    *tipPosition = p + shift;
}

bool TooltipExt::SetTipText(const char* name, const std::string& text, float wrapWidth)
{
    // The name becomes a std::string below, which must not be built from null.
    if (!m_tip || !name)
        return false;
    Widget* widget = nullptr;
    if (SameWidgetName(m_tip->GetName(), name))
        widget = m_tip.get();
    else if (const ParentExt* parent = m_tip->GetExt<ParentExt>())
        widget = FindWidgetInList(parent->GetChildren(), name);
    TextExt* textExt = widget ? widget->GetExt<TextExt>() : nullptr;
    if (!textExt)
        return false;
    // The width has to be in place before SetText for the text to wrap to it.
    if (textExt->HasFlag(TextExt::TO_Autowrap) && wrapWidth > 0.0f)
        widget->SetSize(wrapWidth, 1.0f);
    textExt->SetText(text.c_str());
    if (text.empty())
        widget->AddFlags(WF_Hidden);
    else
        widget->ClearFlags(WF_Hidden);
    return true;
}

void TooltipExt::MeasureTip()
{
    // Discards the rectangle Load widened; the new one comes from the extensions' GrowBounds.
    if (m_tip)
        m_tip->RecalcSize();
}

void TooltipExt::RenderTip(const Vector2& position)
{
    // Render skips a hidden tip by itself, but without this test its empty frame would still be
    // drawn.
    if (!m_enabled || !m_tip || m_timer != 0.0f || m_tip->IsHidden())
        return;
    Vector2 r0, r1, p;
    GetFrameRect(position, &r0, &r1, &p);
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    const SpritePtr sprite = m_frame ? m_frame->GetCurrentSprite() : nullptr;
    const TexturePtr texture = sprite ? sprite->GetTexture() : TexturePtr();
    const TextureMeshPtr mesh = texture ? texture->GetMesh() : nullptr;
    const MeshList* list =
        mesh ? (mesh->Translucent() ? mesh->Translucent() : mesh->Opaque()) : nullptr;
    if (graphics && list && list->Count() > 0)
    {
        // The corners of the picture and of its texture coordinates, cut in thirds.
        float x0 = list->vertices[0].x, x1 = x0, y0 = list->vertices[0].y, y1 = y0;
        float u0 = list->vertices[0].u, u1 = u0, v0 = list->vertices[0].v, v1 = v0;
        for (const MeshVertex& v : list->vertices)
        {
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
            u0 = std::min(u0, v.u), u1 = std::max(u1, v.u);
            v0 = std::min(v0, v.v), v1 = std::max(v1, v.v);
        }
        const float cw = (x1 - x0) / 3.0f, ch = (y1 - y0) / 3.0f;
        const float cu = (u1 - u0) / 3.0f, cv = (v1 - v0) / 3.0f;
        // Too small for two corners and one unit between them: widened symmetrically.
        if (r1.x - r0.x < 2.0f * cw + 1.0f)
        {
            // With a 48-wide picture cw is 16 and the minimum is 33, so a 20-wide frame grows by
            // 6.5 on each side.
            const float grow = (2.0f * cw + 1.0f - (r1.x - r0.x)) / 2.0f;
            r0.x -= grow, r1.x += grow;
        }
        if (r1.y - r0.y < 2.0f * ch + 1.0f)
        {
            const float grow = (2.0f * ch + 1.0f - (r1.y - r0.y)) / 2.0f;
            r0.y -= grow, r1.y += grow;
        }
        // Corners keep their size and the middle takes the rest: a width of 110 splits into 16, 78
        // and 16.
        const float xs[4] = {r0.x, r0.x + cw, r1.x - cw, r1.x};
        const float ys[4] = {r0.y, r0.y + ch, r1.y - ch, r1.y};
        const float us[4] = {u0, u0 + cu, u1 - cu, u1};
        const float vs[4] = {v0, v0 + cv, v1 - cv, v1};
        std::vector<MeshVertex> quads;
        // Nine cells of two triangles, six vertices each.
        quads.reserve(54);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
            {
                const MeshVertex a{xs[col], ys[row], us[col], vs[row]};
                const MeshVertex b{xs[col + 1], ys[row], us[col + 1], vs[row]};
                const MeshVertex c{xs[col + 1], ys[row + 1], us[col + 1], vs[row + 1]};
                const MeshVertex d{xs[col], ys[row + 1], us[col], vs[row + 1]};
                quads.insert(quads.end(), {a, b, c, a, c, d});
            }
        graphics->RenderMeshPairAt(*texture, m_colour, gfx::kIdentity, graphics->GetProjection(),
                                   quads.data(), int(quads.size()), nullptr, 0);
    }
    // Drawn after the frame to lie on top of it, and also when no frame picture is available.
    m_tip->Render(p);
}
