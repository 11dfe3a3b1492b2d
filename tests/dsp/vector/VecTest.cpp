/*
 * Checks the vector routines and the FFT classes against plain scalar loops, values worked by
 * hand, or chains of simpler routines that should give the same result. Inputs come from fixed
 * seeds or written tables, so a failure repeats with the same data. Comparisons allow a tolerance
 * where two computations may round differently, and are exact, often to the bit, where two paths
 * must agree. The table-driven tests walk a list of cases over several lengths. The
 * instruction-set test changes Highway's process-wide dispatch and puts it back at its end,
 * because later tests run in the same process.
 */
#include "dsp/vector/Fft.h"
#include "dsp/vector/RealFft.h"
#include "dsp/vector/Vec.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace Vec = Korvel::DSP::Vec;
using Size = Vec::Size;

namespace
{
// Zero covers the empty call and 1 the shortest real one. 7 is no multiple of a power-of-two lane
// count above one, so elements are left over after whole vectors, while 4096 gives long runs.
const Size kSizes[] = {0, 1, 7, 4096};

// The same seed gives the same values on each run. The spare element is random too, so a test that
// compares whole vectors also notices a change just past n.
std::vector<float> randomVector(Size n, float lo, float hi, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(lo, hi);
    std::vector<float> v(n + 1); // one extra so data() is never null
    for (auto& x : v)
        x = d(rng);
    return v;
}

// Routines with extra scalar arguments have them bound inside the lambda, so the reference must
// repeat the same constants: scaleAdd binds 3.0f and its reference multiplies by 3.0f.
struct BinaryCase
{
    std::string name;
    std::function<void(const float*, const float*, float*, Size)> routine;
    std::function<float(float, float)> reference;
};

// The reference takes one element and the routine a whole array. A case gives lo and hi only when
// its function is not defined, or not of interest, over the default range.
struct UnaryCase
{
    std::string name;
    std::function<void(const float*, float*, Size)> routine;
    std::function<float(float)> reference;
    // log and log10 start at 0.01 to stay above zero, and powScalarExponent starts at 0 because a
    // negative base with exponent 1.7 would give NaN.
    float lo = -10.0f, hi = 10.0f;
};
} // namespace

TEST(Vec, BinaryRoutinesMatchScalarReference)
{
    // multiplyAdd gets a as both first and third operand. In the in-place pass below its output
    // therefore overlaps two of its inputs at once.
    const std::vector<BinaryCase> cases = {
        {"add", [](auto a, auto b, auto o, Size n) { Vec::add(a, b, o, n); }, [](float a, float b) { return a + b; }},
        {"subtract (a - b)", [](auto a, auto b, auto o, Size n) { Vec::subtract(a, b, o, n); },
         [](float a, float b) { return a - b; }},
        {"multiply", [](auto a, auto b, auto o, Size n) { Vec::multiply(a, b, o, n); },
         [](float a, float b) { return a * b; }},
        {"divide (a / b)", [](auto a, auto b, auto o, Size n) { Vec::divide(a, b, o, n); },
         [](float a, float b) { return a / b; }},
        {"maximum", [](auto a, auto b, auto o, Size n) { Vec::maximum(a, b, o, n); },
         [](float a, float b) { return std::max(a, b); }},
        {"minimum", [](auto a, auto b, auto o, Size n) { Vec::minimum(a, b, o, n); },
         [](float a, float b) { return std::min(a, b); }},
        {"scaleAdd (a * 3 + b)", [](auto a, auto b, auto o, Size n) { Vec::scaleAdd(a, 3.0f, b, o, n); },
         [](float a, float b) { return a * 3.0f + b; }},
        {"multiplyAdd (a * b + a)", [](auto a, auto b, auto o, Size n) { Vec::multiplyAdd(a, b, a, o, n); },
         [](float a, float b) { return a * b + a; }},
        {"offsetMultiply ((a - 1) * b)", [](auto a, auto b, auto o, Size n) { Vec::offsetMultiply(a, -1.0f, b, o, n); },
         [](float a, float b) { return (a - 1.0f) * b; }},
        {"pow (a ^ b)", [](auto a, auto b, auto o, Size n) { Vec::pow(a, b, o, n); },
         [](float a, float b) { return std::pow(a, b); }},
    };
    // Each case runs twice per length, first into a separate output and then over its own first
    // operand.
    for (const auto& c : cases)
        for (Size n : kSizes)
        {
            SCOPED_TRACE(c.name + " n=" + std::to_string(n));
            // Values from 0.5 to 4 keep the divisor away from zero and the base of pow positive.
            // Different seeds make a and b differ, so swapped operands show up in subtract, divide
            // and pow.
            auto a = randomVector(n, 0.5f, 4.0f, 1);
            auto b = randomVector(n, 0.5f, 4.0f, 2);
            // The element at n is a sentinel. For n = 0 it is the only element, and checking it is
            // the whole test of the empty call.
            std::vector<float> out(n + 1, -99.0f);
            c.routine(a.data(), b.data(), out.data(), n);
            // ASSERT ends the test at the first wrong element, so a broken routine does not print
            // thousands of failures. The comparison allows four units in the last place.
            for (Size i = 0; i < n; ++i)
                ASSERT_FLOAT_EQ(out[i], c.reference(a[i], b[i])) << "at " << i;
            EXPECT_EQ(out[n], -99.0f) << "wrote past n";
            // In place, into the first operand.
            auto a2 = a;
            // The expected values are computed from a, not a2, since a2 has been overwritten by
            // the time they are compared.
            c.routine(a2.data(), b.data(), a2.data(), n);
            for (Size i = 0; i < n; ++i)
                ASSERT_FLOAT_EQ(a2[i], c.reference(a[i], b[i]));
        }
}

