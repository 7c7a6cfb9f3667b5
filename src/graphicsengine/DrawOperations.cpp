// The public draw operations: sprites, scrolled and multiplied sprites, lines, circles,
// rectangles, points and bit masks.
#include "graphicsengine/GLGraphicsEngine.h"
#include "graphicsengine/Sprite.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

PrimitiveVertex Prim(float x, float y, const Colour& c)
{
    return PrimitiveVertex{x, y, c.r, c.g, c.b, c.a};
}

// The two triangles share the diagonal from (x1, y0) to (x0, y1) but wind opposite ways, so the
// quad is whole only while face culling is off. The vertices are appended, which lets DrawBitMask
// gather many cells into one draw.
void AddQuad(std::vector<PrimitiveVertex>& out, float x0, float y0, float x1, float y1,
             const Colour& c)
{
    out.push_back(Prim(x0, y0, c));
    out.push_back(Prim(x1, y0, c));
    out.push_back(Prim(x0, y1, c));
    out.push_back(Prim(x0, y1, c));
    out.push_back(Prim(x1, y1, c));
    out.push_back(Prim(x1, y0, c));
}

// Both present lists must be 6-vertex quads and at least one present.
bool HasQuadMesh(const Sprite& sprite, const MeshList*& translucent, const MeshList*& opaque)
{
    // Cleared first, so a sprite without a texture or mesh leaves both null and fails the test
    // below.
    translucent = nullptr;
    opaque = nullptr;
    const TexturePtr& texture = sprite.GetTexture();
    const TextureMeshPtr mesh = texture ? texture->GetMesh() : nullptr;
    if (mesh)
    {
        translucent = mesh->Translucent();
        opaque = mesh->Opaque();
    }
    // The callers read vertices[0] and CutScrolledQuad reads six vertices, so a list of another
    // length has to be turned away here. A missing list passes its own count test; two missing
    // ones fail the first term.
    const bool ok = (translucent || opaque) && (!translucent || translucent->Count() == 6) &&
                    (!opaque || opaque->Count() == 6);
    if (!ok)
        Warning("IGraphicsEngine::DrawSpriteUV: Sprite has no compatible mesh.");
    return ok;
}

// One visible piece of a scrolled axis. tb may be smaller than ta: a mirrored texture runs
// backwards and is cut by the same linear formula.
struct Span
{
    float a, b;   // positions
    float ta, tb; // texture coordinates at a and b
};

// Cuts one axis: extent [p0, p0 + size] with coordinates t0..t1, period size + gap, scrolled
// by the fraction f of a period. One or two spans.
int CutAxis(float p0, float size, float t0, float t1, float gap, float f, Span out[2])
{
    // With size 80 and gap 20 the period is 100 and c is 0.8. At f = 0.25, s is 25 and ts lies
    // 0.3125 of the way from t0 to t1: the first span covers p0 to p0 + 55 with the rest of the
    // picture, the second p0 + 75 to p0 + 100 with the part scrolled off. The 20 between them is
    // the gap.
    const float period = size + gap;
    // An unscrolled axis stays whole. The other two tests catch a flat quad and a negative gap
    // that eats up the whole size, before anything is divided by period or c.
    if (f == 0.0f || size <= 0.0f || period <= 0.0f)
    {
        out[0] = {p0, p0 + size, t0, t1};
        return 1;
    }
    const float c = size / period;
    const float s = period * f;
    // The first copy has scrolled out completely and only the next repeat shows, uncut. With the
    // numbers above, f = 0.9 gives one span from p0 + 10 to p0 + 90.
    if (f >= c)
    {
        out[0] = {p0 + period - s, p0 + period - s + size, t0, t1};
        return 1;
    }
    // f / c equals s / size, the share of the picture that has moved past the start.
    const float ts = t0 + (t1 - t0) * f / c;
    out[0] = {p0, p0 + size - s, ts, t1};
    out[1] = {p0 + period - s, p0 + period, t0, ts};
    return 2;
}
} // namespace

// Expects a vector of unit length, since the angle comes from x alone and y gives only the sign:
// (0, -1) gives minus half of kPi. A zero vector takes the first branch and gives kPi, as any
// direction with y = 0 and x not positive does.
float DirectionToRotation(const Vector2& d)
{
    if (d.y == 0.0f)
        return d.x > 0.0f ? 0.0f : kPi;
    // Rounding can leave x slightly beyond 1 or -1, where acos returns NaN; the clamp prevents
    // that.
    const float a = std::acos(std::clamp(d.x, -1.0f, 1.0f));
    return d.y > 0.0f ? a : -a;
}

