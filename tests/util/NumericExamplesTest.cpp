// One table of worked numeric examples of the core number services, each with the exact raw
// bits the defined arithmetic gives: fixed-point arithmetic and functions, vectors and colours,
// the random generator, the timer, text conversion, build information and checksums.
#include "math/Colour.h"
#include "math/FixedMath.h"
#include "math/FixedMatrix3.h"
#include "math/Vector2F.h"
#include "util/Crc.h"
#include "util/FixedRandom.h"
#include "util/Random.h"
#include "util/Revision.h"
#include "util/TextConversion.h"
#include "util/Timer.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{
using Raw = Fixed::Raw;
using U64 = std::uint64_t;

// One row of the table. Whatever a row checks is folded into one 64-bit word, so a single test
// body can compare fixed-point values, doubles, vectors, colours, states and checksums with plain
// equality. Rows that need a tolerance decide it inside their own callable and yield 1 or 0.
struct Example
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters, digits and underscores; GoogleTest rejects other names. That is why 0.00195 is
    // spelled 0_00195.
    const char* name;
    // Called when the test runs, not when the table is built, so changes to the random mode or
    // seed happen inside the test of that row.
    std::function<U64()> actual;
    // Evaluated while the table is built. Most rows give a literal; a few build it with Bits from
    // a plain value, such as Vector2F(-2, 1).
    U64 expected;
};

// Reaches values given by their bits rather than by a number: with 32 fraction bits, R(1) is the
// smallest positive step, 2^-32, and R(-1) the step just below zero.
Fixed R(Raw raw)
{
    return Fixed::FromRaw(raw);
}
// The cast to unsigned keeps the two's complement pattern, so negative values compare with hex
// literals: -1.5 is 0xFFFFFFFE_80000000, that is -2 in the high half plus 0.5 in the low half.
U64 Bits(Fixed f)
{
    return static_cast<U64>(f.GetRaw());
}
U64 Bits(double d)
{
    return std::bit_cast<U64>(d);
}
// Multiplying y by an odd constant before the XOR makes the order of the components matter: (1, 2)
// and (2, 1) give different words, which a plain XOR would not tell apart. The zero vector gives
// 0. Two 64-bit values share one word here, so equal words do not strictly prove equal vectors.
U64 Bits(Vector2F v)
{
    return Bits(v.x) ^ (Bits(v.y) * 0x9E3779B97F4A7C15ull);
}
// Packs red into the highest of four bytes and alpha into the lowest, so (255, 10, 0, 255) reads
// as 0xFF0A00FF. Widening before the shift keeps a red of 255 out of the sign bit of an int.
U64 Bits(Colour c)
{
    return (U64(c.r) << 24) | (U64(c.g) << 16) | (U64(c.b) << 8) | c.a;
}
// For rows that check a comparison or a tolerance. A failure then shows just 0 against 1, not the
// value that missed.
U64 Truth(bool b)
{
    return b ? 1 : 0;
}

// Runs `draw` in deterministic mode from `seed`, restoring mode and state afterwards.
template <typename F> U64 Deterministic(unsigned seed, F draw)
{
    const std::uint8_t mode = Random::GetMode();
    Random::SetMode(1);
    // Read after the switch to mode 1, because in the C library mode GetSeed gives 0 and the
    // deterministic state would be lost.
    const unsigned saved = Random::GetSeed("");
    Random::SetSeed("", seed);
    // The result is taken before the restore below, since `draw` may itself read the state it has
    // advanced.
    const U64 result = draw();
    // Undone in reverse order: the seed goes back while mode 1 is still active, and the mode
    // follows.
    Random::SetSeed("", saved);
    Random::SetMode(mode);
    return result;
}

// Checksum of one block in a single call. The end pointer is exclusive, so a size of 0 passes an
// empty range and yields 0.
U64 CrcOf(const void* data, std::size_t size)
{
    Util::Crc crc;
    const auto* bytes = static_cast<const unsigned char*>(data);
    crc.Process(bytes, bytes + size);
    return crc.GetChecksum();
}

