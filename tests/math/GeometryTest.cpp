// Vectors, colours and matrices: exact fixed-point vector arithmetic and the float helpers.
#include "math/Colour.h"
#include "math/FixedMatrix3.h"
#include "math/Matrix3.h"
#include "math/Matrix4x3.h"
#include "math/Vector2F.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
TEST(Vector2F, ArithmeticIsPerCoordinateFixedArithmetic)
{
    const Vector2F a(Fixed(1.5), Fixed(-2));
    const Vector2F b(3, 4);
    // The expected sums follow by hand: 1.5 + 3 = 4.5 and -2 + 4 = 2. Each value here is a
    // multiple of one half, so the comparison is exact and needs no tolerance.
    EXPECT_EQ(a + b, Vector2F(Fixed(4.5), Fixed(2)));
    EXPECT_EQ(Vector2F::Subtract(a, b), Vector2F(Fixed(-1.5), Fixed(-6)));
    EXPECT_EQ(Vector2F::Negate(a), Vector2F(Fixed(-1.5), Fixed(2)));
    EXPECT_EQ(a * Fixed(2), Vector2F(3, -4));
    EXPECT_EQ(FixedTimesVector(Fixed(2), a), a * Fixed(2));
    EXPECT_EQ(b / Fixed(2), Vector2F(Fixed(1.5), Fixed(2)));
    // Dividing by zero must give zero in both coordinates, not a trap or a saturated value.
    EXPECT_EQ(b / Fixed(0), Vector2F(0, 0));
    // 1.5 * 3 + -2 * 4 = 4.5 - 8 = -3.5.
    EXPECT_EQ(a.Dot(b), Fixed(-3.5));
    EXPECT_TRUE(a.NotEquals(b));
    EXPECT_FALSE(a.NotEquals(a));
    // The steps undo each other exactly: (1.5, -2) becomes (4.5, 2), (1.5, -2), (3, -4) and (1.5,
    // -2) again. Operands with more fractional bits could lose their last bit in the division.
    Vector2F c = a;
    c += b;
    c -= b;
    c.Scale(Fixed(2));
    c /= Fixed(2);
    EXPECT_EQ(c, a);
}

TEST(Vector2F, LengthAndNormalize)
{
    EXPECT_EQ(Vector2F(3, 4).LengthSqr(), Fixed(25));
    EXPECT_EQ(Vector2F(3, 4).Length(), Fixed(5));
    Vector2F v(3, 4);
    v.Normalize();
    // 3/5 has no finite binary form, so the expected coordinates come from the same truncating
    // division, not from decimal literals.
    EXPECT_EQ(v, Vector2F(Fixed::Divide(Fixed(3), Fixed(5)), Fixed::Divide(Fixed(4), Fixed(5))));
    Vector2F zero;
    // A vector of length zero has no direction and must come out unchanged.
    zero.Normalize();
    EXPECT_EQ(zero, Vector2F(0, 0));
    // The squared length wraps once a coordinate reaches 46341.
    EXPECT_TRUE(Vector2F(46341, 0).LengthSqr().IsNegative());
}

TEST(Vector2F, PerpDotAndFloats)
{
    // The result is a vector, not a number: (x, y) becomes (-y, x), a quarter turn.
    EXPECT_EQ(Vector2F(1, 2).PerpDot(), Vector2F(-2, 1));
    EXPECT_EQ(Vector2F(Fixed(0.5), Fixed(-3)).ToFloats(), Vector2(0.5f, -3.0f));
    float x = 0, y = 0;
    Vector2F::ToFloats(Vector2F(Fixed(0.25), Fixed(7)), &x, &y);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, 7.0f);
}

TEST(Vector2, LerpInSinglePrecision)
{
    Vector2 out;
    EXPECT_EQ(LerpVector2f(out, Vector2(0, 10), Vector2(10, 20), 0.25f), Vector2(2.5f, 12.5f));
}