TEST(Vec, UnaryRoutinesMatchScalarReference)
{
    // Random inputs are finite, so the reference for zeroNonFinite is the identity, and its
    // replacing of NaN and infinity is tested in PinnedSemantics. thresholdSign counts an input
    // equal to the threshold as positive.
    const std::vector<UnaryCase> cases = {
        {"scale", [](auto a, auto o, Size n) { Vec::scale(a, -2.5f, o, n); }, [](float a) { return a * -2.5f; }},
        {"offset", [](auto a, auto o, Size n) { Vec::offset(a, 1.5f, o, n); }, [](float a) { return a + 1.5f; }},
        {"scaleOffset", [](auto a, auto o, Size n) { Vec::scaleOffset(a, 2.0f, -1.0f, o, n); },
         [](float a) { return a * 2.0f - 1.0f; }},
        {"offsetScale ((a + 1.5) * -2)", [](auto a, auto o, Size n) { Vec::offsetScale(a, 1.5f, -2.0f, o, n); },
         [](float a) { return (a + 1.5f) * -2.0f; }},
        {"divideByScalar (a / 4)", [](auto a, auto o, Size n) { Vec::divideByScalar(a, 4.0f, o, n); },
         [](float a) { return a / 4.0f; }},
        {"scalarDivideBy (4 / a)", [](auto a, auto o, Size n) { Vec::scalarDivideBy(4.0f, a, o, n); },
         [](float a) { return 4.0f / a; }},
        {"abs", [](auto a, auto o, Size n) { Vec::abs(a, o, n); }, [](float a) { return std::fabs(a); }},
        {"fractionalPart keeps the sign", [](auto a, auto o, Size n) { Vec::fractionalPart(a, o, n); },
         [](float a) { return a - std::trunc(a); }},
        {"clip", [](auto a, auto o, Size n) { Vec::clip(a, -1.0f, 2.0f, o, n); },
         [](float a) { return std::clamp(a, -1.0f, 2.0f); }},
        {"zeroNonFinite", [](auto a, auto o, Size n) { Vec::zeroNonFinite(a, o, n); }, [](float a) { return a; }},
        {"thresholdSign", [](auto a, auto o, Size n) { Vec::thresholdSign(a, 0.0f, 3.0f, o, n); },
         [](float a) { return a >= 0.0f ? 3.0f : -3.0f; }},
        {"truncate", [](auto a, auto o, Size n) { Vec::truncate(a, o, n); }, [](float a) { return std::trunc(a); }},
        {"roundToNearest", [](auto a, auto o, Size n) { Vec::roundToNearest(a, o, n); },
         [](float a) { return std::round(a); }},
        {"tanh", [](auto a, auto o, Size n) { Vec::tanh(a, o, n); }, [](float a) { return std::tanh(a); }},
        {"sin", [](auto a, auto o, Size n) { Vec::sin(a, o, n); }, [](float a) { return std::sin(a); }},
        {"cos", [](auto a, auto o, Size n) { Vec::cos(a, o, n); }, [](float a) { return std::cos(a); }},
        {"exp", [](auto a, auto o, Size n) { Vec::exp(a, o, n); }, [](float a) { return std::exp(a); }},
        {"log", [](auto a, auto o, Size n) { Vec::log(a, o, n); }, [](float a) { return std::log(a); }, 0.01f, 10.0f},
        {"log10", [](auto a, auto o, Size n) { Vec::log10(a, o, n); }, [](float a) { return std::log10(a); }, 0.01f,
         10.0f},
        {"powScalarExponent", [](auto a, auto o, Size n) { Vec::powScalarExponent(a, 1.7f, o, n); },
         [](float a) { return std::pow(a, 1.7f); }, 0.0f, 10.0f},
    };
    for (const auto& c : cases)
        for (Size n : kSizes)
        {
            SCOPED_TRACE(c.name + " n=" + std::to_string(n));
            // The bounds come from the case, so a new routine with a limited domain must set its
            // own lo and hi or the reference itself may return NaN, which equals nothing.
            auto a = randomVector(n, c.lo, c.hi, 3);
            std::vector<float> out(n + 1, -99.0f);
            c.routine(a.data(), out.data(), n);
            for (Size i = 0; i < n; ++i)
                ASSERT_FLOAT_EQ(out[i], c.reference(a[i])) << "at " << i << " input " << a[i];
            EXPECT_EQ(out[n], -99.0f) << "wrote past n";
        }
}

// Fixes the choices random inputs are unlikely to reach: exact halves, NaN, infinities and
// subnormals. Callers may depend on these results, so a faster kernel has to keep them.
TEST(Vec, PinnedSemantics)
{
    // The fraction is taken from truncation: -2.75 - (-2) = -0.75. Taking it from floor would give
    // 0.25 instead.
    float in[] = {-2.75f, 2.25f, -0.5f};
    float out[3];
    Vec::fractionalPart(in, out, 3);
    EXPECT_FLOAT_EQ(out[0], -0.75f);
    EXPECT_FLOAT_EQ(out[1], 0.25f);
    EXPECT_FLOAT_EQ(out[2], -0.5f);

    // Halves go away from zero, so 2.5 becomes 3 and -2.5 becomes -3. The usual ties-to-even
    // vector rounding would give 2 and -2, and would turn 0.5 into 0.
    float halves[] = {0.5f, -0.5f, 2.5f, -2.5f};
    Vec::roundToNearest(halves, halves, 4);
    EXPECT_FLOAT_EQ(halves[0], 1.0f);
    EXPECT_FLOAT_EQ(halves[1], -1.0f);
    EXPECT_FLOAT_EQ(halves[2], 3.0f);
    EXPECT_FLOAT_EQ(halves[3], -3.0f);

    float withNaN[] = {std::numeric_limits<float>::quiet_NaN(), 5.0f};
    // The order of the minimum and maximum inside a clip decides what NaN becomes, so reordering
    // them can change this result while ordinary inputs still pass.
    Vec::clip(withNaN, -1.0f, 1.0f, withNaN, 2);
    EXPECT_FLOAT_EQ(withNaN[0], -1.0f) << "NaN clips to the low end";
    EXPECT_FLOAT_EQ(withNaN[1], 1.0f);

    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // The subnormal is finite and has to come through unchanged, which rules out flushing small
    // values to zero along with the non-finite ones.
    float bad[] = {std::numeric_limits<float>::quiet_NaN(), kInfinity, -kInfinity, -3.5f,
                   std::numeric_limits<float>::denorm_min()};
    Vec::zeroNonFinite(bad, bad, 5);
    EXPECT_EQ(bad[0], 0.0f);
    EXPECT_EQ(bad[1], 0.0f);
    EXPECT_EQ(bad[2], 0.0f);
    EXPECT_EQ(bad[3], -3.5f);
    EXPECT_EQ(bad[4], std::numeric_limits<float>::denorm_min());

    float r[4];
    // Element i is start + i * step, with the start itself first: 1 + 3 * 0.5 = 2.5 for the last
    // of four.
    Vec::ramp(r, 1.0f, 0.5f, 4);
    EXPECT_FLOAT_EQ(r[3], 2.5f);
}