// Cuts a quad into one, two or four pieces and returns 6, 12 or 24 vertices, the last being all
// that `out` can hold. The positions stay in the mesh's own units, so the gaps are in those units
// too and are scaled by the model matrix along with the picture.
int CutScrolledQuad(const MeshVertex* quad, float gapX, float gapY, float fx, float fy,
                    MeshVertex out[24])
{
    // The corner opposite vertex 0 is the first vertex that differs from it on both axes.
    const MeshVertex& v0 = quad[0];
    // If no vertex differs from v0 on both axes, v1 stays equal to v0. Both sizes are then 0,
    // CutAxis returns one span for each axis, and the result is six vertices without area.
    MeshVertex v1 = v0;
    for (int i = 1; i < 6; ++i)
        if (quad[i].x != v0.x && quad[i].y != v0.y)
        {
            v1 = quad[i];
            break;
        }
    // Each axis is sorted by itself, so vertex 0 may be any corner, and u and v travel with the
    // position they belong to. This relies on u changing only along x and v only along y.
    const MeshVertex& left = v0.x <= v1.x ? v0 : v1;
    const MeshVertex& right = v0.x <= v1.x ? v1 : v0;
    const MeshVertex& top = v0.y <= v1.y ? v0 : v1;
    const MeshVertex& bottom = v0.y <= v1.y ? v1 : v0;
    Span columns[2], rows[2];
    const int nc = CutAxis(left.x, right.x - left.x, left.u, right.u, gapX, fx, columns);
    const int nr = CutAxis(top.y, bottom.y - top.y, top.v, bottom.v, gapY, fy, rows);
    int n = 0;
    for (int c = 0; c < nc; ++c)
        for (int r = 0; r < nr; ++r)
        {
            const Span& col = columns[c];
            const Span& row = rows[r];
            // a, b, d and e go round the piece from its low x, low y corner; a and d are repeated
            // below because they end the diagonal shared by both triangles.
            const MeshVertex a{col.a, row.a, col.ta, row.ta}, b{col.b, row.a, col.tb, row.ta},
                d{col.b, row.b, col.tb, row.tb}, e{col.a, row.b, col.ta, row.tb};
            out[n++] = a;
            out[n++] = b;
            out[n++] = d;
            out[n++] = d;
            out[n++] = e;
            out[n++] = a;
        }
    return n;
}

bool GLGraphicsEngine::DrawSpriteUV(const Sprite& sprite, const Vector2& position,
                                    const Vector2& scale, const Vector2& gap, const Vector2& scroll,
                                    const Colour& colour)
{
    const MeshList *translucent, *opaque;
    // A sprite without usable quads is logged and skipped, yet the result is still true, so
    // callers cannot tell from it whether anything was drawn.
    if (!HasQuadMesh(sprite, translucent, opaque))
        return true;
    const Texture& texture = *sprite.GetTexture();
    // Only a scale of (0, 0) stands for unscaled. A zero on one axis alone is used as it is and
    // flattens the sprite.
    const float sx = scale == Vector2(0, 0) ? 1.0f : scale.x;
    const float sy = scale == Vector2(0, 0) ? 1.0f : scale.y;
    // This vertex is the one that lands on `position`, whatever its own coordinates. With first.x
    // = 10, sx = 2 and position.x = 100 the translation is 80, and 80 + 10 * 2 is 100 again. The
    // uncut quad is used, so scrolling does not move the anchor.
    const MeshVertex& first = translucent ? translucent->vertices[0] : opaque->vertices[0];
    Matrix4x3 model = gfx::Scale(sx, sy);
    model.m[3][0] = position.x - first.x * sx;
    model.m[3][1] = position.y - first.y * sy;
    // floor rather than truncation keeps the fraction in the 0 to 1 range for negative scrolls as
    // well: -0.25 becomes 0.75, a step back by a quarter period.
    const float fx = scroll.x - std::floor(scroll.x);
    const float fy = scroll.y - std::floor(scroll.y);
    // Without a scroll there is nothing to cut, so the mesh's own lists are drawn from their own
    // buffers instead of streaming copies; the gap has no effect here.
    if (fx == 0.0f && fy == 0.0f)
    {
        RenderSpriteAt(texture, colour, model, m_projection);
        return true;
    }
    // Each list is drawn with its own piece count, so no list draws another call's vertices.
    int translucentCount = 0, opaqueCount = 0;
    // Both cut lists are handed over in one call, so each needs its own buffer. Each is cut by its
    // own extent, and lists of different sizes therefore repeat at different periods.
    if (translucent)
        translucentCount =
            CutScrolledQuad(translucent->vertices.data(), gap.x, gap.y, fx, fy, m_scrollBuffers[0]);
    if (opaque)
        opaqueCount =
            CutScrolledQuad(opaque->vertices.data(), gap.x, gap.y, fx, fy, m_scrollBuffers[1]);
    RenderMeshPairAt(texture, colour, model, m_projection,
                     translucent ? m_scrollBuffers[0] : nullptr, translucentCount,
                     opaque ? m_scrollBuffers[1] : nullptr, opaqueCount);
    return true;
}

