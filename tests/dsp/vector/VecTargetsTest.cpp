// The vector layer on every instruction set Highway built it for and this machine runs (SSE4, AVX2,
// AVX-512, and the portable baseline), each forced in turn: what a user's machine picks must hold too.
// Arithmetic, rounding, comparisons, reductions and table reads give the scalar reference's result to the
// bit; the functions stay within a stated number of ULP of libm (computed in double and rounded to float)
// over the range Highway documents for them and the ranges the engine feeds them, and inputs outside
// those ranges give the reference's result exactly.
#include "dsp/vector/Vec.h"
#include "dsp/vector/VecReference.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Vec = Korvel::DSP::Vec;
namespace Ref = Korvel::DSP::VecReference;
using Size = std::size_t;

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Runs `body` once per instruction set, with the dispatch forced to it; restores the machine's choice.
void forEachTarget(const std::function<void(const std::string&)>& body)
{
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets())
    {
        hwy::SetSupportedTargetsForTest(target);
        body(hwy::TargetName(target));
    }
    hwy::SetSupportedTargetsForTest(0);
}

bool sameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

// Random values with the awkward ones mixed in: NaN, infinities, signed zeros, halves, the float limits,
// integers beyond 2^23 and subnormals.
std::vector<float> awkward(Size n, float lo, float hi, unsigned seed)
{
    static const float specials[] = {kNaN, kInf, -kInf, 0.0f, -0.0f, 0.5f, -0.5f, 1.5f, -2.5f, 8388609.0f,
                                     -1e30f, 3.4e38f, -3.4e38f, 1e-40f, -1e-40f, 2.0f};
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(lo, hi);
    std::uniform_int_distribution<int> pick(0, 9);
    std::vector<float> v(n + 1);
    for (Size i = 0; i < v.size(); ++i)
        v[i] = pick(rng) == 0 ? specials[(i * 7 + seed) % std::size(specials)] : d(rng);
    return v;
}

const Size kSizes[] = {0, 1, 3, 8, 9, 17, 64, 515};

struct ExactCase
{
    const char* name;
    // Runs the routine on (a, b) into out, either Vec's or the reference's.
    std::function<void(bool vector, const float* a, const float* b, float* out, Size n)> run;
    bool inPlace = true; // reductions write their result elsewhere
};

// Vec's or the reference's routine; the type picks the float overload.
template <class F>
F pick(bool vector, F vec, F ref)
{
    return vector ? vec : ref;
}

const std::vector<ExactCase>& exactCases()
{
    using V = const float*;
    using Binary = void (*)(V, V, float*, Size);
    using WithScalar = void (*)(V, float, float*, Size);
    static const std::vector<ExactCase> cases = {
        {"add", [](bool v, V a, V b, float* o, Size n) { pick<Binary>(v, Vec::add, Ref::add)(a, b, o, n); }},
        {"subtract", [](bool v, V a, V b, float* o, Size n) { (v ? Vec::subtract : Ref::subtract)(a, b, o, n); }},
        {"multiply", [](bool v, V a, V b, float* o, Size n) { pick<Binary>(v, Vec::multiply, Ref::multiply)(a, b, o, n); }},
        {"divide", [](bool v, V a, V b, float* o, Size n) { pick<Binary>(v, Vec::divide, Ref::divide)(a, b, o, n); }},
        {"multiplyAdd",
         [](bool v, V a, V b, float* o, Size n) { (v ? Vec::multiplyAdd : Ref::multiplyAdd)(a, b, a, o, n); }},
        {"maximum", [](bool v, V a, V b, float* o, Size n) { (v ? Vec::maximum : Ref::maximum)(a, b, o, n); }},
        {"minimum", [](bool v, V a, V b, float* o, Size n) { (v ? Vec::minimum : Ref::minimum)(a, b, o, n); }},
        {"squaredMagnitudes", [](bool v, V a, V b, float* o, Size n)
         { (v ? Vec::squaredMagnitudes : Ref::squaredMagnitudes)(a, b, o, n); }},
        {"scale", [](bool v, V a, V, float* o, Size n) { pick<WithScalar>(v, Vec::scale, Ref::scale)(a, 0.3f, o, n); }},
        {"offset", [](bool v, V a, V, float* o, Size n) { pick<WithScalar>(v, Vec::offset, Ref::offset)(a, -0.7f, o, n); }},
        {"scaleAdd", [](bool v, V a, V b, float* o, Size n) { (v ? Vec::scaleAdd : Ref::scaleAdd)(a, 1.1f, b, o, n); }},
        {"scaleAddScaled", [](bool v, V a, V b, float* o, Size n)
         { (v ? Vec::scaleAddScaled : Ref::scaleAddScaled)(a, 1.1f, b, -0.7f, o, n); }},
        {"scaleOffset",
         [](bool v, V a, V, float* o, Size n) { (v ? Vec::scaleOffset : Ref::scaleOffset)(a, 0.9f, 0.1f, o, n); }},
        {"divideByScalar",
         [](bool v, V a, V, float* o, Size n) { (v ? Vec::divideByScalar : Ref::divideByScalar)(a, 3.0f, o, n); }},
        {"scalarDivideBy",
         [](bool v, V a, V, float* o, Size n) { (v ? Vec::scalarDivideBy : Ref::scalarDivideBy)(2.0f, a, o, n); }},
        {"abs", [](bool v, V a, V, float* o, Size n) { (v ? Vec::abs : Ref::abs)(a, o, n); }},
        {"cube", [](bool v, V a, V, float* o, Size n) { (v ? Vec::cube : Ref::cube)(a, o, n); }},
        {"powThreeHalves",
         [](bool v, V a, V, float* o, Size n) { (v ? Vec::powThreeHalves : Ref::powThreeHalves)(a, o, n); }},
        {"fractionalPart",
         [](bool v, V a, V, float* o, Size n) { (v ? Vec::fractionalPart : Ref::fractionalPart)(a, o, n); }},
        {"truncate", [](bool v, V a, V, float* o, Size n) { (v ? Vec::truncate : Ref::truncate)(a, o, n); }},
        {"roundToNearest",
         [](bool v, V a, V, float* o, Size n) { (v ? Vec::roundToNearest : Ref::roundToNearest)(a, o, n); }},
        {"clip", [](bool v, V a, V, float* o, Size n) { (v ? Vec::clip : Ref::clip)(a, -1.0f, 1.0f, o, n); }},
        {"clipScaleOffset", [](bool v, V a, V, float* o, Size n)
         { (v ? Vec::clipScaleOffset : Ref::clipScaleOffset)(a, -1.0f, 1.0f, 0.5f, 0.5f, o, n); }},
        {"offsetFractionalPart", [](bool v, V a, V, float* o, Size n)
         { (v ? Vec::offsetFractionalPart : Ref::offsetFractionalPart)(a, 0.75f, o, n); }},
        {"addFractionalPart",
         [](bool v, V a, V b, float* o, Size n) { (v ? Vec::addFractionalPart : Ref::addFractionalPart)(a, b, o, n); }},
        // A phasor's wrap from its held ramp: after a per-sample shift, a constant one, and none (+0).
        {"rampFractionalPart", [](bool v, V a, V b, float* o, Size n)
         { (v ? Vec::rampFractionalPart : Ref::rampFractionalPart)(a, 0.3f, 0.75f, b, 0.0f, o, n); }},
        {"rampFractionalPart constant", [](bool v, V a, V, float* o, Size n)
         { (v ? Vec::rampFractionalPart : Ref::rampFractionalPart)(a, -0.4f, 0.75f, nullptr, 0.125f, o, n); }},
        {"rampFractionalPart plain", [](bool v, V a, V, float* o, Size n)
         { (v ? Vec::rampFractionalPart : Ref::rampFractionalPart)(a, 0.0f, 0.0f, nullptr, 0.0f, o, n); }},
        {"scaleOffsetFractionalPart", [](bool v, V a, V, float* o, Size n)
         { (v ? Vec::scaleOffsetFractionalPart : Ref::scaleOffsetFractionalPart)(a, -0.5f, 1.0f, o, n); }},
        {"offsetScale",
         [](bool v, V a, V, float* o, Size n) { (v ? Vec::offsetScale : Ref::offsetScale)(a, -0.5f, 0.3f, o, n); }},
        {"offsetMultiply", [](bool v, V a, V b, float* o, Size n)
         { (v ? Vec::offsetMultiply : Ref::offsetMultiply)(a, 0.25f, b, o, n); }},
        {"sigmoid", [](bool v, V a, V, float* o, Size n)
         { pick<void (*)(V, float, float*, Size)>(v, Vec::sigmoid, Ref::sigmoid)(a, -0.7f, o, n); }},
        {"sigmoid per element", [](bool v, V a, V b, float* o, Size n)
         { pick<void (*)(V, V, float*, Size)>(v, Vec::sigmoid, Ref::sigmoid)(a, b, o, n); }},
        // A range of -48 .. 6 (the ratio's scale and offset as a route computes them), and 0 .. 1 as it is.
        {"moveInRange", [](bool v, V a, V b, float* o, Size n)
         {
             const Vec::RangeMap map{1.0f / 54.0f, 48.0f * (1.0f / 54.0f), 54.0f, -48.0f, -48.0f, 6.0f};
             pick<void (*)(V, V, const Vec::RangeMap&, float*, Size)>(v, Vec::moveInRange, Ref::moveInRange)(
                 a, b, map, o, n);
         }},
        {"moveInRange one value", [](bool v, V a, V b, float* o, Size n)
         {
             const float base = n > 0 ? a[0] : 0.3f;
             pick<void (*)(float, V, const Vec::RangeMap&, float*, Size)>(v, Vec::moveInRange, Ref::moveInRange)(
                 base, b, Vec::RangeMap{}, o, n);
         }},
        // A route's depth moved into -48 .. 6 or 0 .. 1: the destination in a (or its first value), the
        // signal in b, a per-element amount in b shifted by one.
        {"moveInRangeByDepth", [](bool v, V a, V b, float* o, Size n)
         {
             const Vec::RangeMap map{1.0f / 54.0f, 48.0f * (1.0f / 54.0f), 54.0f, -48.0f, -48.0f, 6.0f};
             const Vec::Depth depth{-0.5f, 0.4f, 1.0f};
             pick<void (*)(V, V, const Vec::Depth&, const Vec::RangeMap&, float*, Size)>(
                 v, Vec::moveInRangeByDepth, Ref::moveInRangeByDepth)(a, b, depth, map, o, n);
         }},
        {"moveInRangeByDepth one value", [](bool v, V a, V b, float* o, Size n)
         {
             const float base = n > 0 ? a[0] : 0.3f;
             const Vec::Depth depth{0.0f, -0.3f, 0.01f};
             pick<void (*)(float, V, const Vec::Depth&, const Vec::RangeMap&, float*, Size)>(
                 v, Vec::moveInRangeByDepth, Ref::moveInRangeByDepth)(base, b, depth, Vec::RangeMap{}, o, n);
         }},
        {"moveInRangeByDepth amount per element", [](bool v, V a, V b, float* o, Size n)
         {
             const Vec::RangeMap map{1.0f / 54.0f, 48.0f * (1.0f / 54.0f), 54.0f, -48.0f, -48.0f, 6.0f};
             const Vec::Depth depth{-0.5f, 0.0f, 0.01f};
             pick<void (*)(V, V, V, const Vec::Depth&, const Vec::RangeMap&, float*, Size)>(
                 v, Vec::moveInRangeByDepth, Ref::moveInRangeByDepth)(a, b, b + 1, depth, map, o, n);
         }},
        {"moveInRangeByDepth one value, amount per element", [](bool v, V a, V b, float* o, Size n)
         {
             const float base = n > 0 ? a[0] : -21.0f;
             const Vec::RangeMap map{1.0f / 54.0f, 48.0f * (1.0f / 54.0f), 54.0f, -48.0f, -48.0f, 6.0f};
             const Vec::Depth depth{-0.5f, 0.0f, 1.0f};
             pick<void (*)(float, V, V, const Vec::Depth&, const Vec::RangeMap&, float*, Size)>(
                 v, Vec::moveInRangeByDepth, Ref::moveInRangeByDepth)(base, b, b + 1, depth, map, o, n);
         }},
        // Curved: bipolar widened and narrowed with one curve, or unipolar with a curve and an amount per element
        // (both in b, shifted).
        {"moveInRangeByCurvedDepth", [](bool v, V a, V b, float* o, Size n)
         {
             const Vec::RangeMap map{1.0f / 54.0f, 48.0f * (1.0f / 54.0f), 54.0f, -48.0f, -48.0f, 6.0f};
             Vec::CurvedDepth depth;
             depth.depth = {-0.5f, 0.4f, 0.01f};
             depth.widen = 2.0f;
             depth.narrow = 0.5f;
             depth.curve = -0.6f;
             pick<void (*)(V, V, const Vec::CurvedDepth&, const Vec::RangeMap&, float*, Size)>(
                 v, Vec::moveInRangeByCurvedDepth, Ref::moveInRangeByCurvedDepth)(a, b, depth, map, o, n);
         }},
        {"moveInRangeByCurvedDepth one value, per element", [](bool v, V a, V b, float* o, Size n)
         {
             const float base = n > 0 ? a[0] : 0.3f;
             Vec::CurvedDepth depth;
             depth.curves = b + 1;
             depth.amounts = b + 2;
             pick<void (*)(float, V, const Vec::CurvedDepth&, const Vec::RangeMap&, float*, Size)>(
                 v, Vec::moveInRangeByCurvedDepth, Ref::moveInRangeByCurvedDepth)(base, b, depth, Vec::RangeMap{}, o, n);
         }},
        {"peakOfTwo", [](bool v, V a, V b, float* o, Size n) { (v ? Vec::peakOfTwo : Ref::peakOfTwo)(a, b, o, n); }},
        // The reference's one pass against the passes it stands for: abs of each, then the maximum.
        {"peakOfTwo is abs then maximum", [](bool v, V a, V b, float* o, Size n)
         {
             if (v) return Ref::peakOfTwo(a, b, o, n);
             std::vector<float> w(n);
             Ref::abs(b, w.data(), n);
             Ref::abs(a, o, n);
             Ref::maximum(o, w.data(), o, n);
         }},
        {"zeroNonFinite",
         [](bool v, V a, V, float* o, Size n) { (v ? Vec::zeroNonFinite : Ref::zeroNonFinite)(a, o, n); }},
        {"thresholdSign", [](bool v, V a, V, float* o, Size n)
         { (v ? Vec::thresholdSign : Ref::thresholdSign)(a, 0.25f, 0.8f, o, n); }},
        {"fill", [](bool v, V, V, float* o, Size n) { pick<void (*)(float*, float, Size)>(v, Vec::fill, Ref::fill)(o, -0.0f, n); }},
        {"clear", [](bool v, V, V, float* o, Size n) { pick<void (*)(float*, Size)>(v, Vec::clear, Ref::clear)(o, n); }},
        {"ramp", [](bool v, V, V, float* o, Size n) { (v ? Vec::ramp : Ref::ramp)(o, 0.1f, 0.013f, n); }},
        {"tableLookupInterpolated",
         [](bool v, V a, V b, float* o, Size n)
         { (v ? Vec::tableLookupInterpolated : Ref::tableLookupInterpolated)(a, 4.0f, 20.0f, b, 41, o, n); }},
        // Over a (n + 1 values, specials among them): outputs 0 .. n - 4 read a[0] .. a[n].
        {"cubicRun",
         [](bool v, V a, V b, float* o, Size n)
         { (v ? Vec::cubicRun : Ref::cubicRun)(a + 3, std::abs(b[0]) * 0.5f, o, n > 3 ? n - 3 : 0); },
         false},
        // A phasor's ramp at 48 kHz from a quarter cycle, and at a negative step from -0.
        {"phaseRamp", [](bool v, V a, V, float* o, Size n)
         { (v ? Vec::phaseRamp : Ref::phaseRamp)(a, 1.0f / 48000.0f, 0.25f, o, n); }},
        {"phaseRamp negative", [](bool v, V a, V, float* o, Size n)
         { (v ? Vec::phaseRamp : Ref::phaseRamp)(a, -0.37f, -0.0f, o, n); }},
        {"maxValue", [](bool v, V a, V, float* o, Size n) { o[0] = (v ? Vec::maxValue : Ref::maxValue)(a, n); }, false},
        // The input's own specials make it true at most sizes; a bound above the range of seed 3 makes it false.
        {"anyMagnitudeAbove", [](bool v, V a, V, float* o, Size n)
         { o[0] = (v ? Vec::anyMagnitudeAbove : Ref::anyMagnitudeAbove)(a, 9.0f, n) ? 1.0f : 0.0f; }, false},
        {"minValue", [](bool v, V a, V, float* o, Size n) { o[0] = (v ? Vec::minValue : Ref::minValue)(a, n); }, false},
        {"maxValueAndIndex",
         [](bool v, V a, V, float* o, Size n)
         {
             Size index = 99;
             (v ? Vec::maxValueAndIndex : Ref::maxValueAndIndex)(a, n, o[0], index);
             o[1] = static_cast<float>(index);
         },
         false},
    };
    return cases;
}

void expectSame(const std::vector<float>& got, const std::vector<float>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size());
    for (Size i = 0; i < got.size(); ++i)
        ASSERT_TRUE(sameBits(got[i], want[i])) << what << " at " << i << ": " << got[i] << " against " << want[i];
}
} // namespace

TEST(VecTargets, ExactRoutinesGiveTheReferenceToTheBit)
{
    forEachTarget(
        [](const std::string& target)
        {
            for (const auto& c : exactCases())
                for (Size n : kSizes)
                    for (unsigned seed : {1u, 2u, 3u})
                    {
                        const std::string what = target + " " + c.name + " n=" + std::to_string(n);
                        // Wide values (specials included) and values around the table and rounding steps.
                        const auto a = seed == 3 ? awkward(n, -8.0f, 8.0f, seed) : awkward(n, -1e3f, 1e3f, seed);
                        const auto b = awkward(std::max<Size>(n, 41), -2.0f, 2.0f, seed + 10);
                        std::vector<float> want(n + 2, 7.0f), got(n + 2, 7.0f);
                        c.run(false, a.data(), b.data(), want.data(), n);
                        c.run(true, a.data(), b.data(), got.data(), n);
                        expectSame(got, want, what);
                        if (!c.inPlace) continue;
                        // In place, into the first operand.
                        auto inPlace = a;
                        inPlace.push_back(7.0f);
                        std::vector<float> wantInPlace = a;
                        wantInPlace.push_back(7.0f);
                        c.run(false, wantInPlace.data(), b.data(), wantInPlace.data(), n);
                        c.run(true, inPlace.data(), b.data(), inPlace.data(), n);
                        expectSame(inPlace, wantInPlace, what + " in place");
                    }
        });
}