// The modulation road's shapes: the sigmoid keeps -1, 0 and 1 and bends the rest; a value moved in its
// range is held at the range's ends, NaN depth included.
TEST(Vec, SigmoidAndMoveInRangeKeepTheirEnds)
{
    // Here c sets the bend: 0 leaves x as it is, 0.5 lifts 0.5 to 0.75, and -0.5 lowers it to
    // 0.25. Negative x mirrors this, so -0.5 with c = 0.5 gives -0.75.
    struct SigmoidCase
    {
        float x, c, expected;
    };
    for (const SigmoidCase& t : {SigmoidCase{0.5f, 0.0f, 0.5f}, SigmoidCase{1.0f, 0.9f, 1.0f},
                                 SigmoidCase{-1.0f, -0.9f, -1.0f}, SigmoidCase{0.0f, 0.6f, 0.0f},
                                 SigmoidCase{0.5f, 0.5f, 0.75f}, SigmoidCase{-0.5f, 0.5f, -0.75f},
                                 SigmoidCase{0.5f, -0.5f, 0.25f}})
    {
        SCOPED_TRACE("x=" + std::to_string(t.x) + " c=" + std::to_string(t.c));
        // Nine equal elements leave one over after blocks of four or eight, so a difference
        // between whole vectors and the remainder would show.
        std::vector<float> x(9, t.x), c(9, t.c), out(9), perElement(9);
        // One overload takes a single curve and the other a curve for each element. With the same
        // value in every place both must meet the same expectation.
        Vec::sigmoid(x.data(), t.c, out.data(), x.size());
        Vec::sigmoid(x.data(), c.data(), perElement.data(), x.size());
        for (Size i = 0; i < x.size(); ++i)
        {
            EXPECT_FLOAT_EQ(out[i], t.expected);
            EXPECT_FLOAT_EQ(perElement[i], t.expected);
        }
    }

    // -48 .. 6 dB: -21 is the middle.
    const Vec::RangeMap gain{1.0f / 54.0f, 48.0f / 54.0f, 54.0f, -48.0f, -48.0f, 6.0f};
    // The map takes the base to 0 .. 1, adds the depth and goes back: -21 becomes -21/54 + 48/54 =
    // 0.5, plus 0.25 is 0.75, and 0.75 * 54 - 48 = -7.5.
    struct MoveCase
    {
        float base, depth, expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Only the moved value is held, not the base beforehand. From -100 a depth of 1.5 adds 81 and
    // gives -19; holding the base at -48 first would have given 6.
    for (const MoveCase& t : {MoveCase{-21.0f, 0.25f, -7.5f}, MoveCase{-21.0f, -0.5f, -48.0f},
                              MoveCase{-21.0f, 3.0f, 6.0f}, MoveCase{6.0f, 0.1f, 6.0f}, MoveCase{-21.0f, nan, -48.0f},
                              MoveCase{-100.0f, 1.5f, -19.0f}})
    {
        SCOPED_TRACE("base=" + std::to_string(t.base) + " depth=" + std::to_string(t.depth));
        std::vector<float> base(11, t.base), depth(11, t.depth), out(11), fromOne(11);
        // The second call passes the base as one number for all elements. It must equal the array
        // form exactly, though both are allowed a small error against the hand-worked value.
        Vec::moveInRange(base.data(), depth.data(), gain, out.data(), base.size());
        Vec::moveInRange(t.base, depth.data(), gain, fromOne.data(), base.size());
        for (Size i = 0; i < base.size(); ++i)
        {
            EXPECT_NEAR(out[i], t.expected, 1e-4f);
            EXPECT_EQ(fromOne[i], out[i]);
        }
    }
}

// A route's one pass gives what its passes gave: the depth's offset and amount, the multiplier, then the
// move within the range, on every kind of value a signal and an amount may hold.
TEST(Vec, MoveInRangeByDepthIsTheRoutesPassesInOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Both signed zeros, NaN, both infinities and two subnormals sit among ordinary values,
    // including ones beyond 0 .. 1, because a merged pass could treat any of them differently from
    // separate passes.
    const std::vector<float> signal = {0.0f, 1.0f, 0.25f, 0.7f, -0.0f, nan, inf, -inf, 1e-40f, 3.0f, 0.5f, 0.9999f,
                                       0.123f, 2e-39f, -1.5f, 0.6f, 0.41f};
    // Reversing the signal pairs special values with ordinary ones: NaN at index 5 meets the
    // amount 0.9999, and the amount is NaN at index 11.
    std::vector<float> amounts(signal.rbegin(), signal.rend());
    std::vector<float> base(signal.size());
    for (Size i = 0; i < base.size(); ++i)
        base[i] = -48.0f + 3.3f * static_cast<float>(i);
    // A row is one kind of route: the range it moves in and how a signal becomes a depth.
    struct Row
    {
        const char* name;
        Vec::RangeMap map;
        Vec::Depth depth;
    };
    // A depth is (signal + bias) * amount * multiplier. In the first row a signal of 0.7 gives
    // (0.7 - 0.5) * 0.4 = 0.08; in the second a signal of 1 gives -0.003, which moves the value by
    // -0.162 over the 54-wide range.
    const Row rows[] = {
        {"0 .. 1, bipolar", {}, {-0.5f, 0.4f, 1.0f}},
        {"-48 .. 6, unipolar, multiplied", {1.0f / 54.0f, 48.0f / 54.0f, 54.0f, -48.0f, -48.0f, 6.0f}, {0.0f, -0.3f, 0.01f}},
        {"-1 .. 1, bipolar", {0.5f, 0.5f, 2.0f, -1.0f, -1.0f, 1.0f}, {-0.5f, 1.0f, 1.0f}},
    };
    const Size n = signal.size();
    // Each row is run with one amount or an amount per element, and with one base value or an
    // array of them, which makes four overloads of the merged routine.
    for (const Row& r : rows)
        for (bool perElement : {false, true})
            for (bool oneValue : {false, true})
            {
                SCOPED_TRACE(std::string(r.name) + (perElement ? ", amount per element" : "") +
                             (oneValue ? ", one value" : ""));
                std::vector<float> depth(n), passes(n), once(n);
                // Builds the expected result step by step. The order of offset, amount and
                // multiplier matters because each step rounds, and the comparison below leaves no
                // room for a different rounding.
                if (perElement)
                    Vec::offsetMultiply(signal.data(), r.depth.bias, amounts.data(), depth.data(), n);
                else
                    Vec::offsetScale(signal.data(), r.depth.bias, r.depth.amount, depth.data(), n);
                if (r.depth.multiplier != 1.0f) Vec::scale(depth.data(), r.depth.multiplier, depth.data(), n);
                // The single value is base[3], which is -48 + 9.9 = -38.1.
                if (oneValue)
                    Vec::moveInRange(base[3], depth.data(), r.map, passes.data(), n);
                else
                    Vec::moveInRange(base.data(), depth.data(), r.map, passes.data(), n);

                // The one-value forms write to once but take their start from base[3], so what was
                // copied in is simply overwritten.
                once = base; // in place, as a route runs it
                if (oneValue && perElement)
                    Vec::moveInRangeByDepth(base[3], signal.data(), amounts.data(), r.depth, r.map, once.data(), n);
                else if (oneValue)
                    Vec::moveInRangeByDepth(base[3], signal.data(), r.depth, r.map, once.data(), n);
                else if (perElement)
                    Vec::moveInRangeByDepth(once.data(), signal.data(), amounts.data(), r.depth, r.map, once.data(), n);
                else
                    Vec::moveInRangeByDepth(once.data(), signal.data(), r.depth, r.map, once.data(), n);
                // Comparing the bits lets a NaN match an identical NaN and tells -0 from +0. A
                // plain float comparison would fail on the first and miss the second.
                for (Size i = 0; i < n; ++i)
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(once[i]), std::bit_cast<std::uint32_t>(passes[i]))
                        << "at " << i << ": " << once[i] << " against " << passes[i];
            }

    // Curved: bipolar depths are widened to the curve's -1 .. 1 and narrowed back; the curve is one value
    // or one per element.
    std::vector<float> curves(n);
    // The curves run from -0.95 to 0.81, both signs and inside -1 .. 1, so neighbouring elements
    // bend in different directions.
    for (Size i = 0; i < n; ++i)
        curves[i] = -0.95f + 0.11f * static_cast<float>(i);
    for (const Row& r : rows)
        for (bool perElement : {false, true})
            for (bool oneValue : {false, true})
            {
                // A bias other than zero marks a bipolar route, whose depth spans -0.5 .. 0.5
                // before the amount is applied.
                const bool bipolar = r.depth.bias != 0.0f;
                SCOPED_TRACE(std::string("curved, ") + r.name + (perElement ? ", per element" : "") +
                             (oneValue ? ", one value" : ""));
                std::vector<float> depth(n), passes(n), once(n);
                // Widening by 2 puts the bipolar ends on -1 and 1, which the sigmoid leaves alone.
                // A signal of 0.25 becomes (0.25 - 0.5) * 2 = -0.5, is bent there, and is halved
                // afterwards.
                if (bipolar)
                    Vec::offsetScale(signal.data(), r.depth.bias, 2.0f, depth.data(), n);
                else
                    Vec::offset(signal.data(), r.depth.bias, depth.data(), n);
                if (perElement)
                    Vec::sigmoid(depth.data(), curves.data(), depth.data(), n);
                else
                    Vec::sigmoid(depth.data(), 0.45f, depth.data(), n);
                // Narrowing comes after the curve and before the amount, so a full signal of 1
                // ends at 0.5 with or without a curve, and the amount means the same in both.
                if (bipolar) Vec::scale(depth.data(), 0.5f, depth.data(), n);
                if (perElement)
                    Vec::multiply(depth.data(), amounts.data(), depth.data(), n);
                else
                    Vec::scale(depth.data(), r.depth.amount, depth.data(), n);
                if (r.depth.multiplier != 1.0f) Vec::scale(depth.data(), r.depth.multiplier, depth.data(), n);
                if (oneValue)
                    Vec::moveInRange(base[3], depth.data(), r.map, passes.data(), n);
                else
                    Vec::moveInRange(base.data(), depth.data(), r.map, passes.data(), n);

                // Describes the same chain as data. Factors of 1 make widening and narrowing do
                // nothing for a unipolar route.
                Vec::CurvedDepth curved;
                curved.depth = r.depth;
                curved.widen = bipolar ? 2.0f : 1.0f;
                curved.narrow = bipolar ? 0.5f : 1.0f;
                curved.curve = 0.45f;
                // Non-null pointers select the per-element curves and amounts in place of the
                // single ones. They refer to the vectors of this test, which must stay alive and
                // hold at least n elements during the call.
                if (perElement)
                {
                    curved.curves = curves.data();
                    curved.amounts = amounts.data();
                }
                once = base;
                if (oneValue)
                    Vec::moveInRangeByCurvedDepth(base[3], signal.data(), curved, r.map, once.data(), n);
                else
                    Vec::moveInRangeByCurvedDepth(once.data(), signal.data(), curved, r.map, once.data(), n);
                for (Size i = 0; i < n; ++i)
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(once[i]), std::bit_cast<std::uint32_t>(passes[i]))
                        << "at " << i << ": " << once[i] << " against " << passes[i];
            }
}