bool GLGraphicsEngine::DrawSpriteUV(const Sprite& sprite, const Vector2& position,
                                    const Colour& colour)
{
    const MeshList *translucent, *opaque;
    if (!HasQuadMesh(sprite, translucent, opaque))
        return true;
    const MeshVertex& first = translucent ? translucent->vertices[0] : opaque->vertices[0];
    const Matrix4x3 model = gfx::Translation(position.x - first.x, position.y - first.y);
    RenderSpriteMultipliedAt(*sprite.GetTexture(), colour, model, m_projection);
    return true;
}

bool GLGraphicsEngine::DrawSprite(const Vector2& position, const Sprite& sprite, float rotation,
                                  const Vector2& scale, float alphaFactor, bool flip,
                                  const Colour& colour)
{
    DrawSpriteShifted(position, sprite, rotation, scale, alphaFactor, flip, colour, 0.0f, 0.0f);
    return true;
}

void GLGraphicsEngine::DrawSpriteShifted(const Vector2& position, const Sprite& sprite,
                                         float rotation, const Vector2& scale, float alphaFactor,
                                         bool flip, const Colour& colour, float shiftX,
                                         float shiftY)
{
    const Matrix4x3 model = gfx::SpriteModel(position, rotation, scale, flip, shiftX, shiftY);
    if (const TexturePtr& texture = sprite.GetTexture())
        RenderSpriteAt(*texture, gfx::FadedColour(colour, alphaFactor), model, m_projection);
}

bool GLGraphicsEngine::DrawSpriteDirected(const Vector2& position, const Sprite& sprite,
                                          const Vector2& direction, const Vector2& scale,
                                          float alphaFactor, bool flip, const Colour& colour)
{
    return DrawSprite(position, sprite, DirectionToRotation(direction), scale, alphaFactor, flip,
                      colour);
}

bool GLGraphicsEngine::DrawImage(const Vector2& position, const Sprite& sprite,
                                 const Vector2& direction, const Vector2& scale, float alphaFactor,
                                 bool flip, bool highlight, const Colour& colour)
{
    const Vector2 shift = sprite.GetPictureShift();
    Colour tint = colour;
    if (highlight)
    {
        const Colour h = gfx::Highlight();
        // The product is computed as int, so it cannot overflow a byte before the division: 200 *
        // 128 / 255 gives 100. A channel never gets brighter than it was, and alpha is kept for
        // the fade in DrawSpriteShifted.
        tint = Colour(uint8_t(colour.r * h.r / 255), uint8_t(colour.g * h.g / 255),
                      uint8_t(colour.b * h.b / 255), colour.a);
    }
    DrawSpriteShifted(position, sprite, DirectionToRotation(direction), scale, alphaFactor, flip,
                      tint, shift.x, shift.y);
    return true;
}

void GLGraphicsEngine::DrawPoint(const Vector2& position, const Colour& colour)
{
    std::vector<PrimitiveVertex> v;
    AddQuad(v, position.x, position.y, position.x + 1, position.y + 1, colour);
    // Primitives go out with the model matrix given here; unlike the sprite paths ending in At,
    // this one does not apply the camera offset.
    RenderPrimitives(std::move(v), gfx::kIdentity, m_projection);
}

bool GLGraphicsEngine::DrawRect(const Vector2& p, const Vector2& q, const Colour& colour)
{
    std::vector<PrimitiveVertex> v;
    AddQuad(v, p.x, p.y, q.x, q.y, colour);
    RenderPrimitives(std::move(v), gfx::kIdentity, m_projection);
    return true;
}