// The stereo biquad pair, and one section alone on two channels: per lane the reference's arithmetic, so its
// result to the bit, histories included, on every instruction set; a call picks up where the last one left its
// histories. The kept forms also judge the histories they leave: from histories at and around their limits, NaN
// among them; the clipped ones clip what they play (NaN to the lower bound) and nothing they keep. The one section
// takes the first ten coefficients and eight histories and leaves the rest alone.
TEST(VecTargets, BiquadPairStereoGivesTheReferenceToTheBit)
{
    // A 15 Hz high-pass and a 22 kHz low-pass at 48 kHz, as the feedback loop's band limit uses them,
    // and a resonant pair; each with other coefficients on the second channel.
    const double bandLimit[20] = {0.99861, 0.99851, -1.99722, -1.99702, 0.99861, 0.99851, -1.99722, -1.99702,
                                  0.99722, 0.99702, 0.83456, 0.83356, 1.66912, 1.66712, 0.83456, 0.83356,
                                  1.65612, 1.65412, 0.68212, 0.68012};
    const double resonant[20] = {0.02, 0.03, 0.0, 0.0, -0.02, -0.03, -1.95, -1.94, 0.99, 0.985,
                                 0.5, 0.4, -0.2, -0.1, 0.3, 0.2, -0.9, -0.8, 0.5, 0.45};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double limits[16] = {1e-15, -1e-15, 1.0000001e-15, -2e-15, 1e15,  -1e15, 9.99e14, -1e16,
                               nan,   1e-300, -0.3,          0.7,    1e-16, 1e30,  0.0,     -0.0};
    using Pair = void (*)(float*, float*, const double*, double*, Size);
    const struct
    {
        const char* name;
        Pair want, got;
    } forms[] = {{"plain", Ref::biquadPairStereo, Vec::biquadPairStereo},
                 {"kept", Ref::biquadPairStereoKept, Vec::biquadPairStereoKept},
                 // Clipped well inside the signal's range, so that most samples are clipped.
                 {"kept and clipped",
                  [](float* a, float* b, const double* c, double* h, Size n)
                  { Ref::biquadPairStereoKeptClipped(a, b, c, h, -0.3f, 0.2f, n); },
                  [](float* a, float* b, const double* c, double* h, Size n)
                  { Vec::biquadPairStereoKeptClipped(a, b, c, h, -0.3f, 0.2f, n); }},
                 {"one section kept", Ref::biquadStereoKept, Vec::biquadStereoKept},
                 // Clipped inside the signal's range, then scaled and offset as an LFO maps its output.
                 {"one section kept, clipped, scaled and offset",
                  [](float* a, float* b, const double* c, double* h, Size n)
                  { Ref::biquadStereoKeptClipScaleOffset(a, b, c, h, -0.3f, 0.2f, 0.5f, 0.5f, n); },
                  [](float* a, float* b, const double* c, double* h, Size n)
                  { Vec::biquadStereoKeptClipScaleOffset(a, b, c, h, -0.3f, 0.2f, 0.5f, 0.5f, n); }}};
    forEachTarget(
        [&](const std::string& target)
        {
            for (const auto& form : forms)
                for (const double* coefficients : {bandLimit, resonant})
                    for (Size n : kSizes)
                        for (unsigned seed : {1u, 2u})
                        {
                            const std::string what = target + " " + form.name + " n=" + std::to_string(n) +
                                                     " seed " + std::to_string(seed);
                            // Seed 2 keeps NaN, infinities, huge values and subnormals among the input.
                            auto wantA = awkward(n, -1.0f, 1.0f, seed);
                            if (seed == 1)
                                for (auto& x : wantA)
                                    if (!std::isfinite(x) || std::fabs(x) > 1e3f) x = 0.25f;
                            auto wantB = wantA;
                            std::reverse(wantB.begin(), wantB.end());
                            auto gotA = wantA, gotB = wantB;
                            double wantHistory[16], gotHistory[16];
                            for (Size i = 0; i < 16; ++i)
                                wantHistory[i] = gotHistory[i] =
                                    seed == 1 ? 0.01 * static_cast<double>(i) - 0.07 : limits[i];
                            // Two calls: the first n / 3 samples, then the rest.
                            const Size first = n / 3;
                            form.want(wantA.data(), wantB.data(), coefficients, wantHistory, first);
                            form.want(wantA.data() + first, wantB.data() + first, coefficients, wantHistory,
                                      n - first);
                            form.got(gotA.data(), gotB.data(), coefficients, gotHistory, first);
                            form.got(gotA.data() + first, gotB.data() + first, coefficients, gotHistory,
                                     n - first);
                            expectSame(gotA, wantA, what + " channel 0");
                            expectSame(gotB, wantB, what + " channel 1");
                            for (Size i = 0; i < 16; ++i)
                                EXPECT_TRUE(std::bit_cast<std::uint64_t>(gotHistory[i]) ==
                                                std::bit_cast<std::uint64_t>(wantHistory[i]) ||
                                            (std::isnan(gotHistory[i]) && std::isnan(wantHistory[i])))
                                    << what << " history " << i;
                        }
        });
}

TEST(VecTargets, KeptBiquadPairHistoriesAreWhatTheFiltersKeep)
{
    // No samples: only the judgement of the histories, against the values it must give.
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    const double in[8] = {1e-15, 2e-15, -1e15, 9e14, nan, 1.0 + 1e-12, -0.0, inf};
    const double want[8] = {0, static_cast<double>(2e-15f), 0, static_cast<double>(9e14f), 0, 1, 0, 0};
    forEachTarget(
        [&](const std::string& target)
        {
            const double coefficients[20] = {};
            double history[16];
            for (Size i = 0; i < 16; ++i)
                history[i] = in[i % 8];
            Vec::biquadPairStereoKept(nullptr, nullptr, coefficients, history, 0);
            for (Size i = 0; i < 16; ++i)
                EXPECT_EQ(std::bit_cast<std::uint64_t>(history[i]), std::bit_cast<std::uint64_t>(want[i % 8]))
                    << target << " history " << i;
        });
}

// A cascade on one channel as the filters ran it before the lanes: each section over the whole run in
// turn, in T between sections, the samples converted to T before and back to float after.
template <typename T>
void cascadeOneChannelBySections(float* x, const std::vector<T>& coefficients, std::vector<T>& history, Size lanes,
                                 Size lane, Size sections, Size n)
{
    std::vector<T> signal(n);
    for (Size k = 0; k < n; ++k)
        signal[k] = static_cast<T>(x[k]);
    for (Size s = 0; s < sections; ++s)
    {
        T set[5];
        for (Size j = 0; j < 5; ++j)
            set[j] = coefficients[(5 * s + j) * lanes + lane];
        std::vector<T> in(n + 2), out(n + 2);
        in[0] = history[(4 * s + 0) * lanes + lane];
        in[1] = history[(4 * s + 1) * lanes + lane];
        out[0] = history[(4 * s + 2) * lanes + lane];
        out[1] = history[(4 * s + 3) * lanes + lane];
        std::copy(signal.begin(), signal.end(), in.begin() + 2);
        Ref::biquad(in.data(), out.data(), set, n);
        history[(4 * s + 0) * lanes + lane] = in[n];
        history[(4 * s + 1) * lanes + lane] = in[n + 1];
        history[(4 * s + 2) * lanes + lane] = out[n];
        history[(4 * s + 3) * lanes + lane] = out[n + 1];
        std::copy(out.begin() + 2, out.end(), signal.begin());
    }
    for (Size k = 0; k < n; ++k)
        x[k] = static_cast<float>(signal[k]);
}

template <typename T>
bool sameBitsAs(T a, T b)
{
    if constexpr (sizeof(T) == 8)
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (std::isnan(a) && std::isnan(b));
    else
        return sameBits(a, b);
}

// Each channel of the cascade, in lanes or alone, gives to the bit what the sections give one after the
// other on that channel alone, histories included, on every instruction set, with other coefficients on
// each channel; a call picks up where the last one left its histories.
template <typename T>
void checkCascade(Size mostLanes)
{
    // A resonant low-pass, a 15 Hz high-pass, an all-pass and a loud peak; channel i takes them from the
    // i-th on, so no two lanes share a set.
    const T sets[4][5] = {{T(0.02), T(0.04), T(0.02), T(-1.95), T(0.99)},
                          {T(0.99861), T(-1.99722), T(0.99861), T(-1.99722), T(0.99722)},
                          {T(-0.260502), T(0.02568), T(1.0), T(0.02569), T(-0.260502)},
                          {T(1.8), T(-1.2), T(0.5), T(-0.9), T(0.45)}};
    forEachTarget(
        [&](const std::string& target)
        {
            for (Size lanes = 1; lanes <= mostLanes + 1; ++lanes)
                for (Size sections : {1u, 2u, 4u, 5u})
                    for (Size n : kSizes)
                        for (unsigned seed : {1u, 2u})
                        {
                            const std::string what = target + " lanes " + std::to_string(lanes) + " sections " +
                                                     std::to_string(sections) + " n=" + std::to_string(n) +
                                                     " seed " + std::to_string(seed);
                            std::vector<T> coefficients(5 * sections * lanes), wantHistory(4 * sections * lanes);
                            for (Size s = 0; s < sections; ++s)
                                for (Size i = 0; i < lanes; ++i)
                                {
                                    for (Size j = 0; j < 5; ++j)
                                        coefficients[(5 * s + j) * lanes + i] = sets[(s + i) % 4][j];
                                    for (Size j = 0; j < 4; ++j)
                                        wantHistory[(4 * s + j) * lanes + i] =
                                            T(0.01) * static_cast<T>(4 * s + j) - T(0.03) * static_cast<T>(i);
                                }
                            auto gotHistory = wantHistory;
                            std::vector<std::vector<float>> want(lanes), got(lanes);
                            for (Size i = 0; i < lanes; ++i)
                            {
                                // Seed 2 keeps NaN, infinities, huge values and subnormals among the input.
                                want[i] = awkward(n, -1.0f, 1.0f, seed + 7 * static_cast<unsigned>(i));
                                if (seed == 1)
                                    for (auto& x : want[i])
                                        if (!std::isfinite(x) || std::fabs(x) > 1e3f) x = 0.25f;
                                got[i] = want[i];
                            }
                            // Two calls: the first n / 3 samples, then the rest.
                            const Size first = n / 3;
                            for (const auto& [offset, length] : {std::pair{Size(0), first}, std::pair{first, n - first}})
                            {
                                std::vector<float*> channels(lanes);
                                for (Size i = 0; i < lanes; ++i)
                                {
                                    cascadeOneChannelBySections(want[i].data() + offset, coefficients, wantHistory,
                                                                lanes, i, sections, length);
                                    channels[i] = got[i].data() + offset;
                                }
                                Vec::biquadCascade(channels.data(), lanes, coefficients.data(), gotHistory.data(),
                                                   sections, length);
                            }
                            for (Size i = 0; i < lanes; ++i)
                                expectSame(got[i], want[i], what + " channel " + std::to_string(i));
                            for (Size i = 0; i < gotHistory.size(); ++i)
                                EXPECT_TRUE(sameBitsAs(gotHistory[i], wantHistory[i])) << what << " history " << i;
                        }
        });
}

TEST(VecTargets, BiquadCascadeInLanesGivesEachChannelAloneToTheBit)
{
    checkCascade<double>(2);
    checkCascade<float>(4);
}

// Two channels given the same samples run one after the other, as two calls would: lane 0's section,
// then lane 1's on its output.
template <typename T>
void checkCascadeOnOneBuffer(const std::string& target)
{
    const T coefficients[10] = {T(0.5), T(0.2), T(0.3), T(0.1), T(0.4), T(0.3), T(-0.2), T(-0.5), T(0.2), T(0.1)};
    T history[8] = {T(0.1), T(0.2), T(0.3), T(0.4), T(0.5), T(0.6), T(0.7), T(0.8)};
    T lane[2][5], laneHistory[2][4];
    for (Size i = 0; i < 2; ++i)
    {
        for (Size j = 0; j < 5; ++j)
            lane[i][j] = coefficients[2 * j + i];
        for (Size j = 0; j < 4; ++j)
            laneHistory[i][j] = history[2 * j + i];
    }
    auto want = awkward(64, -1.0f, 1.0f, 3);
    for (auto& x : want)
        if (!std::isfinite(x)) x = 0.5f;
    auto got = want;
    float* one[1] = {want.data()};
    Ref::biquadCascade(one, 1, lane[0], laneHistory[0], 1, 64);
    Ref::biquadCascade(one, 1, lane[1], laneHistory[1], 1, 64);
    float* same[2] = {got.data(), got.data()};
    Vec::biquadCascade(same, 2, coefficients, history, 1, 64);
    expectSame(got, want, target);
    for (Size i = 0; i < 2; ++i)
        for (Size j = 0; j < 4; ++j)
            EXPECT_TRUE(sameBitsAs(history[2 * j + i], laneHistory[i][j])) << target << " history " << j;
}

TEST(VecTargets, BiquadCascadeOnOneBufferTwiceRunsTheChannelsInTurn)
{
    forEachTarget(
        [](const std::string& target)
        {
            checkCascadeOnOneBuffer<double>(target + " double");
            checkCascadeOnOneBuffer<float>(target + " float");
        });
}

// Four float channels on slices of one buffer lying end to end (as the frequency shifter lays out its signals):
// each still gives what it gives alone, to the bit, on every instruction set, for runs that end on any sample
// of a group of four.
TEST(VecTargets, BiquadCascadeOnAdjoiningSlicesOfOneBuffer)
{
    constexpr Size lanes = 4, sections = 2;
    const float sets[2][5] = {{-0.260502f, 0.02568f, 1.0f, 0.02569f, -0.260502f},
                              {0.870686f, -1.8685f, 1.0f, -1.8685f, 0.870686f}};
    forEachTarget(
        [&](const std::string& target)
        {
            for (Size n : {Size(4), Size(5), Size(6), Size(7), Size(64)})
            {
                std::vector<float> coefficients(5 * sections * lanes);
                std::vector<float> wantHistory(4 * sections * lanes, 0.0f);
                for (Size s = 0; s < sections; ++s)
                    for (Size i = 0; i < lanes; ++i)
                        for (Size j = 0; j < 5; ++j)
                            coefficients[(5 * s + j) * lanes + i] = sets[(s + i) % 2][j];
                auto gotHistory = wantHistory;
                std::vector<float> buffer = awkward(lanes * n, -1.0f, 1.0f, 11);
                for (auto& x : buffer)
                    if (!std::isfinite(x) || std::fabs(x) > 1e3f) x = 0.25f;
                auto want = buffer;
                std::vector<float*> channels(lanes);
                for (Size i = 0; i < lanes; ++i)
                {
                    channels[i] = buffer.data() + i * n;
                    cascadeOneChannelBySections(want.data() + i * n, coefficients, wantHistory, lanes, i, sections,
                                                n);
                }
                Vec::biquadCascade(channels.data(), lanes, coefficients.data(), gotHistory.data(), sections, n);
                const std::string what = target + " n=" + std::to_string(n);
                expectSame(buffer, want, what);
                for (Size i = 0; i < gotHistory.size(); ++i)
                    EXPECT_TRUE(sameBitsAs(gotHistory[i], wantHistory[i])) << what << " history " << i;
            }
        });
}

// Reads of a circular store at per-sample delays: the lanes give the reference to the bit on every
// instruction set, over delays and stored samples with the awkward values mixed in, for a head laid out as
// the delay's (reads inside the store, across its wrap and onto its last entry) and for geometries whose
// reads fall off either end of the table or whose positions are not whole numbers.
TEST(VecTargets, DelayReadsGiveTheReferenceToTheBit)
{
    struct Geometry
    {
        const char* name;
        Vec::CircularRead read;
        Size tableSize;
        float delayLow, delayHigh; // the delays drawn
    };
    const Geometry geometries[] = {
        // A 1024-sample store: 64 samples of spare, 4 guard entries; positions at the start, the guard's
        // edge, the middle and the end of the circular area.
        {"store start", {64.0f, 1024.0f - 64.0f, 64.0f, 0.0f, 1024.0f, 4.0f}, 1028, 40.0f, 1100.0f},
        {"store guard", {64.0f, 1024.0f - 64.0f, 64.0f, 4.0f, 1024.0f, 4.0f}, 1028, 60.0f, 80.0f},
        {"store middle", {64.0f, 1024.0f - 64.0f, 64.0f, 517.0f, 1024.0f, 4.0f}, 1028, 64.0f, 500.0f},
        {"store end", {64.0f, 1024.0f - 64.0f, 64.0f, 1023.0f, 1024.0f, 4.0f}, 1028, 64.0f, 70.0f},
        // A delay gliding by a fraction of a sample per sample (reads of one window per vector).
        {"store gliding", {64.0f, 1024.0f - 64.0f, 64.0f, 300.0f, 1024.0f, 4.0f}, 1028, 100.0f, 104.0f},
        // Reads before the first and beyond the last entry, negative delays.
        {"off both ends", {-3.5f, 50.0f, 2.0f, 3.0f, 20.0f, 4.0f}, 41, -8.0f, 60.0f},
        {"no wrap", {0.0f, 30.0f, 0.0f, 10.0f, 0.0f, -100.0f}, 41, -2.0f, 40.0f},
        // Positions that are not whole numbers, and a table too long for 32-bit lanes to be exact in.
        {"fractional position", {64.0f, 900.0f, 64.0f, 100.5f, 1024.0f, 4.0f}, 1028, 64.0f, 900.0f},
        {"long table", {64.0f, 5000000.0f, 64.0f, 4500000.0f, 5000000.0f, 4.0f}, 5000004, 64.0f, 5000000.0f},
    };
    // Stored samples per geometry and seed, drawn once (the long table is millions of entries).
    std::vector<std::vector<float>> tables;
    for (const auto& g : geometries)
        for (unsigned seed : {1u, 2u})
            tables.push_back(awkward(g.tableSize - 1, -1.0f, 1.0f, seed + 20));
    forEachTarget(
        [&geometries, &tables](const std::string& target)
        {
            for (Size k = 0; k < std::size(geometries); ++k)
                for (Size n : kSizes)
                    for (unsigned seed : {1u, 2u})
                    {
                        const Geometry& g = geometries[k];
                        const auto& table = tables[k * 2 + seed - 1];
                        const std::string what = target + " " + g.name + " n=" + std::to_string(n);
                        // Seed 1: smoothly moving delays (as a modulated, smoothed time moves); seed 2:
                        // anywhere in the range, specials mixed in.
                        auto delays = awkward(n, g.delayLow, g.delayHigh, seed);
                        if (seed == 1)
                            for (Size i = 0; i < delays.size(); ++i)
                                delays[i] = g.delayLow + (g.delayHigh - g.delayLow) *
                                                             (0.5f + 0.5f * std::sin(0.05f * static_cast<float>(i)));
                        for (bool cubic : {false, true})
                        {
                            std::vector<float> want(n + 2, 7.0f), got(n + 2, 7.0f);
                            if (cubic)
                            {
                                Ref::cubicRead(delays.data(), g.read, table.data(), g.tableSize, want.data(), n);
                                Vec::cubicRead(delays.data(), g.read, table.data(), g.tableSize, got.data(), n);
                            }
                            else
                            {
                                Ref::linearRead(delays.data(), g.read, table.data(), g.tableSize, want.data(), n);
                                Vec::linearRead(delays.data(), g.read, table.data(), g.tableSize, got.data(), n);
                            }
                            expectSame(got, want, what + (cubic ? " cubic" : " linear"));
                        }
                    }
        });
}