TEST(Colour, LerpClampsAndTruncates)
{
    const Colour white(255, 255, 255, 255);
    const Colour black(0, 0, 0, 0);
    const Colour mixed(10, 100, 200, 255);
    Colour out;
    EXPECT_EQ(Colour::Lerp(out, mixed, white, 0.0f), mixed);
    EXPECT_EQ(Colour::Lerp(out, white, mixed, 1.0f), mixed);
    // The midpoint is 127.5 and 128 is expected, both here and for the in-place blend from white
    // to black below, so a half goes up in either direction.
    EXPECT_EQ(Colour::Lerp(out, black, white, 0.5f), Colour(128, 128, 128, 128));
    // Outside 0..1 the channels clamp.
    EXPECT_EQ(Colour::Lerp(out, black, white, 2.0f), white);
    EXPECT_EQ(Colour::Lerp(out, black, white, -1.0f), black);
    // NaN fails every ordered comparison, so a clamp has to catch it explicitly or by the order of
    // its tests. The start colour is expected, as for a factor of 0.
    EXPECT_EQ(Colour::Lerp(out, black, white, std::nanf("")), black);
    // `out` may be one of the inputs.
    Colour in = white;
    Colour::Lerp(in, in, black, 0.5f);
    EXPECT_EQ(in, Colour(128, 128, 128, 128));
    Colour copy;
    copy = mixed;
    EXPECT_EQ(copy, mixed);
}

TEST(FixedMatrix3, RotationAndTransform)
{
    const FixedMatrix3 identity(FixedVector3(1, 0, 0), FixedVector3(0, 1, 0),
                                FixedVector3(0, 0, 1));
    // cos(0) is slightly above 1, so the rotation by 0 is the identity only up to that.
    const FixedMatrix3 r0 = FixedMatrix3::CreateRotation(Fixed(0));
    EXPECT_EQ(r0[0][0], fixed_math::cos(Fixed(0)));
    EXPECT_EQ(r0[0][1], Fixed(0));
    EXPECT_EQ(r0[2], identity[2]);

    const Fixed angle(0.75);
    const FixedMatrix3 r = FixedMatrix3::CreateRotation(angle);
    const Fixed c = fixed_math::cos(angle);
    const Fixed s = fixed_math::sin(angle);
    EXPECT_EQ(r[0], FixedVector3(c, -s, 0));
    EXPECT_EQ(r[1], FixedVector3(s, c, 0));
    const Fixed x(3), y(-2);
    // The vector is multiplied as a row from the left: the first result is its dot product with
    // column 0, (c, s, 0). Swapping the convention would flip the signs of both sine terms.
    const FixedVector3 v = FixedMatrix3::Transform(FixedVector3(x, y, 0), r);
    EXPECT_EQ(v, FixedVector3(x * c + y * s, x * -s + y * c, 0));
    EXPECT_EQ(FixedMatrix3::Transform(FixedVector3(x, y, 1), identity), FixedVector3(x, y, 1));
}

TEST(Matrix3, RotationAndProduct)
{
    const Matrix3 r = Matrix3::CreateRotation(0.5f);
    // The expected value takes the cosine in double and then narrows it; a single-precision cosine
    // may differ in the last bit and fail this exact comparison.
    EXPECT_EQ(r.m[0][0], static_cast<float>(std::cos(static_cast<double>(0.5f))));
    EXPECT_EQ(r.m[0][1], -static_cast<float>(std::sin(static_cast<double>(0.5f))));
    EXPECT_EQ(r.m[2][2], 1.0f);
    EXPECT_EQ(Matrix3::CreateRotation(0.0f), Matrix3());

    // Two turns of 0.25 make one of 0.5, but the float product rounds, hence the tolerance below.
    Matrix3 a = Matrix3::CreateRotation(0.25f);
    a *= Matrix3::CreateRotation(0.25f);
    const Matrix3 b = Matrix3::CreateRotation(0.5f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], 1e-6f);
    // Squaring in place reads the original rows.
    Matrix3 sq = Matrix3::CreateRotation(0.25f);
    sq *= sq;
    // Both products have the same factors, so they must agree exactly, without a tolerance.
    EXPECT_EQ(sq, a);

    const Matrix4x3 t = Matrix4x3::CreateRotation(0.5f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(t.m[i][j], r.m[i][j]);
    EXPECT_EQ(t.m[3][0], 0.0f);
    EXPECT_EQ(t.m[3][2], 0.0f);
}
} // namespace