// The one call for any route gives, on every instruction set, what the routine of its shape gives; fields a
// straight route does not use (the curve's) hold values that would change its result were they read.
TEST(Vec, MoveInRangeByRouteDepthIsTheRoutineOfItsShape)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> signal = {0.0f, 1.0f, 0.25f, 0.7f, -0.0f, nan, inf, -inf, 1e-40f, 3.0f, 0.5f, 0.9999f,
                                       0.123f, 2e-39f, -1.5f, 0.6f, 0.41f, 0.2f, 0.8f};
    // Nineteen elements are odd in number, so a remainder is left at any vector width above one
    // lane.
    const Size n = signal.size();
    std::vector<float> amounts(signal.rbegin(), signal.rend()), base(n), curves(n);
    for (Size i = 0; i < n; ++i)
    {
        // The bases run up to 11.4, past the top of the -48 .. 6 range, so starting values outside
        // the range are met as well.
        base[i] = -48.0f + 3.3f * static_cast<float>(i);
        curves[i] = -0.95f + 0.1f * static_cast<float>(i);
    }
    const Vec::RangeMap ranges[] = {{}, {1.0f / 54.0f, 48.0f / 54.0f, 54.0f, -48.0f, -48.0f, 6.0f}};
    const Vec::Depth depths[] = {{-0.5f, 0.4f, 1.0f}, {0.0f, -0.3f, 0.01f}};
    // Goes through the instruction sets that were both compiled in and are supported by this
    // processor, so coverage depends on the machine running the test.
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets())
    {
        // Restricts dynamic dispatch to this one target. Both the route call and the routine it is
        // compared with then run on the same instruction set.
        hwy::SetSupportedTargetsForTest(target);
        SCOPED_TRACE(hwy::TargetName(target));
        for (const Vec::RangeMap& map : ranges)
            for (const Vec::Depth& depth : depths)
                for (bool curved : {false, true})
                    for (bool perElement : {false, true})
                        for (bool oneValue : {false, true})
                        {
                            SCOPED_TRACE(std::string(curved ? "curved" : "straight") +
                                         (perElement ? ", per element" : "") + (oneValue ? ", one value" : "") +
                                         ", multiplier " + std::to_string(depth.multiplier));
                            Vec::CurvedDepth route;
                            route.depth = depth;
                            route.widen = 2.0f;
                            route.narrow = 0.5f;
                            route.curve = 0.45f;
                            // The curve pointer is set only for curved routes, while amounts also
                            // serve straight ones, since the single call has no separate argument
                            // for per-element amounts.
                            route.curves = perElement && curved ? curves.data() : nullptr;
                            route.amounts = perElement ? amounts.data() : nullptr;
                            std::vector<float> named = base, once = base;
                            // The expected result comes from the routine named for the shape. The
                            // curved ones find per-element data through the route's pointers, so
                            // two calls cover them; the straight ones need four overloads.
                            if (curved && oneValue)
                                Vec::moveInRangeByCurvedDepth(base[3], signal.data(), route, map, named.data(), n);
                            else if (curved)
                                Vec::moveInRangeByCurvedDepth(named.data(), signal.data(), route, map, named.data(), n);
                            else if (oneValue && perElement)
                                Vec::moveInRangeByDepth(base[3], signal.data(), amounts.data(), depth, map, named.data(), n);
                            else if (oneValue)
                                Vec::moveInRangeByDepth(base[3], signal.data(), depth, map, named.data(), n);
                            else if (perElement)
                                Vec::moveInRangeByDepth(named.data(), signal.data(), amounts.data(), depth, map,
                                                        named.data(), n);
                            else
                                Vec::moveInRangeByDepth(named.data(), signal.data(), depth, map, named.data(), n);
                            // A null base pointer means the single value is used. With a pointer
                            // present base[3] is still passed but must be ignored: reading it
                            // would start each element from -38.1.
                            Vec::moveInRangeByRouteDepth(oneValue ? nullptr : once.data(), base[3], signal.data(), route,
                                                         curved, map, once.data(), n);
                            for (Size i = 0; i < n; ++i)
                                ASSERT_EQ(std::bit_cast<std::uint32_t>(once[i]), std::bit_cast<std::uint32_t>(named[i]))
                                    << "at " << i << ": " << once[i] << " against " << named[i];
                        }
    }
    // Zero lifts the restriction, so tests that run later in this process get normal dispatch
    // again.
    hwy::SetSupportedTargetsForTest(0);
}