// Delays moving at a steady rate, so that a vector's read positions lie a set distance apart: together (a delay
// held), within one vector's span (a delay growing, or shrinking by less than a sample per sample), within two
// (shrinking by up to a sample per sample), beyond that, and going backwards; from places where the reads run
// over the end of the table and across the store's wrap. Every read of every target gives the reference to the
// bit, whichever way the vector takes the entries; the shifter's pair of windowed heads too.
TEST(VecTargets, DelayReadsAtSteadyRatesGiveTheReferenceToTheBit)
{
    const float rates[] = {0.0f, 0.5f, -0.5f, -0.9f, -1.0f, -1.1f, -3.0f, 1.5f}; // delay change per sample
    const float starts[] = {900.0f, 300.0f, 70.0f};                             // first delay
    const float positions[] = {517.0f, 1000.0f, 1023.0f};
    const std::vector<float> table = awkward(1027, -1.0f, 1.0f, 77);
    forEachTarget(
        [&](const std::string& target)
        {
            for (float rate : rates)
                for (float start : starts)
                    for (float position : positions)
                        for (Size n : {Size(64), Size(515)})
                        {
                            const Vec::CircularRead read{64.0f, 1024.0f - 64.0f, 64.0f, position, 1024.0f, 4.0f};
                            SCOPED_TRACE(target + " rate " + std::to_string(rate) + " from " + std::to_string(start) +
                                         " at " + std::to_string(position) + " n=" + std::to_string(n));
                            std::vector<float> delays(n);
                            for (Size i = 0; i < n; ++i)
                                delays[i] = start + rate * static_cast<float>(i);
                            for (bool cubic : {false, true})
                            {
                                std::vector<float> want(n + 1, 7.0f), got(n + 1, 7.0f);
                                if (cubic)
                                {
                                    Ref::cubicRead(delays.data(), read, table.data(), table.size(), want.data(), n);
                                    Vec::cubicRead(delays.data(), read, table.data(), table.size(), got.data(), n);
                                }
                                else
                                {
                                    Ref::linearRead(delays.data(), read, table.data(), table.size(), want.data(), n);
                                    Vec::linearRead(delays.data(), read, table.data(), table.size(), got.data(), n);
                                }
                                expectSame(got, want, cubic ? "cubic" : "linear");
                            }
                            // Two heads a few samples apart, in ms.
                            constexpr float kSamplesPerMs = 48.0f;
                            std::vector<float> delayA(n), delayB(n), windowA(n), windowB(n);
                            for (Size i = 0; i < n; ++i)
                            {
                                delayA[i] = delays[i] / kSamplesPerMs;
                                delayB[i] = (delays[i] + 7.0f) / kSamplesPerMs;
                                windowA[i] = std::sin(0.01f * static_cast<float>(i));
                                windowB[i] = std::cos(0.01f * static_cast<float>(i));
                            }
                            std::vector<float> want(n + 1, 7.0f), got(n + 1, 7.0f);
                            Ref::windowedReadPair(delayA.data(), delayB.data(), windowA.data(), windowB.data(),
                                                  kSamplesPerMs, read, table.data(), table.size(), want.data(), n);
                            Vec::windowedReadPair(delayA.data(), delayB.data(), windowA.data(), windowB.data(),
                                                  kSamplesPerMs, read, table.data(), table.size(), got.data(), n);
                            expectSame(got, want, "windowed pair");
                        }
        });
}

// One sample out of place, anywhere (whole vectors or the lanes after them), decides; a sample at the bound
// is not above it; NaN always is; a NaN bound holds nothing below it. Every target against the reference,
// alone and in either run of a pair.
TEST(VecTargets, AnyMagnitudeAboveFindsEveryOffendingSample)
{
    constexpr float kSubnormal = 1e-40f;
    struct Case
    {
        const char* name;
        float bound;
        float fill;     // every sample
        float odd;      // one sample of these
        bool above;     // with the odd one in
    };
    const Case cases[] = {
        {"quiet under a loud sample", 0.99f, 0.5f, 1.0f, true},
        {"quiet under a loud negative sample", 0.99f, -0.5f, -1.0f, true},
        {"a sample at the bound", 0.99f, 0.25f, -0.99f, false},
        {"NaN", 0.99f, 0.0f, kNaN, true},
        {"infinity", 3.4e38f, 1.0f, -kInf, true},
        {"a subnormal over a bound of 0", 0.0f, -0.0f, kSubnormal, true},
        {"a negative zero under a bound of 0", 0.0f, 0.0f, -0.0f, false},
        {"a NaN bound", kNaN, 0.0f, 0.0f, true},
        {"a negative bound", -1.0f, 0.0f, 0.0f, true},
        {"infinity at an infinite bound", kInf, 1.0f, -kInf, false},
        {"NaN over an infinite bound", kInf, 1.0f, kNaN, true},
        {"a subnormal under the smallest normal bound", std::numeric_limits<float>::min(), 0.0f, -kSubnormal, false},
        {"a subnormal over a subnormal bound", kSubnormal, 0.0f, -2.0f * kSubnormal, true},
    };
    forEachTarget(
        [&](const std::string& target)
        {
            for (const Case& c : cases)
                for (Size n : kSizes)
                    for (Size at = 0; at < n; at += (n > 20 ? 7 : 1))
                    {
                        std::vector<float> v(n, c.fill);
                        v[at] = c.odd;
                        const std::string what = target + " " + c.name + " n=" + std::to_string(n) +
                                                 " at " + std::to_string(at);
                        const bool want = Ref::anyMagnitudeAbove(v.data(), c.bound, n);
                        EXPECT_EQ(want, c.above) << what << " (reference)";
                        EXPECT_EQ(Vec::anyMagnitudeAbove(v.data(), c.bound, n), want) << what;
                        // The first n - 1 alone, when the odd one was last: what is left decides.
                        if (at + 1 == n)
                            EXPECT_EQ(Vec::anyMagnitudeAbove(v.data(), c.bound, n - 1),
                                      Ref::anyMagnitudeAbove(v.data(), c.bound, n - 1))
                                << what << " without it";
                        // Beside a run of the fill alone, on either side.
                        const std::vector<float> plain(n, c.fill);
                        const bool wantPair = Ref::anyMagnitudeAbovePair(v.data(), plain.data(), c.bound, n);
                        EXPECT_EQ(wantPair, c.above || Ref::anyMagnitudeAbove(plain.data(), c.bound, n))
                            << what << " pair (reference)";
                        EXPECT_EQ(Vec::anyMagnitudeAbovePair(v.data(), plain.data(), c.bound, n), wantPair)
                            << what << " first of a pair";
                        EXPECT_EQ(Vec::anyMagnitudeAbovePair(plain.data(), v.data(), c.bound, n), wantPair)
                            << what << " second of a pair";
                        if (at + 1 == n)
                            EXPECT_EQ(Vec::anyMagnitudeAbovePair(plain.data(), v.data(), c.bound, n - 1),
                                      Ref::anyMagnitudeAbovePair(plain.data(), v.data(), c.bound, n - 1))
                                << what << " pair without it";
                    }
            EXPECT_FALSE(Vec::anyMagnitudeAbove(nullptr, 1.0f, 0)) << target;
            EXPECT_FALSE(Vec::anyMagnitudeAbovePair(nullptr, nullptr, 1.0f, 0)) << target;
        });
}

// Silence, to the bit: one element other than +0 anywhere (any lane, the tail) makes a run not silent.
TEST(VecTargets, AllPositiveZeroSeesEveryBitOfEveryElement)
{
    struct Case
    {
        const char* name;
        float odd;
        bool zero;
    };
    const Case cases[] = {
        {"+0", 0.0f, true},
        {"-0", -0.0f, false},
        {"the least subnormal", std::numeric_limits<float>::denorm_min(), false},
        {"1", 1.0f, false},
        {"NaN", kNaN, false},
        {"-infinity", -kInf, false},
    };
    forEachTarget(
        [&](const std::string& target)
        {
            for (const Case& c : cases)
                for (Size n : kSizes)
                    for (Size at = 0; at < n; at += (n > 20 ? 7 : 1))
                    {
                        std::vector<float> v(n, 0.0f);
                        v[at] = c.odd;
                        const std::string what = target + " " + c.name + " n=" + std::to_string(n) +
                                                 " at " + std::to_string(at);
                        EXPECT_EQ(Ref::allPositiveZero(v.data(), n), c.zero) << what << " (reference)";
                        EXPECT_EQ(Vec::allPositiveZero(v.data(), n), c.zero) << what;
                        // Without the last element, what is left decides.
                        EXPECT_EQ(Vec::allPositiveZero(v.data(), n - 1), c.zero || at + 1 == n) << what;
                        // In either run of a pair beside zeros.
                        const std::vector<float> zeros(n, 0.0f);
                        EXPECT_EQ(Ref::allPositiveZeroPair(v.data(), zeros.data(), n), c.zero) << what << " pair (reference)";
                        EXPECT_EQ(Vec::allPositiveZeroPair(v.data(), zeros.data(), n), c.zero) << what << " first of a pair";
                        EXPECT_EQ(Vec::allPositiveZeroPair(zeros.data(), v.data(), n), c.zero) << what << " second of a pair";
                        EXPECT_EQ(Vec::allPositiveZeroPair(zeros.data(), v.data(), n - 1), c.zero || at + 1 == n)
                            << what << " pair without it";
                    }
            EXPECT_TRUE(Vec::allPositiveZero(nullptr, 0)) << target;
            EXPECT_TRUE(Vec::allPositiveZeroPair(nullptr, nullptr, 0)) << target;
        });
}

TEST(VecTargets, ReductionsKeepTheFirstOfEqualZerosAndIgnoreNaN)
{
    forEachTarget(
        [](const std::string& target)
        {
            SCOPED_TRACE(target);
            // Zeros of both signs, the first of them in another lane than the rest.
            std::vector<float> v(40, 0.0f);
            v[13] = -0.0f;
            v[3] = -1.0f;
            v[5] = kNaN;
            EXPECT_TRUE(sameBits(Vec::maxValue(v.data(), v.size()), Ref::maxValue(v.data(), v.size())));
            v[0] = -0.0f;
            EXPECT_TRUE(std::signbit(Vec::maxValue(v.data(), v.size())));
            EXPECT_TRUE(sameBits(Vec::minValue(v.data() + 4, v.size() - 4), Ref::minValue(v.data() + 4, v.size() - 4)));
            float value = 1.0f;
            Size index = 99;
            Vec::maxValueAndIndex(v.data(), v.size(), value, index);
            EXPECT_EQ(index, 0u);
            EXPECT_TRUE(std::signbit(value));
            std::vector<float> nans(33, kNaN);
            EXPECT_EQ(Vec::maxValue(nans.data(), nans.size()), std::numeric_limits<float>::lowest());
            EXPECT_EQ(Vec::minValue(nans.data(), nans.size()), std::numeric_limits<float>::max());
            nans[31] = -kInf;
            EXPECT_EQ(Vec::minValue(nans.data(), nans.size()), -kInf);
        });
}

namespace
{
// Distance in representable floats, across zero too.
double ulpDistance(float a, float b)
{
    auto ordered = [](float x)
    {
        const auto bits = static_cast<std::int64_t>(std::bit_cast<std::uint32_t>(x));
        return bits & 0x80000000 ? -(bits & 0x7fffffff) : bits;
    };
    return static_cast<double>(std::llabs(ordered(a) - ordered(b)));
}

struct MathCase
{
    const char* name;
    std::function<void(const float*, const float*, float*, Size)> vector; // (x, y, out, n)
    std::function<double(double, double)> exact;                          // libm in double
    struct Range
    {
        const char* what;
        float lo, hi;
        bool logarithmic;        // spread evenly over the exponent rather than the value
        float yLo = 0, yHi = 0;  // pow's exponents
    };
    std::vector<Range> ranges;
    double bound; // ULP
    bool scalarExponent = false; // pow with one exponent for the whole array
};

// Points spread over [lo, hi], evenly in value or (for a positive range) in exponent, with both ends.
std::vector<float> sweep(const MathCase::Range& r, Size n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<float> v(n);
    std::uniform_real_distribution<double> d(r.logarithmic ? std::log(r.lo) : r.lo, r.logarithmic ? std::log(r.hi) : r.hi);
    for (auto& x : v)
        x = static_cast<float>(r.logarithmic ? std::exp(d(rng)) : d(rng));
    v[0] = r.lo;
    v[1] = r.hi;
    return v;
}

const std::vector<MathCase>& mathCases()
{
    static const std::vector<MathCase> cases = {
        {"cos", [](const float* x, const float*, float* o, Size n) { Vec::cos(x, o, n); },
         [](double x, double) { return std::cos(x); },
         {{"Highway's range", -39000.0f, 39000.0f, false},
          {"phases of oscillators, grains and cross-fades", -7.0f, 7.0f, false}},
         3},
        {"sin", [](const float* x, const float*, float* o, Size n) { Vec::sin(x, o, n); },
         [](double x, double) { return std::sin(x); },
         {{"Highway's range", -39000.0f, 39000.0f, false}, {"cross-fade angles", -7.0f, 7.0f, false}},
         3},
        {"exp", [](const float* x, const float*, float* o, Size n) { Vec::exp(x, o, n); },
         [](double x, double) { return std::exp(x); },
         {{"normal results", -87.3f, 88.7f, false}, {"gains, curves and parameter scales", -30.0f, 30.0f, false}},
         1},
        {"log", [](const float* x, const float*, float* o, Size n) { Vec::log(x, o, n); },
         [](double x, double) { return std::log(x); },
         {{"normal floats", 1.2e-38f, 3.4e38f, true}, {"parameter values", 1e-3f, 1e5f, true}},
         4},
        {"log10", [](const float* x, const float*, float* o, Size n) { Vec::log10(x, o, n); },
         [](double x, double) { return std::log10(x); },
         {{"normal floats", 1.2e-38f, 3.4e38f, true}, {"peaks and levels", 1e-12f, 100.0f, true}},
         2},
        {"tanh", [](const float* x, const float*, float* o, Size n) { Vec::tanh(x, o, n); },
         [](double x, double) { return std::tanh(x); },
         {{"every float", -3.4e38f, 3.4e38f, false}, {"driven signals", -60.0f, 60.0f, false}},
         4},
        {"pow", [](const float* x, const float* y, float* o, Size n) { Vec::pow(x, y, o, n); },
         [](double x, double y) { return std::pow(x, y); },
         {{"normal bases", 1.2e-38f, 3.4e38f, true, -4.0f, 4.0f},
          {"ratios and curves", 1e-4f, 1.0f, true, 0.05f, 8.0f},
          {"parameter ranges", 1e-3f, 1e4f, true, -3.0f, 3.0f}},
         1},
        // The cube in double rounds twice: one ULP where the two meet a tie.
        {"cube", [](const float* x, const float*, float* o, Size n) { Vec::cube(x, o, n); },
         [](double x, double) { return std::pow(x, 3.0); },
         {{"ratios", 0.0f, 1.0f, false}, {"bipolar ratios", -1.0f, 1.0f, false},
          {"finite cubes", 1e-12f, 6.9e12f, true}},
         1},
        {"powThreeHalves", [](const float* x, const float*, float* o, Size n) { Vec::powThreeHalves(x, o, n); },
         [](double x, double) { return std::pow(x, 1.5); },
         {{"ratios", 0.0f, 1.0f, false}, {"finite powers", 1.2e-38f, 4.8e25f, true}},
         1},
        {"powScalarExponent",
         [](const float* x, const float* y, float* o, Size n) { Vec::powScalarExponent(x, y[0], o, n); },
         [](double x, double y) { return std::pow(x, y); },
         {{"dry/wet weights", 0.0f, 1.0f, false, 0.5f, 0.5f}, {"curves", 1e-5f, 1.0f, true, 3.0f, 3.0f},
          {"parameter ranges", 1e-3f, 1e4f, true, 1.0f / 3.0f, 1.0f / 3.0f}},
         1,
         true},
    };
    return cases;
}
} // namespace

// Each function's largest error in ULP against libm's result (in double, rounded to float), per range.
TEST(VecTargets, FunctionsStayWithinTheirBoundOfLibm)
{
    forEachTarget(
        [](const std::string& target)
        {
            for (const auto& c : mathCases())
                for (const auto& r : c.ranges)
                {
                    const Size n = 200003;
                    const auto x = sweep(r, n, 5);
                    std::vector<float> y(n);
                    std::mt19937 rng(9);
                    std::uniform_real_distribution<float> dy(r.yLo, r.yHi);
                    for (auto& e : y)
                        e = dy(rng);
                    std::vector<float> out(n);
                    c.vector(x.data(), y.data(), out.data(), n);
                    double worst = 0.0;
                    Size at = 0;
                    for (Size i = 0; i < n; ++i)
                    {
                        const float want = static_cast<float>(c.exact(x[i], c.scalarExponent ? y[0] : y[i]));
                        const double e = ulpDistance(out[i], want);
                        if (e > worst)
                        {
                            worst = e;
                            at = i;
                        }
                    }
                    EXPECT_LE(worst, c.bound) << target << " " << c.name << " over " << r.what << ": at x = " << x[at]
                                              << ", y = " << y[at] << " got " << out[at];
                    RecordProperty(std::string(target) + "_" + c.name + "_" + r.what, std::to_string(worst));
                }
        });
}

