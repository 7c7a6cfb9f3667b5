// Script view of the engine's numbers: Vector2, fixed_float, the fixed_math table and Colour.
//
// A number given where a double is taken (the constructors) becomes Fixed from the double
// directly; a number given as an operand (float) is rounded to float first, so fixed_float(0.1)
// holds raw 0x19999999 while fixed_float(0) + 0.1 holds 0x199999A0. No arithmetic form takes
// the number on the left.
#include "math/FixedMath.h"
#include "object/LuaLibObjectDetail.h"
#include "script/Bind.h"
#include "util/FixedRandom.h"
#include "util/Random.h"

#include <cstdio>
#include <string>

namespace LuaLibObjectDetail
{
namespace
{
using Script::Checks;

// ---- Vector2 ----

template <class X, class Y> Vector2F MakeVector(X x, Y y)
{
    // Each component is converted on its own, so a script can mix a plain number with a
    // fixed_float. The numbers arrive as double and don't pass through float.
    return Vector2F(Fixed(x), Fixed(y));
}

// The member pointer is a template argument, so this one function serves as the getter for both x
// and y.
template <Fixed Vector2F::*M> Fixed Coordinate(const Vector2F& v)
{
    return v.*M;
}
// V is Fixed or double. The double form takes a plain number with the constructors' precision, not
// the rounded one of the operators.
template <Fixed Vector2F::*M, class V> void SetCoordinate(Vector2F& v, V value)
{
    v.*M = Fixed(value);
}

Vector2F Add(const Vector2F& a, const Vector2F& b)
{
    return a + b;
}
Vector2F Subtract(const Vector2F& a, const Vector2F& b)
{
    return a - b;
}
// S is Fixed or float. In the float form the factor is rounded to float before it becomes Fixed,
// so v * 0.1 can differ in its last bits from v * fixed_float(0.1).
template <class S> Vector2F Scale(const Vector2F& v, S s)
{
    return v * Fixed(s);
}

// ---- fixed_float ----

Fixed Plus(Fixed a, Fixed b)
{
    // The operators are wrapped in named functions so that they can be passed as the Op argument
    // of the templates below.
    return a + b;
}
Fixed Minus(Fixed a, Fixed b)
{
    return a - b;
}
Fixed Negate(Fixed a)
{
    return -a;
}
bool Less(Fixed a, Fixed b)
{
    return a < b;
}
bool LessEqual(Fixed a, Fixed b)
{
    return a <= b;
}
bool Equal(Fixed a, Fixed b)
{
    return a == b;
}
// The number operand of an operator or comparison, on either side, goes through float.
template <class R, R (*Op)(Fixed, Fixed)> R NumberRight(Fixed a, float b)
{
    return Op(a, Fixed(b));
}
// Keeps the operands in their written order, which matters for the comparisons: Less with 1 on the
// left and x on the right asks 1 < x, not x < 1.
template <class R, R (*Op)(Fixed, Fixed)> R NumberLeft(float a, Fixed b)
{
    return Op(Fixed(a), b);
}

// A text stream's default form of a double: six significant digits, %g style.
std::string FixedToString(Fixed x)
{
    // 0.1 prints as "0.1" and 1234567 as "1.23457e+06", so the text is for reading and can't be
    // turned back into the exact value. Six digits with sign and exponent fit well within the
    // buffer.
    char text[64];
    std::snprintf(text, sizeof(text), "%g", x.ToDouble());
    return text;
}

// ---- fixed_math ----

int RandomIntRange(int a, int b)
{
    // The wrapper supplies the tag argument, so a script passes just the two bounds.
    return Random::GetIntRange(VRIK_RANDOM_TAG("GET RANDOM INT RANGE"), a, b);
}

// Registers two overloads under one name: Fixed with Fixed, and Fixed with a number on the right.
template <Fixed (*Op)(Fixed, Fixed)> void Arithmetic(Script::Class<Fixed>& c, const char* name)
{
    c.Operator<Op>(name).template Operator<&NumberRight<Fixed, Op>>(name);
}

// Registers three overloads under one name. Unlike the arithmetic forms, a comparison also has one
// with the number on the left.
template <bool (*Op)(Fixed, Fixed)> void Comparison(Script::Class<Fixed>& c, const char* name)
{
    c.Operator<Op>(name)
        .template Operator<&NumberRight<bool, Op>>(name)
        .template Operator<&NumberLeft<bool, Op>>(name);
}
} // namespace

// Returns a copy, so the result stays usable after the script value has left the stack.
// CheckVector does the same.
Fixed CheckFixed(lua_State* L, int index, const char*)
{
    return *Script::detail::CheckSelf<Fixed>(L, index);
}

Vector2F CheckVector(lua_State* L, int index, const char*)
{
    return *Script::detail::CheckSelf<Vector2F>(L, index);
}

void RegisterValueTypes(lua_State* L)
{
    // The four pairings of Fixed and double each have their own two-argument form. The x and y
    // properties are registered twice with the same getter, because a Fixed and a plain number
    // need different setters.
    Script::Class<Vector2F>(L, "Vector2", Checks::kOverload)
        .Constructor<>()
        .Constructor<Fixed, Fixed>()
        .Make<&MakeVector<double, double>>()
        .Make<&MakeVector<Fixed, double>>()
        .Make<&MakeVector<double, Fixed>>()
        .Property<&Coordinate<&Vector2F::x>, &SetCoordinate<&Vector2F::x, Fixed>>("x")
        .Property<&Coordinate<&Vector2F::x>, &SetCoordinate<&Vector2F::x, double>>("x")
        .Property<&Coordinate<&Vector2F::y>, &SetCoordinate<&Vector2F::y, Fixed>>("y")
        .Property<&Coordinate<&Vector2F::y>, &SetCoordinate<&Vector2F::y, double>>("y")
        .Operator<&Scale<Fixed>>("__mul")
        .Operator<&Scale<float>>("__mul")
        .Operator<&Add>("__add")
        .Operator<&Subtract>("__sub")
        .Def<&Vector2F::Normalize>("Normalize")
        .Def<&Vector2F::Length>("Length")
        .Def<&Vector2F::LengthSqr>("LengthSqr")
        .Def<&Vector2F::Dot>("Dot")
        .Def<&Vector2F::PerpDot>("PerpDot");

    {
        // Kept in a named variable because Arithmetic and Comparison add their overloads through a
        // reference to it.
        Script::Class<Fixed> c(L, "fixed_float", Checks::kOverload);
        c.Constructor<>().Constructor<double>();
        Arithmetic<&Fixed::Multiply>(c, "__mul");
        Arithmetic<&Fixed::Divide>(c, "__div");
        Arithmetic<&Plus>(c, "__add");
        Arithmetic<&Minus>(c, "__sub");
        c.Operator<&Negate>("__unm");
        Comparison<&Less>(c, "__lt");
        Comparison<&LessEqual>(c, "__le");
        Comparison<&Equal>(c, "__eq");
        c.Operator<&FixedToString>("__tostring");
    }

    // A table of functions rather than a class. Apart from random_int_range, which goes through
    // the wrapper above, the entries are bound directly to the fixed_math functions.
    Script::Module(L, "fixed_math", Checks::kOverload)
        .Def<&fixed_math::maxint>("maxint")
        .Def<&fixed_math::maxflt>("maxflt")
        .Def<&fixed_math::max>("max")
        .Def<&fixed_math::min>("min")
        .Def<&fixed_math::mod>("mod")
        .Def<&fixed_math::random>("random")
        .Def<&RandomIntRange>("random_int_range")
        .Def<&fixed_math::random_range>("random_range")
        .Def<&fixed_math::floor>("floor")
        .Def<&fixed_math::ceil>("ceil")
        .Def<&fixed_math::abs>("abs")
        .Def<&fixed_math::sqrt>("sqrt")
        .Def<&fixed_math::acos>("acos")
        .Def<&fixed_math::cos>("cos")
        .Def<&fixed_math::asin>("asin")
        .Def<&fixed_math::sin>("sin")
        .Def<&fixed_math::atan2>("atan2")
        .Def<&fixed_math::atan>("atan");

    using Byte = std::uint8_t;
    // Colour can be built from three or four byte components; all four stay readable as
    // properties.
    Script::Class<Colour>(L, "Colour", Checks::kOverload)
        .Constructor<>()
        .Constructor<Byte, Byte, Byte>()
        .Constructor<Byte, Byte, Byte, Byte>()
        .Property<&Colour::r>("r")
        .Property<&Colour::g>("g")
        .Property<&Colour::b>("b")
        .Property<&Colour::a>("a");
}
} // namespace LuaLibObjectDetail