TEST(Vec, TableLookupClampsAtBothEndsAndMapsNaNToAnEnd)
{
    // Four entries give positions 0 to 3, with straight lines between neighbours.
    const float table[] = {10.0f, 20.0f, 40.0f, 80.0f};
    struct Row
    {
        float x;
        float expected;
    } rows[] = {
        {-5.0f, 10.0f},  {0.0f, 10.0f}, {0.5f, 15.0f},  {1.25f, 25.0f}, {2.999f, 79.96f},
        {3.0f, 80.0f},   {1e9f, 80.0f}, {std::numeric_limits<float>::quiet_NaN(), 10.0f},
        {-std::numeric_limits<float>::infinity(), 10.0f}, {std::numeric_limits<float>::infinity(), 80.0f},
    };
    // With scale 1 and offset 0 the input is the position itself. 1.25 lies a quarter of the way
    // from 20 to 40 and gives 25; 2.999 gives 40 + 0.999 * 40 = 79.96. NaN must land on the first
    // entry and not become an index.
    for (const auto& row : rows)
    {
        float out = -1.0f;
        Vec::tableLookupInterpolated(&row.x, 1.0f, 0.0f, table, 4, &out, 1);
        EXPECT_NEAR(out, row.expected, 1e-3f) << "x = " << row.x;
    }
    // Scale and offset apply before the lookup: p = x * 2 + 1.
    float x = 0.25f, out = 0.0f;
    // The position is 0.25 * 2 + 1 = 1.5, halfway between 20 and 40. Adding the offset before
    // scaling would give 2.5 and a result of 60.
    Vec::tableLookupInterpolated(&x, 2.0f, 1.0f, table, 4, &out, 1);
    EXPECT_FLOAT_EQ(out, 30.0f);
}