// Where the vector forms do not apply, the reference's (libm's) result comes out exactly, for the odd lane
// in a vector of ordinary ones too; pow's results beyond the float range as well.
TEST(VecTargets, FunctionsOutsideTheirRangesGiveLibmsResult)
{
    const std::vector<float> specials = {kNaN,   kInf,   -kInf,   0.0f,    -0.0f,   -1.0f,   1e-40f,   -1e-40f,
                                         40000.f, -5e5f, 1e30f,   -100.0f, 90.0f,   -88.0f,  3.4e38f,  -3.4e38f,
                                         1e-45f, 1.0f,   2.0f,    0.5f};
    auto normalPositive = [](float x)
    { return x >= std::numeric_limits<float>::min() && x <= std::numeric_limits<float>::max(); };
    using Unary = void (*)(const float*, float*, Size);
    const struct
    {
        const char* name;
        Unary vec, ref;
        std::function<bool(float)> vectorForm; // the inputs the vector form takes
    } unary[] = {
        {"cos", Vec::cos, Ref::cos, [](float x) { return std::fabs(x) <= 39000.0f; }},
        {"sin", Vec::sin, Ref::sin, [](float x) { return std::fabs(x) <= 39000.0f; }},
        {"exp", Vec::exp, Ref::exp, [](float x) { return x >= -87.3f && x <= 88.7f; }},
        {"log", Vec::log, Ref::log, normalPositive},
        {"log10", Vec::log10, Ref::log10, normalPositive},
        {"tanh", Vec::tanh, Ref::tanh, [](float x) { return !std::isnan(x); }},
    };
    forEachTarget(
        [&](const std::string& target)
        {
            for (const auto& f : unary)
                for (Size k = 0; k < specials.size(); ++k)
                {
                    if (f.vectorForm(specials[k])) continue;
                    // The odd value among ordinary ones, at every lane position of a vector.
                    std::vector<float> x(19, 0.75f);
                    const Size i = k % x.size();
                    x[i] = specials[k];
                    std::vector<float> got(x.size()), want(x.size());
                    f.vec(x.data(), got.data(), x.size());
                    f.ref(x.data(), want.data(), x.size());
                    EXPECT_TRUE(sameBits(got[i], want[i]))
                        << target << " " << f.name << "(" << specials[k] << ") = " << got[i] << ", libm " << want[i];
                }
            for (float base : specials)
                for (float exponent : {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, 0.5f, 3.0f, kInf, -kInf, kNaN, 1e30f, -200.0f})
                {
                    std::vector<float> x(11, 1.25f), y(11, 0.5f), got(11), want(11);
                    x[4] = base;
                    y[4] = exponent;
                    // Ordinary bases and exponents go the vector way, within the bound; the rest exactly as libm.
                    const double bound = normalPositive(base) && std::isfinite(exponent) ? 1.0 : 0.0;
                    Vec::pow(x.data(), y.data(), got.data(), x.size());
                    Ref::pow(x.data(), y.data(), want.data(), x.size());
                    EXPECT_TRUE(sameBits(got[4], want[4]) || ulpDistance(got[4], want[4]) <= bound)
                        << target << " pow(" << base << ", " << exponent << ") = " << got[4] << ", libm " << want[4];
                    Vec::powScalarExponent(x.data(), exponent, got.data(), x.size());
                    Ref::powScalarExponent(x.data(), exponent, want.data(), x.size());
                    EXPECT_TRUE(sameBits(got[4], want[4]) || ulpDistance(got[4], want[4]) <= bound)
                        << target << " pow(" << base << ", " << exponent << ") = " << got[4] << ", libm " << want[4];
                }
        });
}

// The pitch shifter's heads in one pass give what the routines it replaced give run one after the other, to the
// bit, and the reference's delays exactly and its windows within cos's bound (plus libm's own ULP); awkward
// phases, steps and grain lengths (NaN, infinities, subnormals, huge values) included.
TEST(VecTargets, GrainHeadsAreTheRoutinesRunInTurn)
{
    const float halfTurn = 3.1415927f;
    const struct
    {
        const char* name;
        float start, step, grainValue;
        bool grainBuffer;
    } cases[] = {
        {"up a fifth, held grain", 0.3f, -0.00002f, 80.0f, false},
        {"down an octave, grain per sample", 0.97f, 0.000021f, 0.0f, true},
        {"a step past a whole cycle", 0.5f, 1.37f, 50.0f, false},
        {"negative phases", -0.75f, -0.13f, 20.0f, true},
        {"NaN step", 0.25f, kNaN, 50.0f, false},
        {"infinite step", 0.25f, kInf, 50.0f, false},
        {"subnormal step and grain", 1e-40f, 1e-40f, 1e-40f, false},
        {"NaN grain", 0.1f, 0.01f, kNaN, false},
        {"huge phase", 3.0e9f, 0.25f, 10.0f, false},
    };
    forEachTarget(
        [&](const std::string& target)
        {
            for (const auto& c : cases)
                for (Size n : kSizes)
                {
                    SCOPED_TRACE(target + " " + c.name + " n=" + std::to_string(n));
                    const auto grainBuffer = awkward(n, 0.0f, 200.0f, static_cast<unsigned>(n) + 3);
                    const float* grain = c.grainBuffer ? grainBuffer.data() : nullptr;
                    std::vector<float> delayA(n), delayB(n), windowA(n), windowB(n);
                    Vec::grainHeads(c.start, c.step, grain, c.grainValue, halfTurn, delayA.data(), delayB.data(),
                                    windowA.data(), windowB.data(), n);

                    // The routines in turn.
                    std::vector<float> a(n), b(n), da(n), db(n);
                    const auto wrap = [n](float* x)
                    {
                        Vec::fractionalPart(x, x, n);
                        Vec::offset(x, 1.0f, x, n);
                        Vec::fractionalPart(x, x, n);
                    };
                    Vec::ramp(a.data(), c.start, c.step, n);
                    wrap(a.data());
                    Vec::offset(a.data(), 0.5f, b.data(), n);
                    wrap(b.data());
                    for (auto [p, out] : {std::pair{&a, &da}, std::pair{&b, &db}})
                    {
                        if (grain != nullptr)
                            Vec::multiply(p->data(), grain, out->data(), n);
                        else
                            Vec::scale(p->data(), c.grainValue, out->data(), n);
                        Vec::offset(p->data(), -0.5f, p->data(), n);
                        Vec::scale(p->data(), halfTurn, p->data(), n);
                        Vec::cos(p->data(), p->data(), n);
                    }

                    std::vector<float> rda(n), rdb(n), rwa(n), rwb(n);
                    Ref::grainHeads(c.start, c.step, grain, c.grainValue, halfTurn, rda.data(), rdb.data(), rwa.data(),
                                    rwb.data(), n);
                    for (Size i = 0; i < n; ++i)
                    {
                        ASSERT_TRUE(sameBits(delayA[i], da[i]) && sameBits(delayB[i], db[i])) << "delays at " << i;
                        ASSERT_TRUE(sameBits(windowA[i], a[i]) && sameBits(windowB[i], b[i])) << "windows at " << i;
                        ASSERT_TRUE(sameBits(delayA[i], rda[i]) && sameBits(delayB[i], rdb[i]))
                            << "reference delays at " << i;
                        for (auto [got, want] : {std::pair{windowA[i], rwa[i]}, std::pair{windowB[i], rwb[i]}})
                            ASSERT_TRUE(sameBits(got, want) || ulpDistance(got, want) <= 4.0)
                                << "reference window at " << i << ": " << got << ", libm " << want;
                    }
                }
        });
}

namespace
{
// Float lanes of a vector on an instruction set.
Size lanesOf(const std::string& target)
{
    if (target.rfind("AVX3", 0) == 0) return 16;
    if (target == "AVX2") return 8;
    if (target == "SCALAR") return 1;
    return 4;
}
} // namespace

// The last lanes of an array (fewer than a vector) give each what the same value gives inside whole vectors,
// to the bit, whether they go through the function in one padded vector or, next to a value outside the vector
// form's range, one at a time; that odd value gives libm's result.
TEST(VecTargets, FunctionsGiveTheLastLanesWhatWholeVectorsGive)
{
    using Unary = void (*)(const float*, float*, Size);
    const struct
    {
        const char* name;
        Unary vec, ref;
        float lo, hi; // inside the vector form's range
        float odd;    // outside it
    } unary[] = {
        {"cos", Vec::cos, Ref::cos, -7.0f, 7.0f, 5e5f},     {"sin", Vec::sin, Ref::sin, -7.0f, 7.0f, kNaN},
        {"exp", Vec::exp, Ref::exp, -30.0f, 30.0f, -100.0f}, {"log", Vec::log, Ref::log, 1e-3f, 1e5f, 0.0f},
        {"log10", Vec::log10, Ref::log10, 1e-6f, 10.0f, 1e-40f}, {"tanh", Vec::tanh, Ref::tanh, -9.0f, 9.0f, kNaN},
    };
    forEachTarget(
        [&](const std::string& target)
        {
            for (const auto& f : unary)
            {
                SCOPED_TRACE(target + " " + f.name);
                std::mt19937 rng(17);
                std::uniform_real_distribution<float> dist(f.lo, f.hi);
                std::vector<float> x(64);
                for (auto& v : x)
                    v = dist(rng);
                std::vector<float> whole(x.size());
                f.vec(x.data(), whole.data(), x.size()); // 64 is whole vectors on every instruction set
                for (Size rest = 1; rest < 16; ++rest)
                    for (Size at : {Size{0}, Size{5}, Size{31}})
                    {
                        std::vector<float> got(rest);
                        f.vec(x.data() + at, got.data(), rest);
                        for (Size k = 0; k < rest; ++k)
                            ASSERT_TRUE(sameBits(got[k], whole[at + k])) << "rest " << rest << " from " << at << ", lane " << k;
                        // One odd value among them: it gives libm's result, the others still the vector form's.
                        std::vector<float> y(x.begin() + static_cast<std::ptrdiff_t>(at),
                                             x.begin() + static_cast<std::ptrdiff_t>(at + rest));
                        const Size odd = rest / 2;
                        y[odd] = f.odd;
                        f.vec(y.data(), got.data(), rest);
                        // A whole vector with the odd value goes through libm, every lane of it.
                        const Size lanes = lanesOf(target);
                        const Size wholeLanes = rest / lanes * lanes;
                        std::vector<float> libm(rest);
                        f.ref(y.data(), libm.data(), rest);
                        for (Size k = 0; k < rest; ++k)
                        {
                            const bool viaLibm = k == odd || (odd < wholeLanes && k / lanes == odd / lanes);
                            ASSERT_TRUE(sameBits(got[k], viaLibm ? libm[k] : whole[at + k]))
                                << "rest " << rest << " from " << at << " with an odd value, lane " << k;
                        }
                    }
            }
        });
}

// Routines that join others into one pass give what those routines give run in turn, to the bit, NaN, infinities,
// zeros and subnormals included; and the reference's result, exactly where the steps are arithmetic and within
// the functions' bounds (plus libm's own ULP) where they are not.
TEST(VecTargets, JoinedRoutinesGiveTheRoutinesInTurn)
{
    using Run = std::function<void(const float* a, const float* b, const float* c, const float* d, float* out, Size n)>;
    const struct
    {
        const char* name;
        Run joined, inTurn, reference;
        double bound; // ULP from the reference
        float lo, hi; // of the inputs besides the awkward ones
    } cases[] = {
        {"decibelsOfPeaks", [](auto a, auto, auto, auto, float* o, Size n) { Vec::decibelsOfPeaks(a, o, n); },
         [](auto a, auto, auto, auto, float* o, Size n)
         {
             Vec::log10(a, o, n);
             Vec::scale(o, 20.0f, o, n);
             Vec::clip(o, std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max(), o, n);
         },
         [](auto a, auto, auto, auto, float* o, Size n) { Ref::decibelsOfPeaks(a, o, n); }, 3, 0.0f, 2.0f},
        {"decibelsOfMagnitudes", [](auto a, auto, auto, auto, float* o, Size n) { Vec::decibelsOfMagnitudes(a, o, n); },
         [](auto a, auto, auto, auto, float* o, Size n)
         {
             Vec::abs(a, o, n);
             Vec::decibelsOfPeaks(o, o, n);
         },
         [](auto a, auto, auto, auto, float* o, Size n) { Ref::decibelsOfMagnitudes(a, o, n); }, 3, -2.0f, 2.0f},
        {"incrementsOfTimes", [](auto a, auto, auto, auto, float* o, Size n) { Vec::incrementsOfTimes(a, 48000.0f, o, n); },
         [](auto a, auto, auto, auto, float* o, Size n)
         {
             Vec::clip(a, 0.01f, std::numeric_limits<float>::max(), o, n);
             Vec::scale(o, 48000.0f, o, n);
             Vec::scalarDivideBy(1000.0f, o, o, n);
             Vec::clip(o, 0.0f, 1.0f, o, n);
         },
         [](auto a, auto, auto, auto, float* o, Size n) { Ref::incrementsOfTimes(a, 48000.0f, o, n); }, 0, -1.0f, 500.0f},
        {"tanhDrive", [](auto a, auto b, auto, auto, float* o, Size n) { Vec::tanhDrive(a, b[0], b[1], o, n); },
         [](auto a, auto b, auto, auto, float* o, Size n)
         {
             Vec::scale(a, b[0], o, n);
             Vec::tanh(o, o, n);
             Vec::divideByScalar(o, b[1], o, n);
         },
         [](auto a, auto b, auto, auto, float* o, Size n) { Ref::tanhDrive(a, b[0], b[1], o, n); }, 6, -3.0f, 3.0f},
        {"tanhDrive per element", [](auto a, auto b, auto, auto, float* o, Size n) { Vec::tanhDrive(a, b, o, n); },
         [](auto a, auto b, auto, auto, float* o, Size n)
         {
             std::vector<float> k(n);
             Vec::scaleOffset(b, 10.0f, 0.5f, k.data(), n);
             Vec::multiply(a, k.data(), o, n);
             Vec::tanh(o, o, n);
             Vec::tanh(k.data(), k.data(), n);
             Vec::divide(o, k.data(), o, n);
         },
         [](auto a, auto b, auto, auto, float* o, Size n) { Ref::tanhDrive(a, b, o, n); }, 10, -1.0f, 1.0f},
        {"tanhDrive per element, handing out its normalisers",
         [](auto a, auto b, auto, auto, float* o, Size n)
         {
             std::vector<float> normalisers(n);
             Vec::tanhDrive(a, b, o, normalisers.data(), n);
         },
         [](auto a, auto b, auto, auto, float* o, Size n) { Vec::tanhDrive(a, b, o, n); },
         [](auto a, auto b, auto, auto, float* o, Size n)
         {
             std::vector<float> normalisers(n);
             Ref::tanhDrive(a, b, o, normalisers.data(), n);
         },
         10, -1.0f, 1.0f},
        {"the normalisers handed out",
         [](auto a, auto b, auto, auto, float* o, Size n)
         {
             std::vector<float> x(a, a + n);
             Vec::tanhDrive(x.data(), b, x.data(), o, n);
         },
         [](auto, auto b, auto, auto, float* o, Size n)
         {
             Vec::scaleOffset(b, 10.0f, 0.5f, o, n);
             Vec::tanh(o, o, n);
         },
         [](auto a, auto b, auto, auto, float* o, Size n)
         {
             std::vector<float> x(a, a + n);
             Ref::tanhDrive(x.data(), b, x.data(), o, n);
         },
         6, -1.0f, 1.0f},
        {"tanhDrive of levels",
         [](auto a, auto b, auto, auto, float* o, Size n) { Vec::tanhDriveOfLevels(a, b, 0.2f, o, n); },
         [](auto a, auto b, auto, auto, float* o, Size n)
         {
             std::vector<float> drive(n);
             Vec::scale(b, 0.2f, drive.data(), n);
             Vec::tanhDrive(a, drive.data(), o, n);
         },
         [](auto a, auto b, auto, auto, float* o, Size n) { Ref::tanhDriveOfLevels(a, b, 0.2f, o, n); }, 10, -1.0f,
         1.0f},
        {"tanhDrive with its normalisers given",
         [](auto a, auto b, auto c, auto, float* o, Size n) { Vec::tanhDriveNormalised(a, b, c, o, n); },
         [](auto a, auto b, auto c, auto, float* o, Size n)
         {
             std::vector<float> k(n);
             Vec::scaleOffset(b, 10.0f, 0.5f, k.data(), n);
             Vec::multiply(a, k.data(), o, n);
             Vec::tanh(o, o, n);
             Vec::divide(o, c, o, n);
         },
         [](auto a, auto b, auto c, auto, float* o, Size n) { Ref::tanhDriveNormalised(a, b, c, o, n); }, 6, -1.0f,
         1.0f},
        {"multiplyAddMultiplied",
         [](auto a, auto b, auto c, auto d, float* o, Size n) { Vec::multiplyAddMultiplied(a, b, c, d, o, n); },
         [](auto a, auto b, auto c, auto d, float* o, Size n)
         {
             std::vector<float> ab(n);
             Vec::multiply(a, b, ab.data(), n);
             Vec::multiplyAdd(c, d, ab.data(), o, n);
         },
         [](auto a, auto b, auto c, auto d, float* o, Size n) { Ref::multiplyAddMultiplied(a, b, c, d, o, n); }, 0,
         -4.0f, 4.0f},
        {"multiplySubtractMultiplied",
         [](auto a, auto b, auto c, auto d, float* o, Size n) { Vec::multiplySubtractMultiplied(a, b, c, d, o, n); },
         [](auto a, auto b, auto c, auto d, float* o, Size n)
         {
             std::vector<float> ab(n), cd(n);
             Vec::multiply(a, b, ab.data(), n);
             Vec::multiply(c, d, cd.data(), n);
             Vec::subtract(ab.data(), cd.data(), o, n);
         },
         [](auto a, auto b, auto c, auto d, float* o, Size n)
         { Ref::multiplySubtractMultiplied(a, b, c, d, o, n); },
         0, -4.0f, 4.0f},
    };
    forEachTarget(
        [&](const std::string& target)
        {
            for (const auto& c : cases)
                for (Size n : kSizes)
                {
                    SCOPED_TRACE(target + " " + c.name + " n=" + std::to_string(n));
                    const Size m = std::max<Size>(n, 2);
                    const auto a = awkward(m, c.lo, c.hi, 1);
                    const auto b = awkward(m, c.lo, c.hi, 2);
                    const auto x = awkward(m, c.lo, c.hi, 3);
                    const auto y = awkward(m, c.lo, c.hi, 4);
                    std::vector<float> joined(m), inTurn(m), reference(m), inPlace = a;
                    c.joined(a.data(), b.data(), x.data(), y.data(), joined.data(), n);
                    c.inTurn(a.data(), b.data(), x.data(), y.data(), inTurn.data(), n);
                    c.reference(a.data(), b.data(), x.data(), y.data(), reference.data(), n);
                    c.joined(inPlace.data(), b.data(), x.data(), y.data(), inPlace.data(), n);
                    for (Size i = 0; i < n; ++i)
                    {
                        ASSERT_TRUE(sameBits(joined[i], inTurn[i])) << "at " << i << ": " << joined[i] << ", in turn "
                                                                    << inTurn[i];
                        ASSERT_TRUE(sameBits(inPlace[i], joined[i])) << "in place, at " << i;
                        ASSERT_TRUE(sameBits(joined[i], reference[i]) || ulpDistance(joined[i], reference[i]) <= c.bound)
                            << "at " << i << ": " << joined[i] << ", reference " << reference[i];
                    }
                }
        });
}