// Expected values are what the arithmetic gives, not the ideal mathematical result: sin(pi/2) is
// 0x3F raw steps above 1, and sqrt(0.25) is 0x5A steps above one half. A change to a function that
// makes it more accurate therefore fails here too.
const Example kExamples[] = {
    // Representation.
    {"Fixed_one", [] { return Bits(Fixed(1)); }, 0x00000001'00000000},
    {"Fixed_half", [] { return Bits(Fixed(0.5)); }, 0x00000000'80000000},
    {"Fixed_minus_one", [] { return Bits(Fixed(-1)); }, 0xFFFFFFFF'00000000},
    {"Fixed_minus_one_and_half", [] { return Bits(Fixed(-1.5)); }, 0xFFFFFFFE'80000000},
    {"Fixed_largest", [] { return Bits(fixed_math::maxflt()); }, 0x7FFFFFFF'FFFFFFFF},
    // Products round toward minus infinity.
    {"Mul_raw_minus_one_by_half", [] { return Bits(R(-1) * Fixed(0.5)); }, 0xFFFFFFFF'FFFFFFFF},
    {"Mul_raw_one_by_half", [] { return Bits(R(1) * Fixed(0.5)); }, 0},
    {"Mul_three_by_minus_half", [] { return Bits(Fixed(3.0) * Fixed(-0.5)); }, 0xFFFFFFFE'80000000},
    {"Mul_wraps_to_most_negative", [] { return Bits(Fixed(1 << 29) * Fixed(4)); },
     0x80000000'00000000},
    {"Mul_wraps_to_zero", [] { return Bits(Fixed(1 << 30) * Fixed(4)); }, 0},
    // Quotients truncate toward zero; a zero divisor gives 0.
    {"Div_one_by_three", [] { return Bits(Fixed(1.0) / Fixed(3.0)); }, 0x00000000'55555555},
    {"Div_minus_one_by_three", [] { return Bits(Fixed(-1.0) / Fixed(3.0)); }, 0xFFFFFFFF'AAAAAAAB},
    {"Div_third_times_three", [] { return Bits((Fixed(1.0) / Fixed(3.0)) * Fixed(3.0)); },
     0x00000000'FFFFFFFF},
    {"Div_raw_minus_one_by_two", [] { return Bits(R(-1) / Fixed(2.0)); }, 0},
    {"Div_by_zero", [] { return Bits(Fixed(7.5) / Fixed(0)); }, 0},
    {"Div_zero_by_zero", [] { return Bits(Fixed(0) / Fixed(0)); }, 0},
    // Integer part and rounding.
    {"ToInt_one_and_half", [] { return U64(Fixed(1.5).ToInt()); }, 1},
    {"ToInt_minus_one_and_half", [] { return U64(Fixed(-1.5).ToInt()); }, U64(-2)},
    {"ToInt_minus_quarter", [] { return U64(Fixed(-0.25).ToInt()); }, U64(-1)},
    {"ToInt_three_quarters", [] { return U64(Fixed(0.75).ToInt()); }, 0},
    {"Round_two_and_half", [] { return Bits(Fixed(2.5).Round()); }, 0x00000003'00000000},
    {"Round_minus_two_and_half", [] { return Bits(Fixed(-2.5).Round()); }, 0xFFFFFFFE'00000000},
    {"Round_minus_one_and_half", [] { return Bits(Fixed(-1.5).Round()); }, 0xFFFFFFFF'00000000},
    {"Round_minus_half", [] { return Bits(Fixed(-0.5).Round()); }, 0},
    {"Round_half", [] { return Bits(Fixed(0.5).Round()); }, 0x00000001'00000000},
    // Conversions and comparisons.
    {"Float_minus_three_quarters", [] { return Bits(Fixed(-0.75f)); }, 0xFFFFFFFF'40000000},
    {"Float_tiny_is_zero", [] { return Bits(Fixed(1e-10f)); }, 0},
    {"Compare_two_equals_int", [] { return Truth(Fixed(2.0) == 2); }, 1},
    {"Compare_above_two_greater", [] { return Truth(R(0x00000002'00000001) > 2); }, 1},
    // Constants.
    {"Const_pi", [] { return Bits(FixedPi); }, 0x00000003'243F6C00},
    {"Const_two_pi", [] { return Bits(FixedTwoPi); }, 0x00000006'487ED800},
    {"Const_half_pi", [] { return Bits(FixedHalfPi); }, 0x00000001'921FB600},
    {"Const_quarter_pi", [] { return Bits(FixedQuarterPi); }, 0x00000000'C90FDB00},
    {"Const_two_over_pi", [] { return Bits(FixedTwoOverPi); }, 0x00000000'A2F98300},
    {"Const_degrees_per_radian", [] { return Bits(FixedDegreesPerRadian); }, 0x00000039'4BB84000},
    {"Const_radians_per_degree", [] { return Bits(FixedRadiansPerDegree); }, 0x00000000'0477D1A8},
    {"Const_max_value", [] { return Bits(FixedMaxValue); }, 0x7FFFFFFF'FFFFFFFF},
    {"Const_maxint", [] { return Bits(fixed_math::maxint()); }, 0x7FFFFFFF'00000000},
    {"Const_atan_quarter", [] { return Bits(Fixed::Divide(FixedPi, Fixed(4.0))); },
     0x00000000'C90FDB00},
    {"Const_atan_three_quarters",
     [] { return Bits(Fixed::Multiply(Fixed::Divide(FixedPi, Fixed(4.0)), Fixed(3.0))); },
     0x00000002'5B2F9100},
    // Floor and ceiling.
    {"Floor_minus_one_and_half", [] { return Bits(fixed_math::floor(Fixed(-1.5))); },
     0xFFFFFFFD'FFFFFFFF},
    {"Floor_minus_quarter", [] { return Bits(fixed_math::floor(Fixed(-0.25))); },
     0xFFFFFFFE'FFFFFFFF},
    {"Ceil_minus_one_and_half", [] { return Bits(fixed_math::ceil(Fixed(-1.5))); },
     0xFFFFFFFE'00000000},
    {"Ceil_minus_quarter", [] { return Bits(fixed_math::ceil(Fixed(-0.25))); },
     0xFFFFFFFF'00000000},
    {"Floor_two_and_half", [] { return Bits(fixed_math::floor(Fixed(2.5))); }, 0x00000002'00000000},
    {"Ceil_two_and_half", [] { return Bits(fixed_math::ceil(Fixed(2.5))); }, 0x00000003'00000000},
    {"Floor_zero", [] { return Bits(fixed_math::floor(Fixed(0))); }, 0},
    {"Ceil_zero", [] { return Bits(fixed_math::ceil(Fixed(0))); }, 0},
    {"Floor_minus_two", [] { return Bits(fixed_math::floor(Fixed(-2))); }, 0xFFFFFFFE'00000000},
    {"Ceil_minus_two", [] { return Bits(fixed_math::ceil(Fixed(-2))); }, 0xFFFFFFFE'00000000},
    // Modulo.
    {"Mod_five_and_half_by_two", [] { return Bits(fixed_math::mod(Fixed(5.5), Fixed(2))); },
     0x00000001'80000000},
    {"Mod_minus_four_by_two", [] { return Bits(fixed_math::mod(Fixed(-4), Fixed(2))); }, 0},
    {"Mod_minus_one_and_half_by_one", [] { return Bits(fixed_math::mod(Fixed(-1.5), Fixed(1))); },
     0x00000000'80000001},
    {"Mod_by_zero", [] { return Bits(fixed_math::mod(Fixed(-1.5), Fixed(0))); },
     0xFFFFFFFE'80000000},
    // Square root.
    {"Sqrt_zero", [] { return Bits(fixed_math::sqrt(Fixed(0))); }, 0},
    {"Sqrt_negative", [] { return Bits(fixed_math::sqrt(Fixed(-4))); }, 0},
    {"Sqrt_raw_zero", [] { return Bits(fixed_math::sqrt(R(0))); }, 0},
    {"Sqrt_25", [] { return Bits(fixed_math::sqrt(Fixed(25))); }, 0x00000005'00000000},
    {"Sqrt_100", [] { return Bits(fixed_math::sqrt(Fixed(100))); }, 0x0000000A'00000000},
    {"Sqrt_1000000", [] { return Bits(fixed_math::sqrt(Fixed(1000000))); }, 0x000003E8'00000000},
    {"Sqrt_2", [] { return Bits(fixed_math::sqrt(Fixed(2))); }, 0x00000001'6A0A5F18},
    {"Sqrt_quarter", [] { return Bits(fixed_math::sqrt(Fixed(0.25))); }, 0x00000000'8000005A},
    {"Sqrt_one", [] { return Bits(fixed_math::sqrt(Fixed(1))); }, 0x00000001'00000000},
    {"Sqrt_32768", [] { return Bits(fixed_math::sqrt(Fixed(32768))); }, 0x000000B5'04F333F9},
    {"Sqrt_raw_one_is_about_0_00195",
     [] { return Truth(std::fabs(fixed_math::sqrt(R(1)).ToDouble() - 0.00195) < 0.00001); }, 1},
    // Sine and cosine.
    {"Sin_zero", [] { return Bits(fixed_math::sin(Fixed(0))); }, 0},
    {"Sin_half_pi", [] { return Bits(fixed_math::sin(FixedHalfPi)); }, 0x00000001'0000003F},
    {"Cos_zero", [] { return Bits(fixed_math::cos(Fixed(0))); }, 0x00000001'0000003F},
    {"Sin_pi", [] { return Bits(fixed_math::sin(FixedPi)); }, 0x00000000'000000A9},
    {"Sin_minus_half_pi", [] { return Bits(fixed_math::sin(-FixedHalfPi)); }, 0xFFFFFFFE'FFFFFFC0},
    {"Sin_one", [] { return Bits(fixed_math::sin(Fixed(1.0))); }, 0x00000000'D7846ADC},
    {"Cos_one", [] { return Bits(fixed_math::cos(Fixed(1.0))); }, 0x00000000'8A5B906A},
    {"Sin_two_pi", [] { return Bits(fixed_math::sin(FixedTwoPi)); }, 0xFFFFFFFF'FFFFFEAE},
    // The inverse tangent family.
    {"Atan2_one_one", [] { return Bits(fixed_math::atan2(Fixed(1), Fixed(1))); },
     0x00000000'C90FDB00},
    {"Atan2_zero_minus_one", [] { return Bits(fixed_math::atan2(Fixed(0), Fixed(-1))); },
     0x00000003'243F6C00},
    {"Atan2_zero_zero", [] { return Bits(fixed_math::atan2(Fixed(0), Fixed(0))); }, 0},
    {"Atan2_one_zero", [] { return Bits(fixed_math::atan2(Fixed(1), Fixed(0))); },
     0x00000001'921FD472},
    {"Atan2_minus_one_minus_one", [] { return Bits(fixed_math::atan2(Fixed(-1), Fixed(-1))); },
     0xFFFFFFFD'A4D06F00},
    {"Atan2_half_one", [] { return Bits(fixed_math::atan2(Fixed(0.5), Fixed(1))); },
     0x00000000'7726C343},
    {"Asin_one", [] { return Bits(fixed_math::asin(Fixed(1))); }, 0x00000001'921FD472},
    {"Acos_one", [] { return Bits(fixed_math::acos(Fixed(1))); }, 0},
    {"Asin_two", [] { return Bits(fixed_math::asin(Fixed(2))); }, 0x00000001'921FD472},
    {"Acos_two", [] { return Bits(fixed_math::acos(Fixed(2))); }, 0},
    // Vectors, colours and matrices.
    {"Vector_length_sqr_3_4", [] { return Bits(Vector2F(3, 4).LengthSqr()); }, 0x00000019'00000000},
    {"Vector_normalize_zero", [] { return Bits(Vector2F(0, 0).Normalize()); },
     Bits(Vector2F(0, 0))},
    {"Vector_perp_dot_1_2", [] { return Bits(Vector2F(1, 2).PerpDot()); }, Bits(Vector2F(-2, 1))},
    {"Vector_divide_by_zero", [] { return Bits(Vector2F(5, -3) / Fixed(0)); },
     Bits(Vector2F(0, 0))},
    {"Colour_lerp_t0",
     []
     {
         Colour out;
         // The returned colour is checked, not `out`. At t = 0 it must be exactly the first
         // colour, alpha included.
         return Bits(Colour::Lerp(out, Colour(255, 10, 0, 255), Colour(0, 0, 0, 0), 0.0f));
     },
     0xFF0A00FF},
    {"Colour_lerp_t1",
     []
     {
         Colour out;
         return Bits(Colour::Lerp(out, Colour(0, 0, 0, 0), Colour(255, 10, 0, 255), 1.0f));
     },
     0xFF0A00FF},
    {"Colour_lerp_half_black_white",
     []
     {
         Colour out;
         // Halfway is 127.5 in each channel, and the expected 0x80 (128) fixes that it goes up,
         // not down to 0x7F. Alpha is blended like the rest.
         return Bits(Colour::Lerp(out, Colour(0, 0, 0, 0), Colour(255, 255, 255, 255), 0.5f));
     },
     0x80808080},
    {"Matrix_rotation_zero_is_identity",
     []
     {
         // Identity up to cos(0), which is raw 0x00000001_0000003F.
         const FixedMatrix3 m = FixedMatrix3::CreateRotation(Fixed(0));
         // Taken from the function itself, so the expected matrix carries the same small excess
         // over 1 as the rotation. A plain identity would not compare equal.
         const Fixed c = fixed_math::cos(Fixed(0));
         return Truth(m == FixedMatrix3(FixedVector3(c, 0, 0), FixedVector3(0, c, 0),
                                        FixedVector3(0, 0, 1)));
     },
     1},
    // The deterministic generator.
    {"Random_seed_1_state",
     []
     {
         return Deterministic(1,
                              []
                              {
                                  // One draw advances the state, which is then read back as the
                                  // seed. The next row checks the returned double, which is this
                                  // state divided by 4294967291.0.
                                  Random::NextDouble();
                                  return U64(Random::GetSeed(""));
                              });
     },
     1588635695},
    {"Random_seed_1_result",
     [] { return Deterministic(1, [] { return Bits(Random::NextDouble()); }); },
     Bits(1588635695.0 / 4294967291.0)},
    {"Random_seed_2_state",
     []
     {
         // Not simply twice the state of seed 1: that would be 3177271390, five less than the
         // value expected here.
         return Deterministic(2,
                              []
                              {
                                  Random::NextDouble();
                                  return U64(Random::GetSeed(""));
                              });
     },
     3177271395},
    {"Random_c_mode_seed_is_zero",
     []
     {
         RandomModeScope visual(false);
         // A nonzero seed, so that the 0 read back cannot be an echo of the argument.
         Random::SetSeed("", 12345);
         return U64(Random::GetSeed(""));
     },
     0},
    {"Random_range_5_5_deterministic",
     [] { return Deterministic(9, [] { return U64(Random::GetIntRange("", 5, 5)); }); }, 5},
    {"Random_range_5_5_c_library",
     []
     {
         RandomModeScope visual(false);
         // Equal bounds leave one possible answer, so this row needs no seed even with the C
         // library generator.
         return U64(Random::GetIntRange("", 5, 5));
     },
     5},
    {"Random_range_1_9_to_3_2_draws_1_to_3",
     []
     {
         return Deterministic(
             4,
             []
             {
                 // One bit per integer drawn: 1, 2 and 3 set bits 1 to 3, which gives 0b1110. A
                 // missing value leaves a gap, and a 0 or 4 sets an extra bit.
                 U64 seen = 0;
                 // The fixed seed makes these 300 draws the same on each run, so the row cannot
                 // fail by chance.
                 for (int i = 0; i < 300; ++i)
                     seen |= U64(1) << fixed_math::random_range(Fixed(1.9), Fixed(3.2)).ToInt();
                 return seen;
             });
     },
     0b1110},
    {"Random_nested_scope_restores_outer",
     []
     {
         const std::uint8_t before = Random::GetMode();
         // Starts from 0 so that the expected 1 can come only from the outer scope. An inner scope
         // that put back the starting mode would give 0.
         Random::SetMode(0);
         U64 result;
         {
             RandomModeScope outer(true);
             {
                 RandomModeScope inner(false);
             }
             // Read after the inner scope has ended and before the outer one does.
             result = Random::GetMode();
         }
         // Needed because mode 0 was set by hand above, outside any scope object.
         Random::SetMode(before);
         return result;
     },
     1},
    // The timer: a step of 1/62 s after 0.05 s.
    {"Timer_steps_after_50ms",
     []
     {
         Timer timer(0);
         // A twentieth of a second at 62 steps per second is 3.1 steps, of which 3 whole ones are
         // returned.
         return U64(timer.ConsumeStepsAt(GetTicksPerSecond() / 20, 1.0 / 62));
     },
     3},
    {"Timer_fraction_after_50ms_about_0_1",
     []
     {
         Timer timer(0);
         timer.ConsumeStepsAt(GetTicksPerSecond() / 20, 1.0 / 62);
         // Asking again for the same moment adds no time, so no step is due and the remainder
         // stays as it was.
         const U64 again = timer.ConsumeStepsAt(GetTicksPerSecond() / 20, 1.0 / 62);
         // The fraction is measured in steps, not seconds: 3.1 - 3 leaves 0.1. The tolerance
         // absorbs the rounding of ticks and doubles.
         return Truth(again == 0 && std::fabs(timer.GetFraction() - 0.1) < 1e-3);
     },
     1},
    // Text conversion and build information.
    {"Utf16_abc",
     []
     {
         const std::uint16_t in[] = {'a', 'b', 'c'};
         std::uint32_t out[3] = {};
         const int n = Utf16ToUtf32(out, in, 3);
         // Puts the returned count in the low byte and the characters above it, giving 0x63626103,
         // so a wrong count, character or order changes the word.
         return U64(n) | (U64(out[0]) << 8) | (U64(out[1]) << 16) | (U64(out[2]) << 24);
     },
     3 | (U64('a') << 8) | (U64('b') << 16) | (U64('c') << 24)},
    // A program that installs no git revision (every one but the game) has revision 0.
    {"Revision_number", [] { return U64(GetRevision()); }, 0},
    {"Revision_text", [] { return Truth(std::string(GetRevisionString()) == "0"); }, 1},
    // Checksums.
    {"Crc_nothing", [] { return CrcOf("", 0); }, 0},
    {"Crc_123456789", [] { return CrcOf("123456789", 9); }, 0xCBF43926},
    {"Crc_abc", [] { return CrcOf("abc", 3); }, 0x352441C2},
    {"Crc_uint32_1000",
     []
     {
         // The value 1000 (0x3E8) written out as little-endian bytes, so the checksum does not
         // depend on the byte order of the machine.
         const unsigned char bytes[] = {0xE8, 0x03, 0x00, 0x00};
         return CrcOf(bytes, 4);
     },
     0x30C90892},
    {"Crc_two_pieces",
     []
     {
         const char* text = "123456789";
         Util::Crc crc;
         crc.Process(text, text + 4);
         // Starts exactly where the first piece ended, as the end pointer is exclusive. Getting
         // the checksum of the whole text shows that the state carries over between calls.
         crc.Process(text + 4, text + 9);
         return U64(crc.GetChecksum());
     },
     0xCBF43926},
};

// Adds nothing to the base; it only ties the table's row type to the test below.
class NumericExamples : public testing::TestWithParam<Example>
{
};

TEST_P(NumericExamples, GivesTheExactRawBits)
{
    const Example& example = GetParam();
    // GoogleTest prints the two integers in decimal, so the message repeats the expected word in
    // hex to match the way the table is written.
    EXPECT_EQ(example.actual(), example.expected) << std::hex << "expected 0x" << example.expected;
}

// Names each test after its row instead of its index, so one row can be run alone with a filter
// such as Table/NumericExamples.GivesTheExactRawBits/Sqrt_2, and adding rows does not rename the
// others.
INSTANTIATE_TEST_SUITE_P(Table, NumericExamples, testing::ValuesIn(kExamples),
                         [](const testing::TestParamInfo<Example>& info)
                         { return std::string(info.param.name); });
} // namespace