// Fixes the coefficient order and the sign of the feedback terms, which are subtracted. Many
// filter designs use the opposite sign for those two, and their coefficients would have to be
// negated first.
TEST(Vec, BiquadUsesB0B1B2A1A2AndTwoHistoryElements)
{
    // y[k] = 0.5 x[k] + 0.25 x[k-1] + 0.125 x[k-2] - (-0.5) y[k-1] - 0.1 y[k-2]
    const float c[5] = {0.5f, 0.25f, 0.125f, -0.5f, 0.1f};
    const double cd[5] = {0.5, 0.25, 0.125, -0.5, 0.1};
    for (Size n : kSizes)
    {
        // Both arrays start with two history elements, oldest first, so sample k of the signal
        // sits at index k + 2 and the routine can look back from its first output.
        auto x = randomVector(n + 2, -1.0f, 1.0f, 7);
        std::vector<float> y(n + 2, 0.0f);
        y[0] = 0.3f; // y[-2]
        y[1] = -0.2f; // y[-1]
        // The double arrays are copied from the float ones, so both overloads and the reference
        // start from identical values and differ only by their arithmetic.
        std::vector<double> xd(x.begin(), x.end()), yd(y.begin(), y.end());
        Vec::biquad(x.data(), y.data(), c, n);
        Vec::biquad(xd.data(), yd.data(), cd, n);
        // The reference carries its own past outputs in double and never reads y back, so float
        // errors do not leak into it. For the first sample history alone adds 0.5 * -0.2 - 0.1 *
        // 0.3 = -0.13.
        double y1 = yd[1], y2 = yd[0];
        for (Size k = 2; k < n + 2; ++k)
        {
            const double ref = 0.5 * x[k] + 0.25 * x[k - 1] + 0.125 * x[k - 2] + 0.5 * y1 - 0.1 * y2;
            ASSERT_NEAR(y[k], ref, 1e-5) << "n=" << n << " k=" << k;
            ASSERT_NEAR(yd[k], ref, 1e-12);
            // The older output has to be moved along before the newer one is replaced, or both
            // would hold the same value.
            y2 = y1;
            y1 = ref;
        }
        EXPECT_FLOAT_EQ(y[0], 0.3f) << "history is not overwritten";
    }
}

// Equality is exact here, for signals and histories alike, so the stereo kernel must do the same
// double arithmetic as Vec::biquad and round to float at the same points.
TEST(Vec, BiquadPairStereoIsTwoBiquadsInSeriesPerChannelRoundedToFloat)
{
    // Channel c, section s: coefficients at (5 s + j) * 2 + c, histories at (4 s + j) * 2 + c.
    const double coefficients[20] = {0.5, 0.4, 0.25, 0.2, 0.125, 0.1, -0.5, -0.4, 0.1, 0.2,
                                     0.3, 0.6, -0.2, 0.1, 0.05, -0.3, 0.4, -0.2, 0.3, 0.1};
    // Channels alternate in the tables. For channel 1, section 1 the first coefficient is at (5 *
    // 1 + 0) * 2 + 1 = 11, which holds 0.6.
    for (Size n : {Size{0}, Size{1}, Size{7}, Size{64}, Size{300}})
    {
        auto a = randomVector(n, -1.0f, 1.0f, 21), b = randomVector(n, -1.0f, 1.0f, 22);
        // Two channels times two sections times four values: the two latest inputs, then the two
        // latest outputs, older first. All start distinct and not zero, so a mixed-up slot changes
        // the result.
        double history[16];
        for (Size i = 0; i < 16; ++i)
            history[i] = 0.03 * static_cast<double>(i + 1);

        // Each channel through Vec::biquad twice, the signal in float before, between and after.
        std::vector<float> want[2] = {a, b};
        double wantHistory[16];
        for (Size c = 0; c < 2; ++c)
        {
            // The first two places are left for history, which is filled in separately for each
            // section below.
            std::vector<double> x(n + 2);
            for (Size k = 0; k < n; ++k)
                x[k + 2] = want[c][k];
            for (Size s = 0; s < 2; ++s)
            {
                // Picks one channel's five coefficients for one section out of the alternating
                // table, in the order Vec::biquad expects.
                double set[5];
                for (Size j = 0; j < 5; ++j)
                    set[j] = coefficients[(5 * s + j) * 2 + c];
                std::vector<double> y(n + 2);
                x[0] = history[(4 * s + 0) * 2 + c];
                x[1] = history[(4 * s + 1) * 2 + c];
                y[0] = history[(4 * s + 2) * 2 + c];
                y[1] = history[(4 * s + 3) * 2 + c];
                Vec::biquad(x.data(), y.data(), set, n);
                // Saves the last two inputs and outputs for the next block. This has to happen
                // before x is overwritten with the section's output. For n = 0 these places still
                // hold the incoming history, so it passes through unchanged.
                for (Size j = 0; j < 4; ++j)
                    wantHistory[(4 * s + j) * 2 + c] = j < 2 ? x[n + j] : y[n + j - 2];
                // Rounding to float between sections is part of the expected result; feeding full
                // doubles into the second section would give slightly different samples.
                for (Size k = 2; k < n + 2; ++k)
                    x[k] = static_cast<double>(static_cast<float>(y[k]));
            }
            for (Size k = 0; k < n; ++k)
                want[c][k] = static_cast<float>(x[k + 2]);
        }

        // Works in place on both channels and updates history, which is why the expected values
        // were computed first from copies.
        Vec::biquadPairStereo(a.data(), b.data(), coefficients, history, n);
        // The vectors have n + 1 elements, so this also shows that the one past the block was left
        // alone.
        EXPECT_EQ(a, want[0]) << "n=" << n;
        EXPECT_EQ(b, want[1]) << "n=" << n;
        for (Size i = 0; i < 16; ++i)
            EXPECT_EQ(history[i], wantHistory[i]) << "n=" << n << " history " << i;
    }
}