// The phasor's ramp is the four passes it replaces, to the bit: the running sum, less each sample's own
// share, plus the first sample's, plus the start.
TEST(VecTargets, PhaseRampIsTheRunningSumPassesItReplaces)
{
    for (Size n : kSizes)
        for (unsigned seed : {1u, 2u, 3u})
            for (const float perHertz : {1.0f / 48000.0f, 1.0f / 44100.0f, 3.0f})
            {
                const auto f = seed == 3 ? awkward(n, 0.0f, 20.0f, seed) : awkward(n, -2e4f, 2e4f, seed);
                const float start = seed == 2 ? 0.999f : 0.0f;
                std::vector<float> want(n + 1, 7.0f), got(n + 1, 7.0f);
                if (n > 0)
                {
                    Ref::runningSum(f.data(), perHertz, want.data(), n);
                    Ref::scaleAdd(f.data(), -perHertz, want.data(), want.data(), n);
                    Ref::offset(want.data(), f[0] * perHertz, want.data(), n);
                    Ref::offset(want.data(), start, want.data(), n);
                }
                Ref::phaseRamp(f.data(), perHertz, start, got.data(), n);
                expectSame(got, want, "n=" + std::to_string(n) + " seed " + std::to_string(seed));
            }
}

// The shifter's two carriers from one ramp are the passes they replace, to the bit (wrap, offset, turn and cos
// for each, as two phasors a quarter period apart and their cosines ran them), also written over the ramp
// itself; and within cos's bound (plus libm's own ULP) of the reference. Ramps of both signs past whole
// cycles, the huge, subnormal and non-finite phases of `awkward`, and lengths that end on partial vectors.
TEST(VecTargets, QuadratureCarriersAreThePassesTheyReplace)
{
    const float turn = 6.2831855f;
    forEachTarget(
        [&](const std::string& target)
        {
            for (const auto& [lo, hi] : {std::pair{-1.0f, 1.0f}, std::pair{-3.5f, 5.5f}, std::pair{-4e4f, 4e4f}})
                for (Size n : kSizes)
                {
                    SCOPED_TRACE(target + " n=" + std::to_string(n) + " over " + std::to_string(lo) + " .. " +
                                 std::to_string(hi));
                    const auto p = awkward(n, lo, hi, static_cast<unsigned>(n) + 11);
                    std::vector<float> cosine(n), sine(n), inPlace(p.begin(), p.begin() + n), sineInPlace(n);
                    Vec::quadratureCarriers(p.data(), turn, cosine.data(), sine.data(), n);
                    Vec::quadratureCarriers(inPlace.data(), turn, inPlace.data(), sineInPlace.data(), n);

                    std::vector<float> c(p.begin(), p.begin() + n), s(n);
                    Vec::offset(c.data(), -0.25f, s.data(), n);
                    for (float* x : {c.data(), s.data()})
                    {
                        Vec::fractionalPart(x, x, n);
                        Vec::scale(x, turn, x, n);
                        Vec::cos(x, x, n);
                    }
                    std::vector<float> rc(n), rs(n);
                    Ref::quadratureCarriers(p.data(), turn, rc.data(), rs.data(), n);
                    for (Size i = 0; i < n; ++i)
                    {
                        ASSERT_TRUE(sameBits(cosine[i], c[i]) && sameBits(sine[i], s[i])) << "at " << i << " of " << p[i];
                        ASSERT_TRUE(sameBits(inPlace[i], c[i]) && sameBits(sineInPlace[i], s[i])) << "in place, at " << i;
                        for (auto [got, want] : {std::pair{cosine[i], rc[i]}, std::pair{sine[i], rs[i]}})
                            ASSERT_TRUE(sameBits(got, want) || ulpDistance(got, want) <= 4.0)
                                << "reference at " << i << " of " << p[i] << ": " << got << ", libm " << want;
                    }
                }
        });
}

// The gate's pair of lanes gives the reference's states, gains and audio to the bit on every instruction set:
// each setting held or moving, alike or apart per lane, from either state, over lengths that end on partial
// vectors and run past the kernel's own chunks; levels with NaN and infinities, audio with the awkward values,
// gains at and around the threshold of silence.
TEST(VecTargets, GatePairIsTheReferenceToTheBit)
{
    const float zeroThreshold = 0.00005f;
    forEachTarget(
        [&](const std::string& target)
        {
            for (unsigned moves = 0; moves < 16; ++moves)
                for (Size n : kSizes)
                    for (int start = 0; start < 3; ++start)
                    {
                        SCOPED_TRACE(target + " moves " + std::to_string(moves) + " n=" + std::to_string(n) +
                                     " start " + std::to_string(start));
                        const unsigned seed = moves * 31 + static_cast<unsigned>(n) + static_cast<unsigned>(start);
                        std::vector<std::vector<float>> level, setting;
                        for (unsigned l = 0; l < 2; ++l)
                            level.push_back(awkward(n, -70.0f, -10.0f, seed + l));
                        // Per lane: threshold, hysteresis, up, down; steps neither negative nor NaN.
                        for (unsigned l = 0; l < 2; ++l)
                        {
                            std::mt19937 rng(seed + 7 * l);
                            std::uniform_real_distribution<float> th(-50.0f, -30.0f), hy(0.0f, 6.0f), step(0.0f, 0.3f);
                            std::vector<float> t(n + 1), h(n + 1), u(n + 1), w(n + 1);
                            for (Size k = 0; k <= n; ++k)
                            {
                                t[k] = th(rng);
                                h[k] = hy(rng);
                                u[k] = k % 9 == 4 ? 0.0f : step(rng);
                                w[k] = k % 7 == 2 ? 1e-40f : step(rng);
                            }
                            for (auto* s : {&t, &h, &u, &w})
                                setting.push_back(*s);
                        }
                        const auto audio = [&](unsigned l) { return awkward(n, -1.0f, 1.0f, seed + 20 + l); };
                        std::vector<float> xa = audio(0), xb = audio(1), ra = xa, rb = xb;
                        Vec::GateLane lanes[2], reference[2];
                        for (unsigned l = 0; l < 2; ++l)
                        {
                            const auto laneSetting = [&](unsigned j)
                            {
                                const bool moving = (moves >> j & 1u) != 0;
                                return Vec::LaneSamples{setting[4 * l + j].data(), moving ? Size{1} : Size{0}};
                            };
                            lanes[l] = {l == 0 ? xa.data() : xb.data(), level[l].data(), laneSetting(0), laneSetting(1),
                                        laneSetting(2), laneSetting(3)};
                            reference[l] = lanes[l];
                            reference[l].x = l == 0 ? ra.data() : rb.data();
                        }
                        const float gains[2] = {1.0f, start == 2 ? 0.0f : 3.16e-5f};
                        const float initial[3] = {0.0f, 0.99f, 0.00004f};
                        bool closed[2] = {start == 1, start != 1}, refClosed[2] = {closed[0], closed[1]};
                        float gain[2] = {initial[start], 0.5f}, refGain[2] = {gain[0], gain[1]};
                        Vec::gatePair(lanes, gains, zeroThreshold, closed, gain, n);
                        Ref::gatePair(reference, gains, zeroThreshold, refClosed, refGain, n);
                        for (Size i = 0; i < n; ++i)
                            ASSERT_TRUE(sameBits(xa[i], ra[i]) && sameBits(xb[i], rb[i]))
                                << "at " << i << ": " << xa[i] << ", " << xb[i] << "; reference " << ra[i] << ", "
                                << rb[i];
                        for (unsigned l = 0; l < 2; ++l)
                        {
                            EXPECT_EQ(closed[l], refClosed[l]) << "lane " << l;
                            EXPECT_TRUE(sameBits(gain[l], refGain[l])) << "lane " << l;
                        }
                    }
        });
}

// The limiters' input: runs of 37 quiet samples (zeros and subnormals among them), 5 loud, 21 quiet and 6 awkward
// ones, so that whole vectors of every width fall into quiet runs, and others straddle them; with `allQuiet`, only
// the quiet runs' kind of samples, so that a glide runs through whole calls.
std::vector<float> limiterSignal(Size n, unsigned seed, bool allQuiet = false)
{
    auto v = awkward(n, -3.0f, 3.0f, seed);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> quiet(-0.9f, 0.9f), loud(-3.0f, 3.0f);
    for (Size i = 0; i < n; ++i)
    {
        const Size at = (i + seed * 3) % 69;
        if (allQuiet || at < 37 || (at >= 42 && at < 63)) v[i] = i % 7 == 0 ? 0.0f : i % 11 == 0 ? 1e-40f : quiet(rng);
        else if (at < 42) v[i] = loud(rng);
    }
    return v;
}

namespace
{
std::vector<float*> channelPointers(std::vector<std::vector<float>>& x)
{
    std::vector<float*> p;
    for (auto& channel : x)
        p.push_back(channel.data());
    return p;
}

bool closeToReference(float a, float b)
{
    return sameBits(a, b) || std::fabs(a - b) <= 1e-4f * std::max(std::fabs(b), 1e-30f);
}

// Every channel's samples are the steps' in turn to the bit, and the reference's closely.
::testing::AssertionResult channelsAgree(const std::vector<std::vector<float>>& got,
                                         const std::vector<std::vector<float>>& inTurn,
                                         const std::vector<std::vector<float>>& reference)
{
    for (Size c = 0; c < got.size(); ++c)
        for (Size i = 0; i < got[c].size(); ++i)
        {
            if (!sameBits(got[c][i], inTurn[c][i]))
                return ::testing::AssertionFailure() << "channel " << c << " at " << i << ": " << got[c][i]
                                                     << ", in turn " << inTurn[c][i];
            if (!closeToReference(got[c][i], reference[c][i]))
                return ::testing::AssertionFailure() << "channel " << c << " at " << i << ": " << got[c][i]
                                                     << ", reference " << reference[c][i];
        }
    return ::testing::AssertionSuccess();
}

} // namespace

// The limiter's one pass is its passes in turn, to the bit, on every target: loud and quiet runs (so vectors of
// peaks below the quiet level skip their log, others not, some of both in one vector), silence, NaN, infinities
// and subnormals, with every kind of state the glide can hand on. The reference (libm's log and exp) stays close.
TEST(VecTargets, LimiterIsItsPassesInTurn)
{
    constexpr float kLowest = std::numeric_limits<float>::lowest();
    constexpr float kToExponent = 0.115129254758358f;
    auto signal = [](Size n, unsigned seed) { return limiterSignal(n, seed); };
    auto passesInTurn = [&](std::vector<std::vector<float>>& x, const Vec::LimiterStep& s, float g, Size n)
    {
        std::vector<float> p(n), w(n);
        Vec::abs(x[0].data(), p.data(), n);
        for (Size c = 1; c < x.size(); ++c)
        {
            Vec::abs(x[c].data(), w.data(), n);
            Vec::maximum(p.data(), w.data(), p.data(), n);
        }
        Vec::decibelsOfPeaks(p.data(), p.data(), n);
        Vec::scaleOffset(p.data(), -1.0f, s.threshold, p.data(), n);
        Vec::clip(p.data(), kLowest, 0.0f, p.data(), n);
        for (Size k = 0; k < n; ++k)
        {
            if (p[k] > g) p[k] = g + (p[k] - g) * s.increment;
            g = p[k];
        }
        Vec::scale(p.data(), kToExponent, p.data(), n);
        Vec::exp(p.data(), p.data(), n);
        for (auto& channel : x)
        {
            Vec::multiply(channel.data(), p.data(), channel.data(), n);
            Vec::clip(channel.data(), -s.ceiling, s.ceiling, channel.data(), n);
        }
        return g;
    };

    forEachTarget(
        [&](const std::string& target)
        {
            for (const float threshold : {0.0f, -6.02f, 12.0f, kLowest})
                for (const bool withQuiet : {true, false})
                    for (const float increment : {1.0f / 4800.0f, 1.0f, 0.0f})
                        for (const float state : {0.0f, -3.0f, -1e-30f, kNaN, -kInf})
                            for (const Size count : {Size{1}, Size{2}, Size{3}})
                                for (const Size n : {Size{0}, Size{1}, Size{9}, Size{64}, Size{515}})
                                {
                                    SCOPED_TRACE(target + " t=" + std::to_string(threshold) +
                                                 (withQuiet ? " quiet" : "") + " c=" + std::to_string(increment) +
                                                 " g=" + std::to_string(state) + " channels " +
                                                 std::to_string(count) + " n=" + std::to_string(n));
                                    Vec::LimiterStep s;
                                    s.threshold = threshold;
                                    s.increment = increment;
                                    s.ceiling = threshold == kLowest ? 0.0f : Vec::exp10(threshold / 20.0f);
                                    if (withQuiet) s.quiet = s.ceiling * (1.0f - 1.0f / 1024.0f);
                                    std::vector<std::vector<float>> joined;
                                    for (Size c = 0; c < count; ++c)
                                        joined.push_back(signal(n, static_cast<unsigned>(c + 1)));
                                    auto inTurn = joined, reference = joined;
                                    const float g = Vec::limit(channelPointers(joined).data(), count, s, state, n);
                                    const float want = passesInTurn(inTurn, s, state, n);
                                    const float ref = Ref::limit(channelPointers(reference).data(), count, s, state, n);
                                    ASSERT_TRUE(sameBits(g, want)) << g << ", in turn " << want;
                                    ASSERT_TRUE(closeToReference(g, ref)) << g << ", reference " << ref;
                                    ASSERT_TRUE(channelsAgree(joined, inTurn, reference));
                                }
        });
}