// Draws a separate rectangle between each pair of neighbouring points, with square ends and no
// joins. False means that nothing was drawn: fewer than two points, or no segment long enough.
bool GLGraphicsEngine::DrawLines(const std::vector<Vector2>& points, const Colour& colour,
                                 float width)
{
    if (points.size() < 2)
        return false;
    std::vector<PrimitiveVertex> v;
    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        const Vector2 a = points[i], b = points[i + 1];
        const Vector2 d = b - a;
        const float lengthSquared = d.x * d.x + d.y * d.y;
        // Drops segments shorter than about 0.32, which also keeps the square root below from
        // being a zero divisor. DrawCircle relies on this for its doubled points.
        if (lengthSquared < 0.1f)
            continue;
        // n is the segment's perpendicular, half the width long. For d = (3, 4) and width 2, scale
        // is 0.2 and n is (-0.8, 0.6), of length 1, so the strip reaches one unit to either side.
        const float scale = 0.5f * width / std::sqrt(lengthSquared);
        const Vector2 n(-d.y * scale, d.x * scale);
        for (const Vector2& p : {a + n, a - n, b - n, a + n, b - n, b + n})
            v.push_back(Prim(p.x, p.y, colour));
    }
    if (v.empty())
        return false;
    RenderPrimitives(std::move(v), gfx::kIdentity, m_projection);
    return true;
}

bool GLGraphicsEngine::DrawLine(const Vector2& a, const Vector2& b, const Colour& colour,
                                float width)
{
    return DrawLines({a, b}, colour, width);
}

bool GLGraphicsEngine::DrawCircle(const Vector2& centre, float radius, const Colour& colour,
                                  bool filled, int segments)
{
    // Has to come before the division that works out step.
    if (segments <= 0)
        return false;
    const float step = kTwoPi / float(segments);
    auto point = [&](int k)
    {
        const float angle = float(k) * step;
        return Vector2(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
    };
    if (filled)
    {
        // Fewer than three segments enclose no area. The outline below does accept two, which
        // draws the diameter there and back.
        if (segments <= 2)
            return false;
        std::vector<PrimitiveVertex> v;
        v.reserve(size_t(segments) * 3);
        for (int k = 0; k < segments; ++k)
        {
            const Vector2 p = point(k), q = point(k + 1);
            v.push_back(Prim(centre.x, centre.y, colour));
            v.push_back(Prim(p.x, p.y, colour));
            v.push_back(Prim(q.x, q.y, colour));
        }
        RenderPrimitives(std::move(v), gfx::kIdentity, m_projection);
        return true;
    }
    // Inner points are stored twice: four segments give P0 P1 P1 P2 P2 P3 P3 P4. DrawLines joins
    // all seven neighbouring pairs, but the three made of equal points have no length and are
    // dropped, which leaves the four sides.
    std::vector<Vector2> points;
    points.push_back(point(0));
    for (int k = 1; k < segments; ++k)
    {
        points.push_back(point(k));
        points.push_back(point(k));
    }
    points.push_back(point(segments));
    return DrawLines(points, colour, 1.0f);
}

void GLGraphicsEngine::DrawBitMask(const Vector2& position, const CollisionBitmap& mask,
                                   const Colour& colour, const Vector2& direction,
                                   const Vector2& offset, const Vector2& scale, bool flip)
{
    std::vector<PrimitiveVertex> v;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.Get(x, y))
                AddQuad(v, float(x), float(y), float(x + 1), float(y + 1), colour);
    if (v.empty())
        return;
    // The factors go in as offset, scale with flip, turn, then position. Matrix products depend on
    // their order, so moving a step changes where the mask lands.
    Matrix4x3 model = gfx::Translation(offset.x, offset.y);
    const Vector2 s = gfx::SpriteScale(scale, flip);
    gfx::Multiply(model, gfx::Scale(s.x, s.y));
    // A zero direction means no turn here, so it must not reach DirectionToRotation, which would
    // answer kPi.
    if (direction != Vector2(0, 0))
    {
        if (direction.y != 0.0f)
        {
            const float angle = DirectionToRotation(direction);
            // The angle can be 0 even with y set, when x is so close to 1 that acos gives 0; the
            // turn is then left out.
            if (angle != 0.0f)
                gfx::Multiply(model, Matrix4x3::CreateRotation(-angle));
        }
        else if (!(direction.x > 0.0f))
        {
            gfx::Multiply(model, Matrix4x3::CreateRotation(-kPi));
        }
    }
    gfx::Multiply(model, gfx::Translation(position.x, position.y));
    RenderPrimitives(std::move(v), model, m_projection);
}