TEST(Vec, FirDecimateAndSlidingWindowMaximumMatchBruteForce)
{
    for (Size n : kSizes)
        for (Size taps : {Size{1}, Size{5}})
            for (Size decimation : {Size{1}, Size{3}})
            {
                // The last output starts at (n - 1) * decimation and reads taps elements: 7
                // outputs, decimation 3 and 5 taps need 6 * 3 + 5 = 23 inputs. The formula needs
                // at least one output, so n = 0 is handled apart.
                const Size inLength = n == 0 ? taps : (n - 1) * decimation + taps;
                auto x = randomVector(inLength, -1.0f, 1.0f, 11);
                auto f = randomVector(taps, -1.0f, 1.0f, 12);
                std::vector<float> out(n + 1, 0.0f);
                Vec::firDecimate(x.data(), decimation, f.data(), taps, out.data(), n);
                for (Size k = 0; k < n; ++k)
                {
                    double sum = 0.0;
                    // Coefficients are applied in the order they are stored, with f[0] on the
                    // earliest sample. For textbook convolution with an asymmetric filter they
                    // must be passed reversed.
                    for (Size p = 0; p < taps; ++p)
                        sum += static_cast<double>(x[k * decimation + p]) * f[p];
                    ASSERT_NEAR(out[k], sum, 1e-5);
                }
            }

    // A window of 1 copies the input, and 5000 is longer than the longest output, so a method that
    // works in window-sized blocks must cope with a block it cannot fill.
    for (Size n : kSizes)
        for (Size window : {Size{1}, Size{2}, Size{7}, Size{64}, Size{5000}})
        {
            // Windows look forward from k, so the last output needs window - 1 elements beyond it.
            auto x = randomVector(n + window - 1, -1.0f, 1.0f, 13);
            std::vector<float> out(n + 1, 0.0f);
            Vec::slidingWindowMaximum(x.data(), out.data(), n, window);
            for (Size k = 0; k < n; ++k)
            {
                float m = x[k];
                for (Size j = k; j < k + window; ++j)
                    m = std::max(m, x[j]);
                // Exact equality is right because a maximum is one of the inputs and involves no
                // rounding.
                ASSERT_EQ(out[k], m) << "n=" << n << " window=" << window << " k=" << k;
            }
        }
}

TEST(Vec, ReductionsAndZeroCrossings)
{
    // The repeated 7 tests which index is reported, and the two neighbouring -1 values check that
    // staying on one side of zero is not counted as a crossing.
    const float a[] = {1.0f, -3.0f, 7.0f, 7.0f, 2.0f, -1.0f, -1.0f, 4.0f};
    EXPECT_FLOAT_EQ(Vec::maxValue(a, 8), 7.0f);
    EXPECT_FLOAT_EQ(Vec::minValue(a, 8), -3.0f);
    float v;
    Size index;
    Vec::maxValueAndIndex(a, 8, v, index);
    EXPECT_FLOAT_EQ(v, 7.0f);
    EXPECT_EQ(index, 2u) << "first occurrence";
    // An empty array gives the lowest finite float, the value from which a running maximum can
    // start.
    EXPECT_EQ(Vec::maxValue(a, 0), std::numeric_limits<float>::lowest());

    Size last, count;
    // The third argument limits how many crossings are sought. Ten is more than there are, so all
    // four are counted, and last is the index just after the final sign change.
    Vec::zeroCrossings(a, 8, 10, last, count);
    EXPECT_EQ(count, 4u); // 1|-3, -3|7, 2|-1, -1|4
    EXPECT_EQ(last, 7u);
    // With a limit of 2 the search stops at the change from -3 to 7 and reports index 2.
    Vec::zeroCrossings(a, 8, 2, last, count);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(last, 2u);

    // Running sum skips a[0], as vDSP_vrsum does; in place too.
    float sums[8];
    // The first output is 0 and a[0] never enters the sum: then -3 * 0.5 = -1.5, and (-3 + 7) *
    // 0.5 = 2.
    Vec::runningSum(a, 0.5f, sums, 8);
    const float expected[] = {0.0f, -1.5f, 2.0f, 5.5f, 6.5f, 6.0f, 5.5f, 7.5f};
    for (Size i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(sums[i], expected[i]) << "at " << i;
    float inPlace[8];
    std::copy(a, a + 8, inPlace);
    // In place, each input has to be read before its sum is written over it, or the following sums
    // would add sums instead of samples.
    Vec::runningSum(inPlace, 0.5f, inPlace, 8);
    for (Size i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(inPlace[i], expected[i]) << "in place at " << i;
}

TEST(Vec, HannWindow)
{
    const Size n = 16;
    float w[n], wn[n];
    // The last argument chooses the scale: false peaks at 1, true at 2 * 0.8165 = 1.633.
    Vec::hannWindow(w, n, false);
    Vec::hannWindow(wn, n, true);
    for (Size k = 0; k < n; ++k)
    {
        // Dividing by n and not n - 1 makes the window periodic: it starts at 0 and peaks at n /
        // 2, but its last element is not 0.
        const double c = 1.0 - std::cos(2.0 * std::numbers::pi * k / n);
        EXPECT_NEAR(w[k], 0.5 * c, 1e-6);
        EXPECT_NEAR(wn[k], 0.8165 * c, 1e-6);
    }
    EXPECT_FLOAT_EQ(w[0], 0.0f);
    EXPECT_FLOAT_EQ(w[n / 2], 1.0f);
}

TEST(Fft, IsUnscaledForABinCentredSine)
{
    // The sine completes exactly 100 cycles in 4096 samples, so its energy falls in one bin and
    // its mirror image, with no spread to the neighbours.
    const Size n = 4096, bin = 100;
    const float amplitude = 0.5f;
    Korvel::DSP::Fft fft(n);
    std::vector<float> re(n), im(n, 0.0f), power(n / 2);
    for (Size i = 0; i < n; ++i)
        re[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * bin * i / n));
    // The arrays are overwritten: after this call re and im hold bins and no longer samples.
    fft.forward(re.data(), im.data());
    Vec::squaredMagnitudes(re.data(), im.data(), power.data(), n / 2);
    // A sine of amplitude A at bin k puts A N / 2 into that bin (unscaled transform).
    const double expected = std::pow(amplitude * n / 2.0, 2.0);
    // The expected power is (0.5 * 4096 / 2) squared, or 1024 squared = 1048576. A transform that
    // scaled by 1/N would be off by a factor of N squared.
    EXPECT_NEAR(power[bin], expected, expected * 1e-4);
    EXPECT_LT(power[bin + 3], expected * 1e-8);
    EXPECT_LT(power[0], expected * 1e-8);
}

// Transforms of one size share the process's plan: one made after the planning one is gone still
// transforms, and transforms on several threads at once each give what one alone gives, to the bit.
TEST(Fft, TransformsOfOneSizeShareAPlanAcrossLifetimesAndThreads)
{
    // Two components with different amplitudes: 1 at bin 12 gives a magnitude of n / 2 = 512, and
    // 0.25 at bin 301 gives n / 8 = 128.
    const Size n = 1024;
    std::vector<float> signal(n);
    for (Size k = 0; k < n; ++k)
        signal[k] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 12 * k / n) +
                                       0.25 * std::cos(2.0 * std::numbers::pi * 301 * k / n));
    // Each kind as one call: make a transform, and run one on the signal (bins as re... then im...).
    struct Kind
    {
        const char* name;
        std::function<std::shared_ptr<void>()> make;
        std::function<std::vector<float>(void*)> run;
    };
    const std::vector<Kind> kinds = {
        {"complex", [n] { return std::shared_ptr<void>(std::make_shared<Korvel::DSP::Fft>(n)); },
         [&signal](void* t)
         {
             std::vector<float> re = signal, im(signal.size(), 0.0f);
             static_cast<Korvel::DSP::Fft*>(t)->forward(re.data(), im.data());
             // Keeps bins 0 to n / 2, which is all the real transform provides, so both kinds
             // return the same layout. im takes its length from the already shortened re, so the
             // order of these two lines matters.
             re.resize(re.size() / 2 + 1);
             im.resize(re.size());
             re.insert(re.end(), im.begin(), im.end());
             return re;
         }},
        {"real", [n] { return std::shared_ptr<void>(std::make_shared<Korvel::DSP::RealFft>(n)); },
         [&signal](void* t)
         {
             auto& fft = *static_cast<Korvel::DSP::RealFft*>(t);
             // The real transform reads from its own buffer, so the samples are copied in before
             // each run and repeated runs do not depend on what the last one left there.
             std::copy(signal.begin(), signal.end(), fft.input());
             fft.forward();
             std::vector<float> bins(fft.real(), fft.real() + fft.getBinCount());
             bins.insert(bins.end(), fft.imag(), fft.imag() + fft.getBinCount());
             return bins;
         }},
    };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        auto first = kind.make();
        const auto expected = kind.run(first.get());
        const Size bins = n / 2 + 1;
        // Imaginary parts follow the real ones, so bin k is the pair at k and bins + k. This
        // checks the baseline against known magnitudes before it is used for exact comparison.
        EXPECT_NEAR(std::hypot(expected[12], expected[bins + 12]), n / 2.0, n * 1e-5);
        EXPECT_NEAR(std::hypot(expected[301], expected[bins + 301]), n / 8.0, n * 1e-5);
        // The second transform is made while the first still exists, and run only after the first
        // is destroyed. If destroying one took the shared plan away, this run would fail.
        const auto later = kind.make();
        first.reset();
        EXPECT_EQ(kind.run(later.get()), expected);

        constexpr int kThreads = 4;
        // Each thread writes only its own element, so no lock is needed. The counts are read after
        // all threads are joined.
        std::vector<int> mismatches(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [&, t]
                {
                    // Transforms are created inside the threads, so making them at the same time
                    // is tested as well as running them. Each thread uses its own object and
                    // shares only what the class shares internally.
                    const auto own = kind.make();
                    for (int round = 0; round < 200; ++round)
                        mismatches[static_cast<Size>(t)] += kind.run(own.get()) != expected;
                });
        // The lambdas hold references to locals of this loop, so the threads must finish before
        // the results are read and the scope ends.
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
    }
}