// The limiter with its glide back in closed form is, on every target and to the bit, the steps its description
// names in turn (the passes of the limiter, groups of four that glide in closed form or step by step, the series
// for small gains); through loud runs, long quiet glides that run through whole calls, silence, NaN, infinities
// and subnormals, from every kind of state. The reference (libm's log and exp) stays close.
TEST(VecTargets, GroupedLimiterIsItsStepsInTurn)
{
    constexpr float kLowest = std::numeric_limits<float>::lowest();
    constexpr float kToExponent = 0.115129254758358f;
    auto inTurn = [&](std::vector<std::vector<float>>& x, const Vec::LimiterStep& s, float g, Size n)
    {
        std::vector<float> p(n), w(n);
        Vec::abs(x[0].data(), p.data(), n);
        for (Size c = 1; c < x.size(); ++c)
        {
            Vec::abs(x[c].data(), w.data(), n);
            Vec::maximum(p.data(), w.data(), p.data(), n);
        }
        const std::vector<float> peaks = p;
        // Every lane's log and exp as the routines take a lane alone.
        for (Size k = 0; k < n; ++k)
            Vec::decibelsOfPeaks(&p[k], &p[k], 1);
        Vec::scaleOffset(p.data(), -1.0f, s.threshold, p.data(), n);
        Vec::clip(p.data(), kLowest, 0.0f, p.data(), n);
        const double q = 1.0 - static_cast<double>(s.increment);
        const double power[4] = {q, q * q, q * q * q, q * q * q * q};
        // Quiet groups of sixteen: their factors straight from the gain at their start.
        double sixteen[16] = {q};
        for (Size l = 1; l < 16; ++l)
            sixteen[l] = sixteen[l - 1] * q;
        std::vector<float> direct(n);
        std::vector<bool> isDirect(n, false);
        double start = 1.0;
        bool chained = false;
        double run = 0.0;
        bool inRun = false;
        for (Size i = 0; i < n;)
        {
            if (i % 16 == 0 && i + 16 <= n && (inRun || (g < 0.0f && g >= kLowest)) &&
                std::all_of(peaks.begin() + i, peaks.begin() + i + 16, [&](float v) { return v <= s.quiet; }))
            {
                const double from = inRun ? run : static_cast<double>(g);
                const double a = from * static_cast<double>(kToExponent);
                const double t = a * (sixteen[15] - 1.0);
                if (std::fabs(t) <= 0x1p-7)
                {
                    if (!chained) start = std::exp(a);
                    for (Size l = 0; l < 16; ++l)
                    {
                        const float y = static_cast<float>(a) * static_cast<float>(sixteen[l] - 1.0);
                        direct[i + l] = static_cast<float>(start) * ((y * 0.5f + 1.0f) * y + 1.0f);
                        isDirect[i + l] = true;
                    }
                    start *= (((t * (1.0 / 24.0) + 1.0 / 6.0) * t + 0.5) * t + 1.0) * t + 1.0;
                    chained = true;
                    run = from * sixteen[15];
                    inRun = true;
                    g = static_cast<float>(run);
                    i += 16;
                    continue;
                }
            }
            if (i % 16 == 0) chained = false;
            const Size width = i + 4 <= n ? 4 : 1;
            const bool flat = std::all_of(p.begin() + i, p.begin() + i + width, [](float r) { return r >= 0.0f; });
            if (width == 4 && flat && (inRun || (g < 0.0f && g >= kLowest)))
            {
                const double from = inRun ? run : static_cast<double>(g);
                for (Size k = 0; k < 4; ++k)
                    p[i + k] = static_cast<float>(from * power[k]);
                run = from * power[3];
                inRun = true;
                g = p[i + 3];
            }
            else
            {
                inRun = false;
                for (Size k = i; k < i + width; ++k)
                {
                    if (p[k] > g) p[k] = g + (p[k] - g) * s.increment;
                    g = p[k];
                }
            }
            i += width;
        }
        Vec::scale(p.data(), kToExponent, p.data(), n);
        for (Size k = 0; k < n; ++k)
        {
            const float x1 = p[k];
            if (isDirect[k])
                p[k] = direct[k];
            else if (std::fabs(x1) <= 0x1p-5f)
            {
                float e = x1 * (1.0f / 24.0f) + 1.0f / 6.0f;
                e = e * x1 + 0.5f;
                e = e * x1 + 1.0f;
                p[k] = e * x1 + 1.0f;
            }
            else
                Vec::exp(&p[k], &p[k], 1);
        }
        for (auto& channel : x)
        {
            Vec::multiply(channel.data(), p.data(), channel.data(), n);
            Vec::clip(channel.data(), -s.ceiling, s.ceiling, channel.data(), n);
        }
        return g;
    };

    // The signal: loud and quiet runs, quiet throughout, or quiet but for a NaN in one channel (which a peak
    // over the channels may pass by, as the passes' maximum does, and the clip then makes -ceiling).
    enum class Signal
    {
        mixed,
        quiet,
        quietButNaN
    };
    // The glide's powers: made by the call, handed in, or handed in for another increment (and so not used).
    enum class Glide
    {
        made,
        given,
        givenForAnother
    };
    forEachTarget(
        [&](const std::string& target)
        {
            for (const Signal signal : {Signal::mixed, Signal::quiet, Signal::quietButNaN})
                for (const float threshold : {0.0f, -6.02f, kLowest})
                    for (const bool withQuiet : {true, false})
                        for (const float increment : {1.0f / 4800.0f, 1.0f, 0.0f})
                            for (const Glide glideKind : {Glide::made, Glide::given, Glide::givenForAnother})
                                for (const float state : {0.0f, -3.0f, -0.01f, -1e-30f, kNaN, -kInf})
                                    for (const Size count : {Size{1}, Size{2}, Size{3}})
                                        for (const Size n : {Size{0}, Size{1}, Size{7}, Size{9}, Size{13},
                                                             Size{64}, Size{515}})
                                        {
                                            SCOPED_TRACE(target + " signal " +
                                                         std::to_string(static_cast<int>(signal)) +
                                                         " t=" + std::to_string(threshold) +
                                                         (withQuiet ? " quiet" : "") +
                                                         " c=" + std::to_string(increment) + " glide " +
                                                         std::to_string(static_cast<int>(glideKind)) +
                                                         " g=" + std::to_string(state) + " channels " +
                                                         std::to_string(count) + " n=" + std::to_string(n));
                                            Vec::LimiterStep s;
                                            s.threshold = threshold;
                                            s.increment = increment;
                                            s.ceiling =
                                                threshold == kLowest ? 0.0f : Vec::exp10(threshold / 20.0f);
                                            if (withQuiet) s.quiet = s.ceiling * (1.0f - 1.0f / 1024.0f);
                                            const Vec::LimiterGlide glide(
                                                glideKind == Glide::given ? increment : 0.5f);
                                            if (glideKind != Glide::made) s.glide = &glide;
                                            std::vector<std::vector<float>> joined;
                                            for (Size c = 0; c < count; ++c)
                                                joined.push_back(limiterSignal(n,
                                                                               static_cast<unsigned>(c + 1),
                                                                               signal != Signal::mixed));
                                            if (signal == Signal::quietButNaN && n > 0)
                                                joined[(n / 2) % count][n / 2] = kNaN;
                                            auto steps = joined, reference = joined;
                                            const float g = Vec::limitGrouped(channelPointers(joined).data(),
                                                                              count, s, state, n);
                                            const float want = inTurn(steps, s, state, n);
                                            const float ref = Ref::limitGrouped(
                                                channelPointers(reference).data(), count, s, state, n);
                                            ASSERT_TRUE(sameBits(g, want)) << g << ", in turn " << want;
                                            ASSERT_TRUE(closeToReference(g, ref))
                                                << g << ", reference " << ref;
                                            ASSERT_TRUE(channelsAgree(joined, steps, reference));
                                        }
        });
}

// A release handed on from call to call goes on as one call would: blocks of whole groups of sixteen, each handed
// the run the one before left, play what one call over them all plays, on every target and in the reference, to
// the bit, and return its gain. After a block of another length, at another release or from a gain the caller
// moved, the next call starts afresh: as one call from there.
TEST(VecTargets, GroupedLimiterGoesOnFromCallToCallAsOneCall)
{
    constexpr float kSlow = 1.0f / 4800.0f, kFast = 1.0f / 480.0f;
    struct Row
    {
        const char* name;
        std::vector<Size> blocks;
        std::vector<float> increments; // per block
        bool mixed;                    // loud runs among the quiet, else quiet throughout
        Size movedAt;                  // the block before which the caller halves the gain (0: none)
    };
    const Row rows[] = {
        {"whole groups, quiet", {64, 16, 512, 32, 64, 48}, {kSlow, kSlow, kSlow, kSlow, kSlow, kSlow}, false, 0},
        {"whole groups, loud runs", {64, 16, 512, 32, 64, 48}, {kSlow, kSlow, kSlow, kSlow, kSlow, kSlow}, true, 0},
        {"a block of another length", {64, 61, 64, 64}, {kSlow, kSlow, kSlow, kSlow}, false, 0},
        {"another release", {64, 64, 64, 64}, {kSlow, kSlow, kFast, kFast}, false, 0},
        {"a gain the caller moved", {64, 64, 64, 64}, {kSlow, kSlow, kSlow, kSlow}, false, 2}};
    forEachTarget(
        [&](const std::string& target)
        {
            for (const Row& row : rows)
                for (const Size count : {Size{1}, Size{2}, Size{3}})
                    for (const bool reference : {false, true})
                    {
                        SCOPED_TRACE(target + " " + row.name + " channels " + std::to_string(count) +
                                     (reference ? " reference" : ""));
                        auto limit = [&](std::vector<std::vector<float>>& x, Size at, float increment,
                                         float state, Size n, Vec::LimiterRun* run)
                        {
                            std::vector<float*> p;
                            for (auto& channel : x)
                                p.push_back(channel.data() + at);
                            Vec::LimiterStep s;
                            s.increment = increment;
                            s.quiet = 1.0f - 1.0f / 1024.0f;
                            return reference ? Ref::limitGrouped(p.data(), count, s, state, n, run)
                                             : Vec::limitGrouped(p.data(), count, s, state, n, run);
                        };
                        const Size blocks = row.blocks.size();
                        Size n = 0;
                        for (const Size b : row.blocks)
                            n += b;
                        std::vector<std::vector<float>> handedOn;
                        for (Size c = 0; c < count; ++c)
                            handedOn.push_back(limiterSignal(n, static_cast<unsigned>(c + 5), !row.mixed));
                        auto asOne = handedOn;

                        Vec::LimiterRun run;
                        float g = -3.0f;
                        for (Size k = 0, at = 0; k < blocks; at += row.blocks[k], ++k)
                        {
                            if (row.movedAt != 0 && k == row.movedAt) g *= 0.5f;
                            g = limit(handedOn, at, row.increments[k], g, row.blocks[k], &run);
                        }

                        // Runs of blocks that go on from the one before, each as one call.
                        float e = -3.0f;
                        for (Size k = 0, at = 0; k < blocks;)
                        {
                            Size end = k + 1, length = row.blocks[k];
                            while (end < blocks && row.blocks[end - 1] % 16 == 0 &&
                                   row.increments[end] == row.increments[k] && end != row.movedAt)
                                length += row.blocks[end++];
                            if (row.movedAt != 0 && k == row.movedAt) e *= 0.5f;
                            e = limit(asOne, at, row.increments[k], e, length, nullptr);
                            at += length;
                            k = end;
                        }
                        ASSERT_TRUE(sameBits(g, e)) << g << " against " << e;
                        for (Size c = 0; c < count; ++c)
                            for (Size i = 0; i < n; ++i)
                                ASSERT_TRUE(sameBits(handedOn[c][i], asOne[c][i]))
                                    << "channel " << c << " at " << i << ": " << handedOn[c][i] << " against "
                                    << asOne[c][i];
                    }
        });
}

// The grouped limiter's glide with a mix's sum on the way, on every target and in the reference: the quiet sixteens
// it takes from the first sample go out as limited wet + dry, and limitGrouped over the rest from where it stopped
// (handed the gain and run it left) plays what one call over the block plays, to the bit, returning the same gain.
// Quiet stretches of every length and a loud sample, a NaN or a part group where it stops; fresh gains, one at rest
// (nothing to glide), a run handed on from a call before, and a quiet level too close to the ceiling to skip the clip.
TEST(VecTargets, GroupedLimiterAddingAPairPlaysWhatTheLimiterAndTheSumPlay)
{
    struct Row
    {
        const char* name;
        Size n;
        float state;
        bool carried;     // the run of a call over the 64 samples before, else none
        Size loudAt;      // a loud sample (in channel 1) here, n: none
        Size nanAt;       // a NaN (in channel 0) here, n: none
        float quietScale; // the quiet level as a part of the ceiling
        Size done;        // the samples the pair takes
    };
    constexpr float kNear = 1.0f - 1.0f / 1024.0f;
    const Row rows[] = {
        {"quiet throughout", 512, -3.0f, false, 512, 512, kNear, 512},
        {"quiet, a part group at the end", 70, -3.0f, false, 70, 70, kNear, 64},
        {"shorter than a group", 15, -3.0f, false, 15, 15, kNear, 0},
        {"a loud sample in the third group", 128, -3.0f, false, 40, 128, kNear, 32},
        {"longer than a host block", 1100, -3.0f, false, 1100, 1100, kNear, 1088},
        {"a loud sample after 512", 1100, -3.0f, false, 512, 1100, kNear, 512},
        {"a loud sample late in a long block", 1100, -3.0f, false, 1050, 1100, kNear, 1040},
        {"a loud sample in the first group", 64, -3.0f, false, 5, 64, kNear, 0},
        {"a NaN in the second group", 64, -3.0f, false, 64, 31, kNear, 16},
        {"a shallow gain", 64, -0.01f, false, 64, 64, kNear, 64},
        {"going on from a run", 64, 0.0f, true, 64, 64, kNear, 64},
        {"going on, a loud sample", 64, 0.0f, true, 17, 64, kNear, 16},
        {"at rest", 64, 0.0f, false, 64, 64, kNear, 0},
        {"a quiet level at the ceiling", 64, -3.0f, false, 64, 64, 1.0f, 0},
    };
    forEachTarget(
        [&](const std::string& target)
        {
            for (const Row& row : rows)
                for (const bool keepWet : {false, true})
                    for (const bool reference : {false, true})
                    {
                        SCOPED_TRACE(target + " " + row.name + (keepWet ? ", wet kept" : "") +
                                     (reference ? ", reference" : ""));
                        Vec::LimiterStep s;
                        s.increment = 1.0f / 4800.0f;
                        s.quiet = s.ceiling * row.quietScale;
                        const Vec::LimiterGlide glide(s.increment);
                        s.glide = &glide;
                        const Size n = row.n;
                        std::vector<std::vector<float>> before, wet, dry;
                        for (unsigned c = 0; c < 2; ++c)
                        {
                            before.push_back(limiterSignal(64, c + 3, true));
                            wet.push_back(limiterSignal(n, c + 7, true));
                            dry.push_back(limiterSignal(n, c + 11));
                        }
                        if (row.loudAt < n) wet[1][row.loudAt] = 2.5f;
                        if (row.nanAt < n) wet[0][row.nanAt] = kNaN;
                        Vec::LimiterRun run;
                        float state = row.state;
                        if (row.carried)
                            state = Vec::limitGrouped(channelPointers(before).data(), 2, s, -3.0f, 64, &run);
                        // One call of the limiter over the block, then the sum.
                        auto limited = wet;
                        Vec::LimiterRun oneRun = run;
                        const float one = Vec::limitGrouped(channelPointers(limited).data(), 2, s, state, n, &oneRun);

                        std::vector<float> out0(n, -7.0f), out1(n, -7.0f);
                        float g = state;
                        const Size done =
                            reference ? Ref::limitGroupedAddPair(wet[0].data(), dry[0].data(), out0.data(),
                                                                 wet[1].data(), dry[1].data(), out1.data(), s, g, n,
                                                                 run, keepWet)
                                      : Vec::limitGroupedAddPair(wet[0].data(), dry[0].data(), out0.data(),
                                                                 wet[1].data(), dry[1].data(), out1.data(), s, g, n,
                                                                 run, keepWet);
                        ASSERT_EQ(done, row.done);
                        if (done == 0)
                        {
                            ASSERT_TRUE(sameBits(g, state));
                        }
                        for (Size i = done; i < n; ++i)
                            ASSERT_EQ(out0[i], -7.0f) << "written past the pair's samples";
                        std::vector<float*> rest = {wet[0].data() + done, wet[1].data() + done};
                        const float last = Vec::limitGrouped(rest.data(), 2, s, g, n - done, &run);
                        ASSERT_TRUE(sameBits(last, one)) << last << " against one call's " << one;
                        const std::vector<float>* out[2] = {&out0, &out1};
                        for (Size c = 0; c < 2; ++c)
                            for (Size i = 0; i < n; ++i)
                            {
                                if (i < done)
                                {
                                    ASSERT_TRUE(sameBits((*out[c])[i], limited[c][i] + dry[c][i]))
                                        << "channel " << c << " at " << i;
                                    if (!keepWet) continue;
                                }
                                ASSERT_TRUE(sameBits(wet[c][i], limited[c][i])) << "channel " << c << " at " << i;
                            }
                    }
        });
}

// The follower's smoothing on every instruction set is the reference's loop to the bit: rates held or moving,
// envelopes and rates with the awkward values mixed in (NaN, infinities, signed zeros, subnormals), envelopes
// hovering around the zero threshold so that the test flips often, starting states of each kind, and lengths of
// 0, 1 and partial runs. The returned state is the last sample, or the start for no samples.
TEST(VecTargets, FollowEnvelopeIsTheReferenceToTheBit)
{
    struct Case
    {
        const char* name;
        float lo, hi;    // the envelope's range
        float rateLo, rateHi;
        bool awkwardRates;
    };
    const Case cases[] = {{"audio peaks", 0.0f, 1.0f, 0.0f, 1.0f, false},
                          {"around the threshold", -2e-4f, 2e-4f, 0.0f, 1.0f, false},
                          {"awkward envelope", -4.0f, 4.0f, 0.0f, 1.0f, false},
                          {"awkward rates", 0.0f, 1.0f, -1.0f, 2.0f, true}};
    const float starts[] = {0.0f, -0.0f, 0.5f, 4e-5f, -3e-5f, kNaN, kInf, 1e-40f};
    forEachTarget(
        [&](const std::string& target)
        {
            for (const Case& c : cases)
                for (Size n : kSizes)
                    for (unsigned strides = 0; strides < 4; ++strides)
                        for (Size s = 0; s < std::size(starts); ++s)
                        {
                            const unsigned seed = static_cast<unsigned>(n * 31 + strides * 7 + s);
                            const auto e = awkward(n, c.lo, c.hi, seed);
                            std::vector<float> rise, fall;
                            if (c.awkwardRates)
                            {
                                rise = awkward(n, c.rateLo, c.rateHi, seed + 1);
                                fall = awkward(n, c.rateLo, c.rateHi, seed + 2);
                            }
                            else
                            {
                                std::mt19937 rng(seed);
                                std::uniform_real_distribution<float> r(c.rateLo, c.rateHi);
                                rise.resize(n + 1);
                                fall.resize(n + 1);
                                for (Size i = 0; i <= n; ++i)
                                    rise[i] = r(rng), fall[i] = r(rng);
                            }
                            const Size riseStride = strides & 1u, fallStride = (strides >> 1) & 1u;
                            std::vector<float> want = e, got = e;
                            const float wantState = Ref::followEnvelope(want.data(), rise.data(), riseStride,
                                                                        fall.data(), fallStride, 5e-5f, starts[s], n);
                            const float gotState = Vec::followEnvelope(got.data(), rise.data(), riseStride,
                                                                       fall.data(), fallStride, 5e-5f, starts[s], n);
                            const std::string where = target + " " + c.name + " n=" + std::to_string(n) +
                                                      " strides " + std::to_string(strides) + " start " +
                                                      std::to_string(s);
                            EXPECT_TRUE(sameBits(gotState, wantState)) << where;
                            expectSame(got, want, where);
                        }
        });
}

// The follower's smoothing where no step can come within the threshold, so that its test can be left out, and
// at the edges of that: envelopes and starting states at the lowest level and the highest that allow it and
// just beyond, steps from the highest level down to the lowest at once (the largest rounding of a fall),
// rises and falls inside one run, a NaN or a 0 in the middle, rates held and moving from none to a jump with
// -0, a rate above 1 and a negative one among them, and thresholds of 0 and above the envelope. Every target
// plays the reference's loop to the bit.
TEST(VecTargets, FollowEnvelopeAboveTheThresholdIsTheReferenceToTheBit)
{
    const float thresholds[] = {5e-5f, 0.0f, 0.25f};
    const auto lowestFor = [](float threshold) { return 2.0f * threshold + 0x1p-15f; };
    const auto up = [](float x) { return std::nextafter(x, kInf); };
    struct Shape
    {
        const char* name;
        std::function<float(Size k, Size n, float lowest, unsigned seed)> at;
    };
    std::vector<float> unit(1024);
    std::mt19937 rng(11);
    for (float& u : unit)
        u = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
    const auto noise = [&unit](Size k, unsigned seed, float lo, float hi)
    { return lo + (hi - lo) * unit[(k + seed) % unit.size()]; };
    const Shape shapes[] = {
        {"rise then fall", [&](Size k, Size n, float, unsigned seed)
         { return k < n / 2 ? noise(k, seed, 0.3f, 1.0f) : noise(k, seed, 2e-3f, 4e-3f); }},
        {"just above the lowest", [&](Size, Size, float lowest, unsigned) { return up(lowest); }},
        {"at the lowest", [&](Size k, Size, float lowest, unsigned) { return k % 5 == 2 ? lowest : 0.5f; }},
        {"highest then lowest",
         [&](Size k, Size, float lowest, unsigned) { return k % 2 == 0 ? 256.0f : up(lowest); }},
        {"above the highest", [&](Size k, Size, float, unsigned) { return k % 7 == 6 ? up(256.0f) : 3.0f; }},
        {"a NaN inside", [&](Size k, Size n, float, unsigned seed)
         { return k == n / 2 ? kNaN : noise(k, seed, 0.1f, 0.9f); }},
        {"a zero last", [&](Size k, Size n, float, unsigned seed)
         { return k + 1 == n ? 0.0f : noise(k, seed, 0.1f, 0.9f); }},
        {"around the threshold",
         [&](Size k, Size, float, unsigned seed) { return noise(k, seed, 0.0f, 2e-4f); }},
    };
    struct Rates
    {
        const char* name;
        std::function<float(Size k, bool rise)> at;
        bool moving;
    };
    const Rates rates[] = {
        {"jump", [](Size, bool) { return 1.0f; }, false},
        {"none", [](Size, bool rise) { return rise ? 0.0f : -0.0f; }, false},
        {"held", [](Size, bool rise) { return rise ? 0.3f : 1e-3f; }, false},
        {"held, falling faster", [](Size, bool rise) { return rise ? 1e-3f : 0.3f; }, false},
        {"held NaN", [](Size, bool rise) { return rise ? 0.5f : kNaN; }, false},
        {"moving", [](Size k, bool rise) { return static_cast<float>((k * (rise ? 37 : 11)) % 100) / 99.0f; },
         true},
        {"moving with -0 and 1", [](Size k, bool) { return k % 3 == 0   ? -0.0f
                                                           : k % 3 == 1 ? 1.0f
                                                                        : 0.25f; },
         true},
        {"moving above 1", [&](Size k, bool rise) { return rise && k == 4 ? up(1.0f) : 0.5f; }, true},
        {"moving below 0", [](Size k, bool rise) { return !rise && k == 2 ? -0x1p-149f : 0.5f; }, true},
    };
    forEachTarget(
        [&](const std::string& target)
        {
            for (const float threshold : thresholds)
            {
                const float lowest = lowestFor(threshold);
                const float starts[] = {up(lowest), lowest, 0.5f,  256.0f, up(256.0f),
                                        0.0f,       kNaN,   -0.5f, kInf};
                for (const Shape& shape : shapes)
                    for (const Rates& rate : rates)
                        for (Size n : kSizes)
                            for (const float start : starts)
                            {
                                const unsigned seed = static_cast<unsigned>(n * 17 + 3);
                                std::vector<float> e(n + 1), rise(n + 1), fall(n + 1);
                                for (Size k = 0; k <= n; ++k)
                                {
                                    e[k] = shape.at(k, n, lowest, seed);
                                    rise[k] = rate.at(k, true);
                                    fall[k] = rate.at(k, false);
                                }
                                const Size stride = rate.moving ? 1 : 0;
                                std::vector<float> want = e, got = e;
                                const float wantState =
                                    Ref::followEnvelope(want.data(), rise.data(), stride, fall.data(), stride,
                                                        threshold, start, n);
                                const float gotState =
                                    Vec::followEnvelope(got.data(), rise.data(), stride, fall.data(), stride,
                                                        threshold, start, n);
                                const std::string where = target + " " + shape.name + ", " + rate.name +
                                                          ", threshold " + std::to_string(threshold) +
                                                          ", n=" + std::to_string(n) + ", start " +
                                                          std::to_string(start);
                                ASSERT_TRUE(sameBits(gotState, wantState)) << where;
                                expectSame(got, want, where);
                            }
            }
        });
}

// Two delay heads' smoothers side by side: each channel as the reference's loop steps it, to the bit, samples and
// states, from states at rest, far away, subnormal and not finite, at rates from none to a jump (and NaN); and
// channels laid one sample apart in one buffer, which must keep the reference's order.
TEST(VecTargets, SmoothOnePolePairIsTheReferenceToTheBit)
{
    const double rates[][2] = {{0.0, 0.0},       {1.0, 1.0},   {2.0833e-4, 2.0833e-4}, {0.5, 3.1e-3},
                               {1.0, 1e-7},      {kNaN, 0.25}, {0.999, -0.5}};
    const double starts[][2] = {{0.0, -0.0}, {4800.0, 12.25}, {1e-310, -3e5}, {kNaN, 1.0}, {kInf, -kInf}};
    forEachTarget(
        [&](const std::string& target)
        {
            for (Size r = 0; r < std::size(rates); ++r)
                for (Size s = 0; s < std::size(starts); ++s)
                    for (Size n : kSizes)
                        for (const bool awkwardSamples : {false, true})
                        {
                            const unsigned seed = static_cast<unsigned>(n * 13 + r * 5 + s);
                            const auto a = awkwardSamples ? awkward(n, -1.0f, 9600.0f, seed)
                                                          : std::vector<float>(n + 1, 2400.5f);
                            const auto b = awkward(n, -2.0f, 2.0f, seed + 1);
                            std::vector<float> gotA = a, gotB = b, wantA = a, wantB = b;
                            double gotStates[2] = {starts[s][0], starts[s][1]};
                            double wantStates[2] = {starts[s][0], starts[s][1]};
                            Vec::smoothOnePolePair(gotA.data(), gotB.data(), rates[r], gotStates, n);
                            Ref::smoothOnePolePair(wantA.data(), wantB.data(), rates[r], wantStates, n);
                            const std::string where = target + " rates " + std::to_string(r) + " start " +
                                                      std::to_string(s) + " n=" + std::to_string(n) +
                                                      (awkwardSamples ? " awkward" : " still");
                            expectSame(gotA, wantA, where + " a");
                            expectSame(gotB, wantB, where + " b");
                            for (int k = 0; k < 2; ++k)
                                EXPECT_TRUE(std::bit_cast<std::uint64_t>(gotStates[k]) ==
                                                std::bit_cast<std::uint64_t>(wantStates[k]) ||
                                            (std::isnan(gotStates[k]) && std::isnan(wantStates[k])))
                                    << where << " state " << k;
                        }

            // b one sample behind a in the same buffer: each step reads what the step before wrote.
            for (Size n : kSizes)
            {
                const auto x = awkward(n + 1, -1.0f, 1.0f, static_cast<unsigned>(n));
                std::vector<float> got = x, want = x;
                double gotStates[2] = {0.25, -0.5}, wantStates[2] = {0.25, -0.5};
                Vec::smoothOnePolePair(got.data() + 1, got.data(), rates[3], gotStates, n);
                Ref::smoothOnePolePair(want.data() + 1, want.data(), rates[3], wantStates, n);
                expectSame(got, want, target + " overlapping n=" + std::to_string(n));
            }
        });
}

// An LFO's cosine of its scaled phases in one pass is scale then cos on the same target, to the bit, and the
// reference's is the reference's scale then cos: phases of a cycle and far beyond, scales that take some lanes
// of a vector outside the vector cos's range (the whole vector then takes libm's), and the awkward values.
TEST(VecTargets, CosOfScaledIsScaleThenCos)
{
    const float scales[] = {6.2831855f, -6.2831855f, 1.0f, 5000.0f};
    forEachTarget(
        [&](const std::string& target)
        {
            for (Size n : kSizes)
                for (const float s : scales)
                    for (const auto& x : {awkward(n, 0.0f, 1.0f, static_cast<unsigned>(n)),
                                          awkward(n, -9.0f, 9.0f, static_cast<unsigned>(n + 5))})
                    {
                        const std::string where = target + " n=" + std::to_string(n) + " scale " + std::to_string(s);
                        std::vector<float> want(n), got = x;
                        Vec::scale(x.data(), s, want.data(), n);
                        Vec::cos(want.data(), want.data(), n);
                        Vec::cosOfScaled(got.data(), s, got.data(), n); // in place
                        got.resize(n);
                        expectSame(got, want, where);
                        std::vector<float> reference(n), steps(n);
                        Ref::cosOfScaled(x.data(), s, reference.data(), n);
                        Ref::scale(x.data(), s, steps.data(), n);
                        Ref::cos(steps.data(), steps.data(), n);
                        expectSame(reference, steps, where + " reference");
                    }
        });
}

// The modulator sources' joined steps are the steps run in turn on the same target, to the bit (the reference's
// joined steps being the reference's steps is the exact routines' test): phases and values with the awkward
// ones mixed in, in place.
TEST(VecTargets, JoinedModulatorStepsAreTheStepsInTurn)
{
    using Steps = std::function<void(const float* a, const float* b, float* out, Size n)>;
    const struct
    {
        const char* name;
        Steps joined, inTurn;
    } cases[] = {
        {"clipScaleOffset", [](const float* a, const float*, float* o, Size n)
         { Vec::clipScaleOffset(a, -1.0f, 1.0f, 0.5f, 0.5f, o, n); },
         [](const float* a, const float*, float* o, Size n)
         {
             Vec::clip(a, -1.0f, 1.0f, o, n);
             Vec::scaleOffset(o, 0.5f, 0.5f, o, n);
         }},
        {"offsetFractionalPart", [](const float* a, const float*, float* o, Size n)
         { Vec::offsetFractionalPart(a, 0.75f, o, n); },
         [](const float* a, const float*, float* o, Size n)
         {
             Vec::offset(a, 0.75f, o, n);
             Vec::fractionalPart(o, o, n);
         }},
        {"addFractionalPart", [](const float* a, const float* b, float* o, Size n)
         { Vec::addFractionalPart(a, b, o, n); },
         [](const float* a, const float* b, float* o, Size n)
         {
             Vec::add(a, b, o, n);
             Vec::fractionalPart(o, o, n);
         }},
    };
    forEachTarget(
        [&](const std::string& target)
        {
            for (const auto& c : cases)
                for (Size n : kSizes)
                {
                    const auto a = awkward(n, -3.0f, 3.0f, static_cast<unsigned>(n + 1));
                    const auto b = awkward(n, 0.0f, 1.0f, static_cast<unsigned>(n + 2));
                    std::vector<float> got = a, want(n + 1, 0.0f);
                    c.joined(got.data(), b.data(), got.data(), n);
                    c.inTurn(a.data(), b.data(), want.data(), n);
                    got.resize(n);
                    want.resize(n);
                    expectSame(got, want, target + " " + c.name + " n=" + std::to_string(n));
                }
        });
}

// The gate's ramp on one lane is the reference's loop to the bit on every target: each setting held or moving,
// levels with the awkward values mixed in, steps of 0 and subnormal steps, gains near the zero threshold (so the
// test flips back and forth), non-finite gains and steps as well (the routine has no precondition of its own),
// the state carried in and out, and the output written over the level itself.
TEST(VecTargets, GateRampIsTheReferenceToTheBit)
{
    const float zeroThreshold = 0.00005f;
    struct Start
    {
        bool closed;
        float gain;
        float shut;
    };
    const Start starts[] = {{false, 0.0f, 3.16e-5f}, {true, 0.99f, 3.16e-5f}, {true, 0.00004f, 0.0f},
                            {false, kNaN, 0.0f},     {false, 0.5f, kInf},      {true, -0.0f, 1e-40f}};
    forEachTarget(
        [&](const std::string& target)
        {
            for (unsigned moves = 0; moves < 16; ++moves)
                for (Size n : kSizes)
                    for (Size start = 0; start < std::size(starts); ++start)
                        for (const bool awkwardSteps : {false, true})
                        {
                            SCOPED_TRACE(target + " moves " + std::to_string(moves) + " n=" + std::to_string(n) +
                                         " start " + std::to_string(start) + (awkwardSteps ? " awkward steps" : ""));
                            const unsigned seed = moves * 31 + static_cast<unsigned>(n * 3 + start);
                            const auto level = awkward(n, -70.0f, -10.0f, seed);
                            std::mt19937 rng(seed);
                            std::uniform_real_distribution<float> th(-50.0f, -30.0f), hy(0.0f, 6.0f), step(0.0f, 0.3f);
                            std::vector<float> t(n + 1), h(n + 1), u(n + 1), w(n + 1);
                            for (Size k = 0; k <= n; ++k)
                            {
                                t[k] = th(rng);
                                h[k] = hy(rng);
                                u[k] = k % 9 == 4 ? 0.0f : step(rng);
                                w[k] = k % 7 == 2 ? 1e-40f : step(rng);
                            }
                            if (awkwardSteps)
                            {
                                u = awkward(n, 0.0f, 0.3f, seed + 1);
                                w = awkward(n, 0.0f, 0.3f, seed + 2);
                            }
                            const auto setting = [&](unsigned j, const std::vector<float>& v)
                            { return Vec::LaneSamples{v.data(), (moves >> j & 1u) != 0 ? Size{1} : Size{0}}; };
                            const float gains[2] = {1.0f, starts[start].shut};
                            bool closed = starts[start].closed, refClosed = closed;
                            float gain = starts[start].gain, refGain = gain;
                            std::vector<float> out = level, want(n + 1, 7.0f);
                            Vec::gateRamp(out.data(), setting(0, t), setting(1, h), setting(2, u), setting(3, w), gains,
                                          zeroThreshold, closed, gain, out.data(), n);
                            Ref::gateRamp(level.data(), setting(0, t), setting(1, h), setting(2, u), setting(3, w),
                                          gains, zeroThreshold, refClosed, refGain, want.data(), n);
                            want[n] = level[n];
                            expectSame(out, want, "ramp");
                            EXPECT_EQ(closed, refClosed);
                            EXPECT_TRUE(sameBits(gain, refGain)) << gain << " against " << refGain;
                        }
        });
}

// The pitch shifter's two heads read, windowed and summed in one pass give what scale, linearRead and
// multiplyAddMultiplied give run in turn, to the bit, on every instruction set and in the reference: over a
// store laid out as the shifter's (reads inside it and across its wrap), reads off either end of a short table,
// a table too long for 32-bit lanes, an empty one, awkward delays and windows (NaN, infinities, subnormals), and
// the output written over one of its inputs.
TEST(VecTargets, WindowedReadPairIsTheRoutinesRunInTurn)
{
    struct Geometry
    {
        const char* name;
        Vec::CircularRead read;
        Size tableSize;
        float samplesPerMs;
    };
    const Geometry geometries[] = {
        {"store start", {64.0f, 1024.0f - 64.0f, 64.0f, 4.0f, 1024.0f, 4.0f}, 1028, 48.0f},
        {"store middle", {64.0f, 1024.0f - 64.0f, 64.0f, 517.0f, 1024.0f, 4.0f}, 1028, 44.1f},
        {"store end", {64.0f, 1024.0f - 64.0f, 64.0f, 1023.0f, 1024.0f, 4.0f}, 1028, 96.0f},
        {"off both ends", {-3.5f, 50.0f, 2.0f, 3.0f, 20.0f, 4.0f}, 41, 1.0f},
        {"long table", {64.0f, 5000000.0f, 64.0f, 4500000.0f, 5000000.0f, 4.0f}, 5000004, 48.0f},
        {"empty table", {64.0f, 900.0f, 64.0f, 10.0f, 1024.0f, 4.0f}, 0, 48.0f},
    };
    std::vector<std::vector<float>> tables;
    for (const auto& g : geometries)
        tables.push_back(awkward(std::max<Size>(g.tableSize, 1) - 1, -1.0f, 1.0f, 31));
    forEachTarget(
        [&](const std::string& target)
        {
            for (Size k = 0; k < std::size(geometries); ++k)
                for (Size n : kSizes)
                    for (unsigned seed : {1u, 2u})
                    {
                        const Geometry& g = geometries[k];
                        const float* table = tables[k].data();
                        SCOPED_TRACE(target + " " + g.name + " n=" + std::to_string(n) + " seed " +
                                     std::to_string(seed));
                        // Seed 1: heads sweeping through 20 ms half a grain apart, sine windows; seed 2: anything,
                        // specials mixed in.
                        auto delayA = awkward(n, -2.0f, 25.0f, seed + 40);
                        auto delayB = awkward(n, -2.0f, 25.0f, seed + 50);
                        auto windowA = awkward(n, -1.0f, 1.0f, seed + 60);
                        auto windowB = awkward(n, -1.0f, 1.0f, seed + 70);
                        if (seed == 1)
                            for (Size i = 0; i < delayA.size(); ++i)
                            {
                                const float a = std::fmod(0.3f + 0.013f * static_cast<float>(i), 1.0f);
                                const float b = std::fmod(a + 0.5f, 1.0f);
                                delayA[i] = a * 20.0f;
                                delayB[i] = b * 20.0f;
                                windowA[i] = std::sin(a * 3.1415927f);
                                windowB[i] = std::sin(b * 3.1415927f);
                            }

                        std::vector<float> xa(n), xb(n), ra(n + 1, 7.0f), rb(n + 1, 7.0f), want(n + 1, 7.0f);
                        Vec::scale(delayA.data(), g.samplesPerMs, xa.data(), n);
                        Vec::scale(delayB.data(), g.samplesPerMs, xb.data(), n);
                        Vec::linearRead(xa.data(), g.read, table, g.tableSize, ra.data(), n);
                        Vec::linearRead(xb.data(), g.read, table, g.tableSize, rb.data(), n);
                        Vec::multiplyAddMultiplied(ra.data(), windowA.data(), rb.data(), windowB.data(), want.data(),
                                                   n);

                        std::vector<float> got(n + 1, 7.0f), reference(n + 1, 7.0f);
                        Vec::windowedReadPair(delayA.data(), delayB.data(), windowA.data(), windowB.data(),
                                              g.samplesPerMs, g.read, table, g.tableSize, got.data(), n);
                        Ref::windowedReadPair(delayA.data(), delayB.data(), windowA.data(), windowB.data(),
                                              g.samplesPerMs, g.read, table, g.tableSize, reference.data(), n);
                        expectSame(got, want, "vector");
                        expectSame(reference, want, "reference");

                        // In place over the second window, as the shifter may hand it its own buffers.
                        auto inPlace = windowB;
                        Vec::windowedReadPair(delayA.data(), delayB.data(), windowA.data(), inPlace.data(),
                                              g.samplesPerMs, g.read, table, g.tableSize, inPlace.data(), n);
                        inPlace.back() = 7.0f;
                        expectSame(inPlace, want, "in place");
                    }
        });
}