TEST(Fft, WorksOnArraysOfAnyAlignment)
{
    // FFTW's SIMD codelets keep the alignment they were planned with; a caller's arrays may differ.
    const Size n = 4096, bin = 37;
    Korvel::DSP::Fft fft(n);
    // The two arrays are shifted by shift and 7 - shift floats, which are never equal, so the real
    // and imaginary parts also differ from each other in offset. The 8 spare elements make room
    // for the largest shift.
    for (Size shift = 0; shift < 8; ++shift)
    {
        SCOPED_TRACE(shift);
        std::vector<float> re(n + 8, 0.0f), im(n + 8, 0.0f);
        float* r = re.data() + shift;
        float* i = im.data() + (7 - shift);
        for (Size k = 0; k < n; ++k)
            r[k] = static_cast<float>(std::sin(2.0 * std::numbers::pi * bin * k / n));
        fft.forward(r, i);
        // A sine of amplitude 1 over whole cycles gives n / 2 = 2048 in its bin and next to
        // nothing in the one beside it.
        EXPECT_NEAR(std::hypot(r[bin], i[bin]), n / 2.0, n * 1e-5);
        EXPECT_LT(std::hypot(r[bin + 1], i[bin + 1]), 1e-2);
    }
}

// The real transform gives the complex transform's bins 0 to N/2 of the same samples, for powers of two
// and other sizes alike.
TEST(RealFft, MatchesTheComplexTransformsFirstHalf)
{
    // 2 is the smallest size here, with only bins 0 and 1; 1000 is not a power of two and takes a
    // different factorisation.
    for (const Size n : {Size{2}, Size{8}, Size{1000}, Size{4096}})
    {
        SCOPED_TRACE(n);
        Korvel::DSP::RealFft real(n);
        Korvel::DSP::Fft complex(n);
        ASSERT_EQ(real.getBinCount(), n / 2 + 1);
        std::vector<float> re(n), im(n, 0.0f);
        // A small generator with a fixed start relies on unsigned arithmetic wrapping at 32 bits.
        // Its upper 24 bits fit a float exactly and are mapped to -0.5 up to, but not including,
        // 0.5.
        std::uint32_t seed = 12345;
        for (Size i = 0; i < n; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            re[i] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
            real.input()[i] = re[i];
        }
        // The real transform leaves its bins in buffers of its own, while the complex one replaces
        // re and im, so the samples in re are gone after the second call.
        real.forward();
        complex.forward(re.data(), im.data());
        // Rounding grows with the size: a few float epsilons of the largest bin.
        const float tolerance = 1e-5f * static_cast<float>(n);
        // The end is inclusive: bin n / 2 is the last of the n / 2 + 1 bins. Those above it mirror
        // the lower ones for real input.
        for (Size k = 0; k <= n / 2; ++k)
        {
            ASSERT_NEAR(real.real()[k], re[k], tolerance) << "bin " << k;
            ASSERT_NEAR(real.imag()[k], im[k], tolerance) << "bin " << k;
        }
    }
}