// The gate's levels with stand-ins far from its thresholds: on every instruction set and in the reference, the lowest
// float below `quiet` (NaN too), the largest above `loud`, and between them decibelsOfMagnitudes' own result at the
// same place, to the bit; over awkward values and magnitudes a few ULP either side of both bounds.
TEST(VecTargets, DecibelsOfMagnitudesBetweenStandsInOnlyFarFromTheBounds)
{
    const struct
    {
        const char* name;
        float quiet, loud;
    } bounds[] = {{"-43 to -40 dB", 0.0070787f, 0.0100012f}, {"one level", 0.5f, 0.5f}, {"0 to 1", 0.0f, 1.0f},
                  {"nothing between", 2.0f, 1.0f}};
    forEachTarget(
        [&](const std::string& target)
        {
            for (const auto& b : bounds)
                for (Size n : kSizes)
                {
                    SCOPED_TRACE(target + " " + b.name + " n=" + std::to_string(n));
                    auto a = awkward(n, -0.02f, 0.02f, static_cast<unsigned>(n) + 80);
                    // Every third sample a few ULP around a bound, either sign.
                    for (Size i = 0; i < n; i += 3)
                    {
                        float v = (i / 3) % 2 == 0 ? b.quiet : b.loud;
                        for (Size k = 0; k < (i / 6) % 5; ++k)
                            v = std::nextafter(v, (i / 2) % 2 == 0 ? 0.0f : kInf);
                        a[i] = i % 4 == 0 ? -v : v;
                    }
                    const auto expected = [&](bool vector)
                    {
                        std::vector<float> levels(n + 1, 7.0f);
                        if (vector)
                            Vec::decibelsOfMagnitudes(a.data(), levels.data(), n);
                        else
                            Ref::decibelsOfMagnitudes(a.data(), levels.data(), n);
                        for (Size i = 0; i < n; ++i)
                        {
                            const float m = std::fabs(a[i]);
                            if (!(m >= b.quiet))
                                levels[i] = std::numeric_limits<float>::lowest();
                            else if (m > b.loud)
                                levels[i] = std::numeric_limits<float>::max();
                        }
                        return levels;
                    };
                    std::vector<float> got(n + 1, 7.0f), reference(n + 1, 7.0f);
                    Vec::decibelsOfMagnitudesBetween(a.data(), b.quiet, b.loud, got.data(), n);
                    Ref::decibelsOfMagnitudesBetween(a.data(), b.quiet, b.loud, reference.data(), n);
                    expectSame(got, expected(true), "vector");
                    expectSame(reference, expected(false), "reference");
                }
        });
}

// The pair form is the two adds in turn, whichever buffers the channels share: apart, in place on either
// input, one output for both, the second channel reading or overwriting what the first read or wrote.
TEST(VecTargets, AddPairIsTwoAddsInTurn)
{
    struct Layout
    {
        const char* name;
        int a0, b0, out0, a1, b1, out1; // buffer numbers
    };
    const Layout layouts[] = {
        {"apart", 0, 1, 2, 3, 4, 5},
        {"in place on the second input", 0, 1, 1, 3, 4, 4},
        {"in place on the first input", 0, 1, 0, 3, 4, 3},
        {"one output for both", 0, 1, 2, 3, 4, 2},
        {"the second reads the first's output", 0, 1, 2, 2, 4, 5},
        {"the second writes over the first's input", 0, 1, 2, 3, 4, 0},
        {"one input for both", 0, 1, 2, 0, 4, 5},
        {"every buffer the same", 0, 0, 0, 0, 0, 0},
    };
    forEachTarget(
        [&](const std::string& target)
        {
            for (const Layout& l : layouts)
                for (Size n : kSizes)
                {
                    std::vector<std::vector<float>> got(6), want(6);
                    for (unsigned k = 0; k < 6; ++k)
                        got[k] = want[k] = awkward(n, -4.0f, 4.0f, 11 + k);
                    auto at = [](std::vector<std::vector<float>>& b, int k) { return b[static_cast<Size>(k)].data(); };
                    Ref::add(at(want, l.a0), at(want, l.b0), at(want, l.out0), n);
                    Ref::add(at(want, l.a1), at(want, l.b1), at(want, l.out1), n);
                    Vec::addPair(at(got, l.a0), at(got, l.b0), at(got, l.out0), at(got, l.a1), at(got, l.b1),
                                 at(got, l.out1), n);
                    std::vector<std::vector<float>> reference(6);
                    for (unsigned k = 0; k < 6; ++k)
                        reference[k] = awkward(n, -4.0f, 4.0f, 11 + k);
                    Ref::addPair(at(reference, l.a0), at(reference, l.b0), at(reference, l.out0),
                                 at(reference, l.a1), at(reference, l.b1), at(reference, l.out1), n);
                    for (unsigned k = 0; k < 6; ++k)
                        for (Size i = 0; i < want[k].size(); ++i)
                        {
                            const std::string what = target + " " + l.name + " n=" + std::to_string(n) +
                                                     " buffer " + std::to_string(k) + " at " + std::to_string(i);
                            EXPECT_TRUE(sameBits(got[k][i], want[k][i])) << what;
                            EXPECT_TRUE(sameBits(reference[k][i], want[k][i])) << what << " (reference)";
                        }
                }
        });
}

// The sums run while the looked-at inputs stay quiet: the whole run when no sample of either is above the
// bound, otherwise they stop at or ahead of the first one that is (within one vector of it), every sum before
// that to the bit of two adds in turn and nothing from there on written. In place on the summed inputs too.
TEST(VecTargets, AddPairWhileAtMostStopsAheadOfTheFirstLoudSample)
{
    constexpr float kBound = 0.99f;
    struct Case
    {
        const char* name;
        float odd;  // one sample of these, in one of the looked-at runs
        bool loud;  // whether it stops the sums
    };
    const Case cases[] = {
        {"a loud sample", 1.0f, true},
        {"a loud negative sample", -1.0f, true},
        {"NaN", kNaN, true},
        {"infinity", -kInf, true},
        {"a sample at the bound", -kBound, false},
        {"a subnormal", 1e-40f, false},
        {"a negative zero", -0.0f, false},
    };
    forEachTarget(
        [&](const std::string& target)
        {
            for (const Case& c : cases)
                for (Size n : kSizes)
                    for (Size at = 0; at < n; at += (n > 20 ? 5 : 1))
                        for (const bool second : {false, true})
                            for (const bool inPlace : {false, true})
                            {
                                // The looked-at runs within the bound, the summed ones anything.
                                std::vector<float> a0 = awkward(n, -kBound, kBound, 3), a1 = awkward(n, -kBound, kBound, 4);
                                for (auto* a : {&a0, &a1})
                                    for (float& x : *a)
                                        if (!(std::fabs(x) <= kBound)) x = 0.25f;
                                (second ? a1 : a0)[at] = c.odd;
                                std::vector<float> b0 = awkward(n, -4.0f, 4.0f, 5), b1 = awkward(n, -4.0f, 4.0f, 6);
                                std::vector<float> out0(n + 1, 7.0f), out1(n + 1, 7.0f);
                                std::vector<float> sum0 = b0, sum1 = b1;
                                Ref::addPair(a0.data(), b0.data(), sum0.data(), a1.data(), b1.data(), sum1.data(), n);
                                float* o0 = inPlace ? b0.data() : out0.data();
                                float* o1 = inPlace ? b1.data() : out1.data();
                                const std::vector<float> before0(o0, o0 + n), before1(o1, o1 + n);
                                const Size k = Vec::addPairWhileAtMost(a0.data(), b0.data(), o0, a1.data(), b1.data(), o1,
                                                                       kBound, n);
                                const std::string what = target + " " + c.name + " n=" + std::to_string(n) + " at " +
                                                         std::to_string(at) + (second ? " in channel 1" : " in channel 0") +
                                                         (inPlace ? " in place" : "");
                                if (c.loud)
                                {
                                    EXPECT_LE(k, at) << what;
                                    // Within a vector of sixteen floats, the widest of the targets.
                                    EXPECT_LT(at - k, 16u) << what << ": stopped " << at - k << " samples ahead";
                                }
                                else
                                {
                                    EXPECT_EQ(k, n) << what;
                                }
                                for (Size i = 0; i < n; ++i)
                                {
                                    EXPECT_TRUE(sameBits(o0[i], i < k ? sum0[i] : before0[i])) << what << " channel 0 at " << i;
                                    EXPECT_TRUE(sameBits(o1[i], i < k ? sum1[i] : before1[i])) << what << " channel 1 at " << i;
                                }
                                if (!inPlace)
                                {
                                    EXPECT_EQ(out0[n], 7.0f) << what;
                                    EXPECT_EQ(out1[n], 7.0f) << what;
                                }
                                std::vector<float> r0(n, 7.0f), r1(n, 7.0f);
                                const Size stop = Ref::addPairWhileAtMost(a0.data(), b0.data(), r0.data(), a1.data(),
                                                                          b1.data(), r1.data(), kBound, n);
                                EXPECT_EQ(stop, c.loud ? at : n) << what << " (reference)";
                            }
            // A bound below the smallest normal float: nothing is summed.
            std::vector<float> quiet(64, 0.0f), out(64, 7.0f);
            EXPECT_EQ(Vec::addPairWhileAtMost(quiet.data(), quiet.data(), out.data(), quiet.data(), quiet.data(),
                                              out.data(), 1e-40f, 64),
                      0u)
                << target;
            EXPECT_EQ(out, std::vector<float>(64, 7.0f)) << target;
            EXPECT_EQ(Vec::addPairWhileAtMost(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kBound, 0), 0u)
                << target;
        });
}

// The scaled sums' pair form is the two in turn, whichever buffers the channels share, as addPair's; the
// cubic runs' pair form is the two runs in turn, over one table or two, at fractions of either end and
// between.
TEST(VecTargets, ScaledSumAndCubicRunPairsAreTheTwoInTurn)
{
    struct Layout
    {
        const char* name;
        int a0, b0, out0, a1, b1, out1; // buffer numbers
    };
    const Layout layouts[] = {
        {"apart", 0, 1, 2, 3, 4, 5},
        {"in place on the second input", 0, 1, 1, 3, 4, 4},
        {"one output for both", 0, 1, 2, 3, 4, 2},
        {"the second reads the first's output", 0, 1, 2, 2, 4, 5},
        {"the second writes over the first's input", 0, 1, 2, 3, 4, 0},
        {"every buffer the same", 0, 0, 0, 0, 0, 0},
    };
    const struct
    {
        const char* name;
        bool oneTable;
        float f0, f1;
    } runs[] = {{"two tables", false, 0.25f, 0.8f},
                {"one table", true, 0.0f, 0.999f},
                {"whole taps", false, 0.0f, 0.0f}};
    auto at = [](std::vector<std::vector<float>>& b, int k) { return b[static_cast<Size>(k)].data(); };
    auto expectSameBuffers = [](const std::vector<std::vector<float>>& got,
                                const std::vector<std::vector<float>>& want, const std::string& what)
    {
        for (Size k = 0; k < want.size(); ++k)
            for (Size i = 0; i < want[k].size(); ++i)
                ASSERT_TRUE(sameBits(got[k][i], want[k][i])) << what << " buffer " << k << " at " << i;
    };
    forEachTarget(
        [&](const std::string& target)
        {
            for (Size n : kSizes)
            {
                for (const Layout& l : layouts)
                {
                    std::vector<std::vector<float>> got(6), want(6), reference(6);
                    for (unsigned k = 0; k < 6; ++k)
                        got[k] = want[k] = reference[k] = awkward(n, -4.0f, 4.0f, 21 + k);
                    Ref::scaleAddScaled(at(want, l.a0), 0.3f, at(want, l.b0), -1.7f, at(want, l.out0), n);
                    Ref::scaleAddScaled(at(want, l.a1), 2.5f, at(want, l.b1), 0.6f, at(want, l.out1), n);
                    Vec::scaleAddScaledPair(at(got, l.a0), 0.3f, at(got, l.b0), -1.7f, at(got, l.out0),
                                            at(got, l.a1), 2.5f, at(got, l.b1), 0.6f, at(got, l.out1), n);
                    Ref::scaleAddScaledPair(at(reference, l.a0), 0.3f, at(reference, l.b0), -1.7f,
                                            at(reference, l.out0), at(reference, l.a1), 2.5f,
                                            at(reference, l.b1), 0.6f, at(reference, l.out1), n);
                    const std::string what = target + " scaled sums, " + l.name + " n=" + std::to_string(n);
                    expectSameBuffers(got, want, what);
                    expectSameBuffers(reference, want, what + " (reference)");
                }
                for (const auto& r : runs)
                {
                    // Tables of n + 8 with the runs' newest taps from index 3 (0 and 1 of one table:
                    // overlapping taps).
                    const std::vector<float> tables[2] = {awkward(n + 8, -2.0f, 2.0f, 41),
                                                          awkward(n + 8, -2.0f, 2.0f, 42)};
                    const float* newest0 = tables[0].data() + 3;
                    const float* newest1 = r.oneTable ? tables[0].data() + 4 : tables[1].data() + 3;
                    std::vector<std::vector<float>> got(2, std::vector<float>(n + 1, 7.0f)), want = got,
                                                                                             reference = got;
                    Ref::cubicRun(newest0, r.f0, want[0].data(), n);
                    Ref::cubicRun(newest1, r.f1, want[1].data(), n);
                    Vec::cubicRunPair(newest0, r.f0, got[0].data(), newest1, r.f1, got[1].data(), n);
                    Ref::cubicRunPair(newest0, r.f0, reference[0].data(), newest1, r.f1, reference[1].data(),
                                      n);
                    const std::string what = target + " cubic runs, " + r.name + " n=" + std::to_string(n);
                    expectSameBuffers(got, want, what);
                    expectSameBuffers(reference, want, what + " (reference)");
                }
            }
        });
}

// One NaN or infinity anywhere (any lane of any of the sums, the tail) makes a run not finite; the largest
// and smallest finite values of either sign do not. The pair form sees it in either of its channels.
TEST(VecTargets, AllFiniteSeesEveryElement)
{
    struct Case
    {
        const char* name;
        float odd;
        bool finite;
    };
    const Case cases[] = {
        {"-0", -0.0f, true},
        {"the least subnormal", std::numeric_limits<float>::denorm_min(), true},
        {"minus the least subnormal", -std::numeric_limits<float>::denorm_min(), true},
        {"the largest float", std::numeric_limits<float>::max(), true},
        {"the lowest float", std::numeric_limits<float>::lowest(), true},
        {"NaN", kNaN, false},
        {"-NaN", -kNaN, false},
        {"infinity", kInf, false},
        {"-infinity", -kInf, false},
    };
    forEachTarget(
        [&](const std::string& target)
        {
            for (const Case& c : cases)
                for (Size n : kSizes)
                    for (Size at = 0; at < n; at += (n > 20 ? 5 : 1))
                    {
                        // Around the odd one, values of every size: a sum of them must not overflow.
                        std::vector<float> v(n);
                        for (Size i = 0; i < n; ++i)
                            v[i] = (i % 3 == 0 ? std::numeric_limits<float>::max() : 0.5f) * (i % 2 ? -1.0f : 1.0f);
                        const std::vector<float> clean = v;
                        v[at] = c.odd;
                        const std::string what = target + " " + c.name + " n=" + std::to_string(n) +
                                                 " at " + std::to_string(at);
                        EXPECT_EQ(Ref::allFinite(v.data(), n), c.finite) << what << " (reference)";
                        EXPECT_EQ(Vec::allFinite(v.data(), n), c.finite) << what;
                        // Without the last element, what is left decides.
                        EXPECT_EQ(Vec::allFinite(v.data(), n - 1), c.finite || at + 1 == n) << what;
                        EXPECT_EQ(Ref::allFinitePair(v.data(), clean.data(), n), c.finite) << what << " (reference)";
                        EXPECT_EQ(Vec::allFinitePair(v.data(), clean.data(), n), c.finite) << what << " first";
                        EXPECT_EQ(Vec::allFinitePair(clean.data(), v.data(), n), c.finite) << what << " second";
                        EXPECT_EQ(Vec::allFinitePair(clean.data(), v.data(), n - 1), c.finite || at + 1 == n)
                            << what << " second";
                    }
            EXPECT_TRUE(Vec::allFinite(nullptr, 0)) << target;
            EXPECT_TRUE(Vec::allFinitePair(nullptr, nullptr, 0)) << target;
        });
}

TEST(VecTargets, RoundClipExtentIsItsPassesInTurn)
{
    // Bounds whole and between whole numbers, one value, and NaN or infinite; inputs of every kind, and
    // inputs rounding to zeros of both signs, where the extremes are the first zero.
    const struct
    {
        float low, high;
    } bounds[] = {{0.0f, 8.0f}, {-2.5f, 3.5f}, {4.0f, 4.0f}, {kNaN, 4.0f}, {0.0f, kNaN}, {-kInf, kInf}};
    forEachTarget(
        [&](const std::string& target)
        {
            for (const auto& b : bounds)
                for (const Size n : kSizes)
                    for (const bool nearZero : {false, true})
                    {
                        SCOPED_TRACE(testing::Message() << target << " " << b.low << ".." << b.high << " n " << n
                                                        << (nearZero ? " near zero" : ""));
                        std::vector<float> a = nearZero ? awkward(n, -0.6f, 0.6f, 31) : awkward(n, -12.0f, 12.0f, 7);
                        if (nearZero)
                            for (Size i = 0; i < n; ++i)
                                if (!std::isfinite(a[i]) || std::fabs(a[i]) >= 0.5f) a[i] = i % 2 == 0 ? -0.3f : 0.2f;
                        std::vector<float> want(n + 1, 7.0f);
                        Vec::roundToNearest(a.data(), want.data(), n);
                        Vec::clip(want.data(), b.low, b.high, want.data(), n);
                        const float wantLowest = Vec::minValue(want.data(), n);
                        const float wantHighest = Vec::maxValue(want.data(), n);
                        for (const bool vector : {true, false})
                        {
                            std::vector<float> got(a); // in place
                            got.back() = 7.0f;
                            float lowest = 1.0f, highest = 1.0f;
                            (vector ? Vec::roundClipExtent : Ref::roundClipExtent)(got.data(), b.low, b.high,
                                                                                   got.data(), n, lowest, highest);
                            expectSame(got, want, vector ? "vector" : "reference");
                            EXPECT_TRUE(sameBits(lowest, wantLowest)) << lowest << " against " << wantLowest;
                            EXPECT_TRUE(sameBits(highest, wantHighest)) << highest << " against " << wantHighest;
                        }
                    }
        });
}
