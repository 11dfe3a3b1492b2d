// The vector layer on Google Highway. This file is compiled once per instruction set that Highway
// targets (foreach_target re-includes it); the routines at the end pick the best one the machine runs.
#include "dsp/vector/Vec.h"
#include "dsp/vector/VecReference.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/vector/Vec.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

HWY_BEFORE_NAMESPACE();
namespace Korvel::DSP::Vec::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using Size = std::size_t;

// Room for the lanes of the widest vector, for the lanes that go through libm.
constexpr Size kMaxLanes = 64 / sizeof(float);
static_assert(HWY_MAX_BYTES <= 64);

// Whole vectors, then the rest one lane at a time, so the last lanes compute exactly as the others.
// `out` may be `a` (or `b`, `c`): each vector is loaded before it is stored.
template <class Op>
HWY_INLINE void map1(const float* a, float* out, Size n, const Op& op)
{
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    Size i = 0;
    for (; i + lanes <= n; i += lanes)
        hn::StoreU(op(d, hn::LoadU(d, a + i)), d, out + i);
    const hn::CappedTag<float, 1> d1;
    for (; i < n; ++i)
        hn::StoreU(op(d1, hn::LoadU(d1, a + i)), d1, out + i);
}

template <class Op>
HWY_INLINE void map2(const float* a, const float* b, float* out, Size n, const Op& op)
{
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    Size i = 0;
    for (; i + lanes <= n; i += lanes)
        hn::StoreU(op(d, hn::LoadU(d, a + i), hn::LoadU(d, b + i)), d, out + i);
    const hn::CappedTag<float, 1> d1;
    for (; i < n; ++i)
        hn::StoreU(op(d1, hn::LoadU(d1, a + i), hn::LoadU(d1, b + i)), d1, out + i);
}

template <class Op>
HWY_INLINE void map3(const float* a, const float* b, const float* c, float* out, Size n, const Op& op)
{
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    Size i = 0;
    for (; i + lanes <= n; i += lanes)
        hn::StoreU(op(d, hn::LoadU(d, a + i), hn::LoadU(d, b + i), hn::LoadU(d, c + i)), d, out + i);
    const hn::CappedTag<float, 1> d1;
    for (; i < n; ++i)
        hn::StoreU(op(d1, hn::LoadU(d1, a + i), hn::LoadU(d1, b + i), hn::LoadU(d1, c + i)), d1, out + i);
}

// A function with a vector form valid where `valid` holds for every lane; a vector with another lane
// goes through libm's `scalar`, lane by lane.
template <class Valid, class Fast, class Scalar>
HWY_INLINE void mapGuarded(const float* a, float* out, Size n, const Valid& valid, const Fast& fast,
                           const Scalar& scalar)
{
    auto one = [&](auto d, Size i)
    {
        const auto x = hn::LoadU(d, a + i);
        if (hn::AllTrue(d, valid(d, x)))
        {
            hn::StoreU(fast(d, x), d, out + i);
            return;
        }
        float lanes[kMaxLanes];
        hn::StoreU(x, d, lanes);
        for (Size k = 0; k < hn::Lanes(d); ++k)
            out[i + k] = scalar(lanes[k]);
    };
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    Size i = 0;
    for (; i + lanes <= n; i += lanes)
        one(d, i);
    const hn::CappedTag<float, 1> d1;
    for (; i < n; ++i)
        one(d1, i);
}

void ClearKernel(float* out, Size n)
{
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    const auto zero = hn::Zero(d);
    Size i = 0;
    for (; i + lanes <= n; i += lanes)
        hn::StoreU(zero, d, out + i);
    for (; i < n; ++i)
        out[i] = 0.0f;
}

void FillKernel(float* out, float value, Size n)
{
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    const auto v = hn::Set(d, value);
    Size i = 0;
    for (; i + lanes <= n; i += lanes)
        hn::StoreU(v, d, out + i);
    for (; i < n; ++i)
        out[i] = value;
}

void RampKernel(float* out, float start, float step, Size n)
{
    // start + i * step with i converted exactly, as the scalar loop does (for i below 2^24).
    const hn::ScalableTag<float> d;
    const hn::RebindToSigned<decltype(d)> di;
    const Size lanes = hn::Lanes(d);
    const auto s = hn::Set(d, start);
    const auto k = hn::Set(d, step);
    // Iota builds its vector through memory, lane by lane: a vector load that waits for every lane's store. Once,
    // then the vector's first index added in integers.
    const auto lane = hn::Iota(di, 0);
    Size i = 0;
    if (n < (Size{1} << 24))
        for (; i + lanes <= n; i += lanes)
        {
            const auto index = hn::ConvertTo(d, hn::Add(lane, hn::Set(di, static_cast<std::int32_t>(i))));
            hn::StoreU(hn::Add(s, hn::Mul(index, k)), d, out + i);
        }
    for (; i < n; ++i)
        out[i] = start + static_cast<float>(i) * step;
}

void AddKernel(const float* a, const float* b, float* out, Size n)
{
    map2(a, b, out, n, [](auto, auto x, auto y) { return hn::Add(x, y); });
}

// Channel 0's vector is stored before channel 1's is loaded: a buffer shared by the channels reads as it
// would after the first add.
void AddPairKernel(const float* a0, const float* b0, float* out0, const float* a1, const float* b1, float* out1,
                   Size n)
{
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    Size i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        hn::StoreU(hn::Add(hn::LoadU(d, a0 + i), hn::LoadU(d, b0 + i)), d, out0 + i);
        hn::StoreU(hn::Add(hn::LoadU(d, a1 + i), hn::LoadU(d, b1 + i)), d, out1 + i);
    }
    const hn::CappedTag<float, 1> d1;
    for (; i < n; ++i)
    {
        hn::StoreU(hn::Add(hn::LoadU(d1, a0 + i), hn::LoadU(d1, b0 + i)), d1, out0 + i);
        hn::StoreU(hn::Add(hn::LoadU(d1, a1 + i), hn::LoadU(d1, b1 + i)), d1, out1 + i);
    }
}

void SubtractKernel(const float* a, const float* b, float* out, Size n)
{
    map2(a, b, out, n, [](auto, auto x, auto y) { return hn::Sub(x, y); });
}

void MultiplyKernel(const float* a, const float* b, float* out, Size n)
{
    map2(a, b, out, n, [](auto, auto x, auto y) { return hn::Mul(x, y); });
}

void DivideKernel(const float* a, const float* b, float* out, Size n)
{
    map2(a, b, out, n, [](auto, auto x, auto y) { return hn::Div(x, y); });
}

// Multiply, then add: a fused multiply-add rounds once and would differ from the reference.
void MultiplyAddKernel(const float* a, const float* b, const float* c, float* out, Size n)
{
    map3(a, b, c, out, n, [](auto, auto x, auto y, auto z) { return hn::Add(hn::Mul(x, y), z); });
}

// The reference's comparisons spelled out: NaN and the sign of equal zeros come out as there.
void MaximumKernel(const float* a, const float* b, float* out, Size n)
{
    map2(a, b, out, n, [](auto, auto x, auto y) { return hn::IfThenElse(hn::Gt(x, y), x, y); });
}

void MinimumKernel(const float* a, const float* b, float* out, Size n)
{
    map2(a, b, out, n, [](auto, auto x, auto y) { return hn::IfThenElse(hn::Lt(x, y), x, y); });
}

void ScaleKernel(const float* a, float s, float* out, Size n)
{
    map1(a, out, n, [s](auto d, auto x) { return hn::Mul(x, hn::Set(d, s)); });
}

void OffsetKernel(const float* a, float s, float* out, Size n)
{
    map1(a, out, n, [s](auto d, auto x) { return hn::Add(x, hn::Set(d, s)); });
}

void ScaleAddKernel(const float* a, float s, const float* c, float* out, Size n)
{
    map2(a, c, out, n, [s](auto d, auto x, auto z) { return hn::Add(hn::Mul(x, hn::Set(d, s)), z); });
}

void ScaleAddScaledKernel(const float* a, float s, const float* b, float t, float* out, Size n)
{
    map2(a, b, out, n, [s, t](auto d, auto x, auto y)
         { return hn::Add(hn::Mul(x, hn::Set(d, s)), hn::Mul(y, hn::Set(d, t))); });
}

// Channel 0's vector is stored before channel 1's is loaded, as in AddPairKernel.
void ScaleAddScaledPairKernel(const float* a0, float s0, const float* b0, float t0, float* out0,
                              const float* a1, float s1, const float* b1, float t1, float* out1, Size n)
{
    const auto one = [](auto d, const float* a, float s, const float* b, float t, float* out, Size i)
    {
        hn::StoreU(
            hn::Add(hn::Mul(hn::LoadU(d, a + i), hn::Set(d, s)), hn::Mul(hn::LoadU(d, b + i), hn::Set(d, t))),
            d, out + i);
    };
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    Size i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        one(d, a0, s0, b0, t0, out0, i);
        one(d, a1, s1, b1, t1, out1, i);
    }
    const hn::CappedTag<float, 1> d1;
    for (; i < n; ++i)
    {
        one(d1, a0, s0, b0, t0, out0, i);
        one(d1, a1, s1, b1, t1, out1, i);
    }
}

void ScaleOffsetKernel(const float* a, float s, float o, float* out, Size n)
{
    map1(a, out, n, [s, o](auto d, auto x) { return hn::Add(hn::Mul(x, hn::Set(d, s)), hn::Set(d, o)); });
}

void DivideByScalarKernel(const float* a, float s, float* out, Size n)
{
    map1(a, out, n, [s](auto d, auto x) { return hn::Div(x, hn::Set(d, s)); });
}

void ScalarDivideByKernel(float s, const float* a, float* out, Size n)
{
    map1(a, out, n, [s](auto d, auto x) { return hn::Div(hn::Set(d, s), x); });
}

void AbsKernel(const float* a, float* out, Size n)
{
    map1(a, out, n, [](auto, auto x) { return hn::Abs(x); });
}

void PeakOfTwoKernel(const float* a, const float* b, float* out, Size n)
{
    map2(a, b, out, n,
         [](auto, auto x, auto y)
         {
             const auto p = hn::Abs(x), q = hn::Abs(y);
             return hn::IfThenElse(hn::Gt(p, q), p, q);
         });
}

void FractionalPartKernel(const float* a, float* out, Size n)
{
    map1(a, out, n, [](auto, auto x) { return hn::Sub(x, hn::Trunc(x)); });
}

void TruncateKernel(const float* a, float* out, Size n)
{
    map1(a, out, n, [](auto, auto x) { return hn::Trunc(x); });
}

// Halves away from zero (Highway's Round takes halves to even). a - trunc(a) is exact, so the test of
// the half is too; the sign of a zero result is the input's, as with std::round.
void RoundToNearestKernel(const float* a, float* out, Size n)
{
    map1(a, out, n,
         [](auto d, auto x)
         {
             const auto t = hn::Trunc(x);
             const auto up = hn::Ge(hn::Abs(hn::Sub(x, t)), hn::Set(d, 0.5f));
             return hn::IfThenElse(up, hn::Add(t, hn::CopySign(hn::Set(d, 1.0f), x)), t);
         });
}

template <class D, class V>
HWY_INLINE V clipLanes(D d, V x, float low, float high)
{
    const auto y = hn::IfThenElse(hn::Gt(x, hn::Set(d, low)), x, hn::Set(d, low)); // NaN becomes low
    return hn::IfThenElse(hn::Lt(y, hn::Set(d, high)), y, hn::Set(d, high));
}


void OffsetScaleKernel(const float* a, float o, float s, float* out, Size n)
{
    map1(a, out, n, [o, s](auto d, auto x) { return hn::Mul(hn::Add(x, hn::Set(d, o)), hn::Set(d, s)); });
}

void OffsetMultiplyKernel(const float* a, float o, const float* b, float* out, Size n)
{
    map2(a, b, out, n, [o](auto d, auto x, auto y) { return hn::Mul(hn::Add(x, hn::Set(d, o)), y); });
}

template <class D, class V>
HWY_INLINE V sigmoidLanes(D d, V x, V c, V numerator)
{
    const auto shape = hn::Add(hn::Mul(hn::Abs(x), hn::Set(d, 2.0f)), hn::Set(d, -1.0f));
    return hn::Div(hn::Mul(x, numerator), hn::Add(hn::Mul(shape, c), hn::Set(d, 1.0f)));
}

void SigmoidKernel(const float* a, float c, float* out, Size n)
{
    const float numerator = c + 1.0f;
    map1(a, out, n, [c, numerator](auto d, auto x)
         { return sigmoidLanes(d, x, hn::Set(d, c), hn::Set(d, numerator)); });
}

void SigmoidPerElementKernel(const float* a, const float* c, float* out, Size n)
{
    map2(a, c, out, n, [](auto d, auto x, auto y) { return sigmoidLanes(d, x, y, hn::Add(y, hn::Set(d, 1.0f))); });
}

// clipLanes to the bit: on x86 the instructions' own maximum and minimum are x > low ? x : low (NaN giving low)
// and y < high ? y : high, two instructions instead of a comparison and a select each.
template <class D, class V>
HWY_INLINE V clipLanesByMaxMin(D d, V x, float low, float high)
{
#if HWY_ARCH_X86 && HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
    return hn::Min(hn::Max(x, hn::Set(d, low)), hn::Set(d, high));
#else
    return clipLanes(d, x, low, high);
#endif
}

void ClipKernel(const float* a, float low, float high, float* out, Size n)
{
    map1(a, out, n, [low, high](auto d, auto x) { return clipLanesByMaxMin(d, x, low, high); });
}

template <class D, class V>
HWY_INLINE V movedLanes(D d, V a, V b, const RangeMap& m)
{
    const auto raw = hn::Add(hn::Add(hn::Mul(a, hn::Set(d, m.toRatioScale)), hn::Set(d, m.toRatioOffset)), b);
    const auto ratio = clipLanesByMaxMin(d, raw, 0.0f, 1.0f);
    return clipLanesByMaxMin(d, hn::Add(hn::Mul(ratio, hn::Set(d, m.toValueScale)), hn::Set(d, m.toValueOffset)),
                             m.low, m.high);
}

// The map is taken by value: read through the caller's reference, it would be read again after every
// store into `out`, which might alias it.
void MoveInRangeKernel(const float* a, const float* b, const RangeMap& map, float* out, Size n)
{
    const RangeMap m = map;
    map2(a, b, out, n, [m](auto d, auto x, auto y) { return movedLanes(d, x, y, m); });
}

void MoveOneValueInRangeKernel(float a, const float* b, const RangeMap& map, float* out, Size n)
{
    const RangeMap m = map;
    map1(b, out, n, [a, m](auto d, auto y) { return movedLanes(d, hn::Set(d, a), y, m); });
}

void ZeroNonFiniteKernel(const float* a, float* out, Size n)
{
    map1(a, out, n, [](auto, auto x) { return hn::IfThenElseZero(hn::IsFinite(x), x); });
}

void ThresholdSignKernel(const float* a, float threshold, float value, float* out, Size n)
{
    map1(a, out, n,
         [threshold, value](auto d, auto x)
         { return hn::IfThenElse(hn::Ge(x, hn::Set(d, threshold)), hn::Set(d, value), hn::Set(d, -value)); });
}

void SquaredMagnitudesKernel(const float* re, const float* im, float* out, Size n)
{
    map2(re, im, out, n, [](auto, auto x, auto y) { return hn::Add(hn::Mul(x, x), hn::Mul(y, y)); });
}

// The largest (or smallest) element by the reference's rule: a later element replaces the kept one only
// when strictly greater, so NaN never wins. Lanes keep their own, then meet. Equal zeros of either sign
// are one value to the comparison: the reference returns the first of them, so does this.
template <bool Largest>
HWY_INLINE float extreme(const float* a, Size n)
{
    const float start = Largest ? std::numeric_limits<float>::lowest() : std::numeric_limits<float>::max();
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    auto better = [](auto x, auto m) { return Largest ? hn::Gt(x, m) : hn::Lt(x, m); };
    auto m = hn::Set(d, start);
    Size i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        const auto x = hn::LoadU(d, a + i);
        m = hn::IfThenElse(better(x, m), x, m);
    }
    float result = hn::GetLane(Largest ? hn::MaxOfLanes(d, m) : hn::MinOfLanes(d, m));
    for (; i < n; ++i)
        result = (Largest ? a[i] > result : a[i] < result) ? a[i] : result;
    if (result == 0.0f)
    {
        const auto zero = hn::Zero(d);
        for (Size k = 0; k + lanes <= n; k += lanes)
        {
            const intptr_t first = hn::FindFirstTrue(d, hn::Eq(hn::LoadU(d, a + k), zero));
            if (first >= 0) return a[k + static_cast<Size>(first)];
        }
        for (Size k = n - n % lanes; k < n; ++k)
            if (a[k] == 0.0f) return a[k];
    }
    return result;
}

float MaxValueKernel(const float* a, Size n)
{
    return extreme<true>(a, n);
}

float MinValueKernel(const float* a, Size n)
{
    return extreme<false>(a, n);
}

// The first element equal to the largest one: that is the one the reference keeps.
void MaxValueAndIndexKernel(const float* a, Size n, float& value, Size& index)
{
    const float m = extreme<true>(a, n);
    value = std::numeric_limits<float>::lowest();
    index = 0;
    if (!(m > std::numeric_limits<float>::lowest())) return;
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    const auto target = hn::Set(d, m);
    Size i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        const intptr_t first = hn::FindFirstTrue(d, hn::Eq(hn::LoadU(d, a + i), target));
        if (first >= 0)
        {
            index = i + static_cast<Size>(first);
            value = a[index];
            return;
        }
    }
    for (; i < n; ++i)
        if (a[i] == m)
        {
            index = i;
            value = a[i];
            return;
        }
}

// p = a * scale + offset, then the reference's three cases per lane. The index is taken only from lanes
// strictly inside the table (0 elsewhere), so every gathered index is valid.
void TableLookupInterpolatedKernel(const float* a, float scale, float offset, const float* table,
                                   Size tableSize, float* out, Size n)
{
    const hn::ScalableTag<float> d;
    const hn::RebindToSigned<decltype(d)> di;
    const Size lanes = hn::Lanes(d);
    Size i = 0;
    // Indices travel as 32-bit integers.
    if (tableSize < (Size{1} << 24))
    {
        const auto s = hn::Set(d, scale);
        const auto o = hn::Set(d, offset);
        const auto zero = hn::Zero(d);
        const auto last = hn::Set(d, static_cast<float>(tableSize - 1));
        const auto first = hn::Set(d, table[0]);
        const auto final = hn::Set(d, table[tableSize - 1]);
        const auto one = hn::Set(di, 1);
        for (; i + lanes <= n; i += lanes)
        {
            const auto p = hn::Add(hn::Mul(hn::LoadU(d, a + i), s), o);
            const auto above = hn::Gt(p, zero); // false for NaN
            const auto below = hn::Lt(p, last);
            const auto inside = hn::And(above, below);
            const auto q = hn::ConvertTo(di, hn::IfThenElseZero(inside, p)); // truncates
            const auto f = hn::Sub(p, hn::ConvertTo(d, q));
            const auto t0 = hn::GatherIndex(d, table, q);
            const auto t1 = hn::GatherIndex(d, table, hn::Add(q, one));
            const auto y = hn::Add(t0, hn::Mul(f, hn::Sub(t1, t0)));
            hn::StoreU(hn::IfThenElse(inside, y, hn::IfThenElse(above, final, first)), d, out + i);
        }
    }
    if (i < n) VecReference::tableLookupInterpolated(a + i, scale, offset, table, tableSize, out + i, n - i);
}

// Taps at whole positions read as the linear table read reads them: p[j] + 0 (p[j + 1] - p[j]).
template <class D>
HWY_INLINE hn::Vec<D> wholeTap(D d, const float* p)
{
    const auto t = hn::LoadU(d, p);
    return hn::Add(t, hn::Mul(hn::Zero(d), hn::Sub(hn::LoadU(d, p + 1), t)));
}

template <class D>
HWY_INLINE void cubicLanes(D d, const float* newest, float f, float w, float* out)
{
    const auto a = wholeTap(d, newest);
    const auto b = wholeTap(d, newest - 1);
    const auto c = wholeTap(d, newest - 2);
    const auto e = wholeTap(d, newest - 3);
    const auto vf = hn::Set(d, f);
    const auto g = hn::Sub(c, b);
    auto y = hn::Add(hn::Mul(g, hn::Set(d, -3.0f)), hn::Sub(e, a));
    y = hn::Mul(y, vf);
    auto k = hn::Add(hn::Mul(a, hn::Set(d, 2.0f)), e);
    k = hn::Add(hn::Mul(b, hn::Set(d, -3.0f)), k);
    y = hn::Mul(hn::Add(y, k), hn::Set(d, w));
    y = hn::Sub(g, y);
    hn::StoreU(hn::Add(hn::Mul(y, vf), b), d, out);
}

void CubicRunKernel(const float* newest, float f, float* out, Size n)
{
    const float w = f * -0.1666667f + 0.1666667f;
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    Size i = 0;
    for (; i + lanes <= n; i += lanes)
        cubicLanes(d, newest + i, f, w, out + i);
    const hn::CappedTag<float, 1> d1;
    for (; i < n; ++i)
        cubicLanes(d1, newest + i, f, w, out + i);
}

// The two runs' lanes in turn: the outputs lie apart from every tap, so the order is the two runs' own.
void CubicRunPairKernel(const float* newest0, float f0, float* out0, const float* newest1, float f1,
                        float* out1, Size n)
{
    const float w0 = f0 * -0.1666667f + 0.1666667f;
    const float w1 = f1 * -0.1666667f + 0.1666667f;
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    Size i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        cubicLanes(d, newest0 + i, f0, w0, out0 + i);
        cubicLanes(d, newest1 + i, f1, w1, out1 + i);
    }
    const hn::CappedTag<float, 1> d1;
    for (; i < n; ++i)
    {
        cubicLanes(d1, newest0 + i, f0, w0, out0 + i);
        cubicLanes(d1, newest1 + i, f1, w1, out1 + i);
    }
}

// ---- functions ----

template <class D>
HWY_INLINE auto isNormalPositive(D d, hn::Vec<D> x)
{
    return hn::And(hn::Ge(x, hn::Set(d, std::numeric_limits<float>::min())),
                   hn::Le(x, hn::Set(d, std::numeric_limits<float>::max())));
}

void CosKernel(const float* a, float* out, Size n)
{
    mapGuarded(
        a, out, n, [](auto d, auto x) { return hn::Le(hn::Abs(x), hn::Set(d, 39000.0f)); },
        [](auto d, auto x) { return hn::Cos(d, x); }, [](float x) { return std::cos(x); });
}

void SinKernel(const float* a, float* out, Size n)
{
    mapGuarded(
        a, out, n, [](auto d, auto x) { return hn::Le(hn::Abs(x), hn::Set(d, 39000.0f)); },
        [](auto d, auto x) { return hn::Sin(d, x); }, [](float x) { return std::sin(x); });
}

// Results that are normal floats: e^x for x from about -87.3 to 88.7.
void ExpKernel(const float* a, float* out, Size n)
{
    mapGuarded(
        a, out, n,
        [](auto d, auto x) { return hn::And(hn::Ge(x, hn::Set(d, -87.3f)), hn::Le(x, hn::Set(d, 88.7f))); },
        [](auto d, auto x) { return hn::Exp(d, x); }, [](float x) { return std::exp(x); });
}

// Zero (-inf, without libm's error path), negatives, subnormals, inf and NaN go the reference's way.
void LogKernel(const float* a, float* out, Size n)
{
    mapGuarded(
        a, out, n, [](auto d, auto x) { return isNormalPositive(d, x); },
        [](auto d, auto x) { return hn::Log(d, x); },
        [](float x) { return x == 0.0f ? -std::numeric_limits<float>::infinity() : std::log(x); });
}

void Log10Kernel(const float* a, float* out, Size n)
{
    mapGuarded(
        a, out, n, [](auto d, auto x) { return isNormalPositive(d, x); },
        [](auto d, auto x) { return hn::Log10(d, x); },
        [](float x) { return x == 0.0f ? -std::numeric_limits<float>::infinity() : std::log10(x); });
}

void TanhKernel(const float* a, float* out, Size n)
{
    mapGuarded(
        a, out, n, [](auto, auto x) { return hn::Eq(x, x); }, [](auto d, auto x) { return hn::Tanh(d, x); },
        [](float x) { return std::tanh(x); });
}

// x^y as e^(y ln x) in double lanes: the double functions' few ULP are far below float's, so the result
// rounds to within about one float ULP of libm's powf. Bases that are not normal positive floats, exponents
// that are not finite and results that are not normal floats take libm's powf.
template <class DF, class DD>
HWY_INLINE void powLanes(DF df, DD dd, const float* base, const float* exponent, float scalarExponent,
                         float* out)
{
    const auto x = hn::LoadU(df, base);
    const auto yf = exponent != nullptr ? hn::LoadU(df, exponent) : hn::Set(df, scalarExponent);
    const auto finite = hn::IsFinite(yf);
    if (hn::AllTrue(df, hn::And(isNormalPositive(df, x), finite)))
    {
        const auto t = hn::Mul(hn::PromoteTo(dd, yf), hn::Log(dd, hn::PromoteTo(dd, x)));
        // Normal float results only: the conversion to float saturates instead of overflowing.
        if (hn::AllTrue(dd, hn::And(hn::Ge(t, hn::Set(dd, -87.3)), hn::Le(t, hn::Set(dd, 88.7)))))
        {
            hn::StoreU(hn::DemoteTo(df, hn::Exp(dd, t)), df, out);
            return;
        }
    }
    float xs[kMaxLanes], ys[kMaxLanes];
    hn::StoreU(x, df, xs);
    hn::StoreU(yf, df, ys);
    for (Size k = 0; k < hn::Lanes(df); ++k)
        out[k] = std::pow(xs[k], ys[k]);
}

HWY_INLINE void powImpl(const float* base, const float* exponent, float scalarExponent, float* out, Size n)
{
    const hn::ScalableTag<double> dd;
    const hn::Rebind<float, decltype(dd)> df;
    const Size lanes = hn::Lanes(dd);
    Size i = 0;
    for (; i + lanes <= n; i += lanes)
        powLanes(df, dd, base + i, exponent != nullptr ? exponent + i : nullptr, scalarExponent, out + i);
    const hn::CappedTag<double, 1> dd1;
    const hn::Rebind<float, decltype(dd1)> df1;
    for (; i < n; ++i)
        powLanes(df1, dd1, base + i, exponent != nullptr ? exponent + i : nullptr, scalarExponent, out + i);
}

void PowKernel(const float* base, const float* exponent, float* out, Size n)
{
    powImpl(base, exponent, 0.0f, out, n);
}

void PowScalarExponentKernel(const float* base, float exponent, float* out, Size n)
{
    powImpl(base, nullptr, exponent, out, n);
}
#if HWY_TARGET != HWY_SCALAR
// A history as the filters keep it between sub-blocks (AccelerateBiquadState::clearBadStateValue): rounded
// to float, and 0 unless its magnitude lies strictly between 1e-15 and 1e15 (NaN included).
template <class D, class V> HWY_INLINE V keptHistory(D d, V v)
{
    const hn::Rebind<float, D> df;
    const auto f = hn::DemoteTo(df, v);
    const auto m = hn::Abs(f);
    const auto kept = hn::And(hn::Gt(m, hn::Set(df, 1.0e-15f)), hn::Lt(m, hn::Set(df, 1.0e15f)));
    return hn::PromoteTo(d, hn::IfThenElseZero(kept, f));
}
#endif

// Lane c is channel c. Each section keeps its four histories in registers; the two sections, and the two
// channels in their lanes, are independent chains the core overlaps, where one channel alone waits on
// each sample's multiply and two subtractions. (Both sections skewed a sample apart in four lanes takes
// fewer instructions but chains each sample's rounding and lane moves between the sections: slower.)
template <bool keep, bool clip>
void biquadPairStereoImpl(float* a, float* b, const double* coefficients, double* history, float low,
                          float high, Size n)
{
#if HWY_TARGET == HWY_SCALAR
    if constexpr (clip)
        VecReference::biquadPairStereoKeptClipped(a, b, coefficients, history, low, high, n);
    else if constexpr (keep)
        VecReference::biquadPairStereoKept(a, b, coefficients, history, n);
    else
        VecReference::biquadPairStereo(a, b, coefficients, history, n);
#else
    const hn::FixedTag<double, 2> d;
    const hn::Rebind<float, decltype(d)> df;
    const auto p0 = hn::LoadU(d, coefficients), p1 = hn::LoadU(d, coefficients + 2),
               p2 = hn::LoadU(d, coefficients + 4), p3 = hn::LoadU(d, coefficients + 6),
               p4 = hn::LoadU(d, coefficients + 8);
    const auto q0 = hn::LoadU(d, coefficients + 10), q1 = hn::LoadU(d, coefficients + 12),
               q2 = hn::LoadU(d, coefficients + 14), q3 = hn::LoadU(d, coefficients + 16),
               q4 = hn::LoadU(d, coefficients + 18);
    auto u2 = hn::LoadU(d, history), u1 = hn::LoadU(d, history + 2), w2 = hn::LoadU(d, history + 4),
         w1 = hn::LoadU(d, history + 6);
    auto v2 = hn::LoadU(d, history + 8), v1 = hn::LoadU(d, history + 10), z2 = hn::LoadU(d, history + 12),
         z1 = hn::LoadU(d, history + 14);
    // y = b0 x + b1 x[-1] + b2 x[-2] - a1 y[-1] - a2 y[-2], in biquad's order.
    const auto section = [](auto c0, auto c1, auto c2, auto c3, auto c4, auto x, auto x1, auto x2, auto y1,
                            auto y2)
    {
        return hn::Sub(hn::Sub(hn::Add(hn::Add(hn::Mul(c0, x), hn::Mul(c1, x1)), hn::Mul(c2, x2)), hn::Mul(c3, y1)),
                       hn::Mul(c4, y2));
    };
    const auto in = [&](Size k)
    { return hn::PromoteTo(d, hn::InterleaveLower(df, hn::Set(df, a[k]), hn::Set(df, b[k]))); };
    const auto out = [&](Size k, auto z)
    {
        auto f = hn::DemoteTo(df, z);
        if constexpr (clip) f = clipLanes(df, f, low, high);
        a[k] = hn::GetLane(f);
        b[k] = hn::ExtractLane(f, 1);
    };
    // Two samples a round: each history is then written once from a new value, with no moves between
    // registers to shift it. On x86 both channels' two samples come in as one load each and leave as one
    // store each, clipped in one vector: (a[k], b[k], a[k + 1], b[k + 1]).
#if HWY_ARCH_X86 && HWY_TARGET != HWY_EMU128
    using VD = hn::Vec<decltype(d)>;
    const auto inPair = [&](Size k, VD& x0, VD& x1)
    {
        const __m128 both = _mm_unpacklo_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + k))),
                                            _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + k))));
        x0 = VD{_mm_cvtps_pd(both)};
        x1 = VD{_mm_cvtps_pd(_mm_movehl_ps(both, both))};
    };
    const auto outPair = [&](Size k, VD y0, VD y1)
    {
        __m128 both = _mm_movelh_ps(_mm_cvtpd_ps(y0.raw), _mm_cvtpd_ps(y1.raw));
        // The instructions' own maximum and minimum are clipLanes to the bit (x > low ? x : low, NaN giving
        // low, then y < high ? y : high).
        if constexpr (clip) both = _mm_min_ps(_mm_max_ps(both, _mm_set1_ps(low)), _mm_set1_ps(high));
        both = _mm_shuffle_ps(both, both, _MM_SHUFFLE(3, 1, 2, 0)); // a[k], a[k + 1], b[k], b[k + 1]
        _mm_storel_pi(reinterpret_cast<__m64*>(a + k), both);
        _mm_storeh_pi(reinterpret_cast<__m64*>(b + k), both);
    };
#else
    const auto inPair = [&](Size k, auto& x0, auto& x1)
    {
        x0 = in(k);
        x1 = in(k + 1);
    };
    const auto outPair = [&](Size k, auto y0, auto y1)
    {
        out(k, y0);
        out(k + 1, y1);
    };
#endif
    Size k = 0;
    // Four samples a round where they fit: the histories move once per four samples.
    for (; k + 4 <= n; k += 4)
    {
        auto x0 = hn::Zero(d), x1 = hn::Zero(d), x2 = hn::Zero(d), x3 = hn::Zero(d);
        inPair(k, x0, x1);
        inPair(k + 2, x2, x3);
        const auto y0 = section(p0, p1, p2, p3, p4, x0, u1, u2, w1, w2);
        const auto y1 = section(p0, p1, p2, p3, p4, x1, x0, u1, y0, w1);
        const auto y2 = section(p0, p1, p2, p3, p4, x2, x1, x0, y1, y0);
        const auto y3 = section(p0, p1, p2, p3, p4, x3, x2, x1, y2, y1);
        const auto s0 = hn::PromoteTo(d, hn::DemoteTo(df, y0)), s1 = hn::PromoteTo(d, hn::DemoteTo(df, y1));
        const auto s2 = hn::PromoteTo(d, hn::DemoteTo(df, y2)), s3 = hn::PromoteTo(d, hn::DemoteTo(df, y3));
        const auto t0 = section(q0, q1, q2, q3, q4, s0, v1, v2, z1, z2);
        const auto t1 = section(q0, q1, q2, q3, q4, s1, s0, v1, t0, z1);
        const auto t2 = section(q0, q1, q2, q3, q4, s2, s1, s0, t1, t0);
        const auto t3 = section(q0, q1, q2, q3, q4, s3, s2, s1, t2, t1);
        outPair(k, t0, t1);
        outPair(k + 2, t2, t3);
        u2 = x2;
        u1 = x3;
        w2 = y2;
        w1 = y3;
        v2 = s2;
        v1 = s3;
        z2 = t2;
        z1 = t3;
    }
    for (; k + 2 <= n; k += 2)
    {
        auto x0 = hn::Zero(d), x1 = hn::Zero(d);
        inPair(k, x0, x1);
        const auto y0 = section(p0, p1, p2, p3, p4, x0, u1, u2, w1, w2);
        const auto y1 = section(p0, p1, p2, p3, p4, x1, x0, u1, y0, w1);
        const auto s0 = hn::PromoteTo(d, hn::DemoteTo(df, y0)), s1 = hn::PromoteTo(d, hn::DemoteTo(df, y1));
        const auto t0 = section(q0, q1, q2, q3, q4, s0, v1, v2, z1, z2);
        const auto t1 = section(q0, q1, q2, q3, q4, s1, s0, v1, t0, z1);
        outPair(k, t0, t1);
        u2 = x0;
        u1 = x1;
        w2 = y0;
        w1 = y1;
        v2 = s0;
        v1 = s1;
        z2 = t0;
        z1 = t1;
    }
    if (k < n)
    {
        const auto x = in(k);
        const auto y = section(p0, p1, p2, p3, p4, x, u1, u2, w1, w2);
        const auto s = hn::PromoteTo(d, hn::DemoteTo(df, y));
        const auto t = section(q0, q1, q2, q3, q4, s, v1, v2, z1, z2);
        out(k, t);
        u2 = u1;
        u1 = x;
        w2 = w1;
        w1 = y;
        v2 = v1;
        v1 = s;
        z2 = z1;
        z1 = t;
    }
    const auto store = [&](auto v, double* at)
    {
        if constexpr (keep) v = keptHistory(d, v);
        hn::StoreU(v, d, at);
    };
    store(u2, history);
    store(u1, history + 2);
    store(w2, history + 4);
    store(w1, history + 6);
    store(v2, history + 8);
    store(v1, history + 10);
    store(z2, history + 12);
    store(z1, history + 14);
#endif
}

// One section on two channels in the lanes of a double vector, four samples of each channel a round: loaded as
// one vector per channel, paired up and widened, narrowed and parted again, the histories moving once a round.
// `mapped`: each narrowed sample then clipped to [low, high], times s, plus o, before it is stored.
template <bool mapped>
void biquadStereoKeptImpl(float* a, float* b, const double* coefficients, double* history, float low, float high,
                          float s, float o, Size n)
{
#if HWY_TARGET == HWY_SCALAR
    if constexpr (mapped)
        VecReference::biquadStereoKeptClipScaleOffset(a, b, coefficients, history, low, high, s, o, n);
    else
        VecReference::biquadStereoKept(a, b, coefficients, history, n);
#else
    const hn::FixedTag<double, 2> d;
    const hn::FixedTag<float, 4> d4;
    const hn::FixedTag<float, 2> d2;
    const auto b0 = hn::LoadU(d, coefficients), b1 = hn::LoadU(d, coefficients + 2),
               b2 = hn::LoadU(d, coefficients + 4), a1 = hn::LoadU(d, coefficients + 6),
               a2 = hn::LoadU(d, coefficients + 8);
    auto x2 = hn::LoadU(d, history), x1 = hn::LoadU(d, history + 2), y2 = hn::LoadU(d, history + 4),
         y1 = hn::LoadU(d, history + 6);
    // y = b0 x + b1 x[-1] + b2 x[-2] - a1 y[-1] - a2 y[-2], in biquad's order.
    const auto section = [&](auto x, auto u1, auto u2, auto w1, auto w2)
    {
        return hn::Sub(hn::Sub(hn::Add(hn::Add(hn::Mul(b0, x), hn::Mul(b1, u1)), hn::Mul(b2, u2)), hn::Mul(a1, w1)),
                       hn::Mul(a2, w2));
    };
    // What clipScaleOffset makes of a narrowed sample, in its order.
    const auto map = [&](auto df, auto v)
    {
        if constexpr (mapped)
            return hn::Add(hn::Mul(clipLanesByMaxMin(df, v, low, high), hn::Set(df, s)), hn::Set(df, o));
        else
            return v;
    };
    Size k = 0;
    for (; k + 4 <= n; k += 4)
    {
        const auto va = hn::LoadU(d4, a + k), vb = hn::LoadU(d4, b + k);
        const auto first = hn::InterleaveLower(d4, va, vb);  // a0 b0 a1 b1
        const auto second = hn::InterleaveUpper(d4, va, vb); // a2 b2 a3 b3
        const auto v0 = hn::PromoteTo(d, hn::LowerHalf(d2, first)), v1 = hn::PromoteTo(d, hn::UpperHalf(d2, first));
        const auto v2 = hn::PromoteTo(d, hn::LowerHalf(d2, second)), v3 = hn::PromoteTo(d, hn::UpperHalf(d2, second));
        const auto z0 = section(v0, x1, x2, y1, y2);
        const auto z1 = section(v1, v0, x1, z0, y1);
        const auto z2 = section(v2, v1, v0, z1, z0);
        const auto z3 = section(v3, v2, v1, z2, z1);
        const auto lo = hn::Combine(d4, hn::DemoteTo(d2, z1), hn::DemoteTo(d2, z0));
        const auto hi = hn::Combine(d4, hn::DemoteTo(d2, z3), hn::DemoteTo(d2, z2));
        hn::StoreU(map(d4, hn::ConcatEven(d4, hi, lo)), d4, a + k);
        hn::StoreU(map(d4, hn::ConcatOdd(d4, hi, lo)), d4, b + k);
        x2 = v2;
        x1 = v3;
        y2 = z2;
        y1 = z3;
    }
    for (; k < n; ++k)
    {
        const float pair[2] = {a[k], b[k]};
        const auto v = hn::PromoteTo(d, hn::LoadU(d2, pair));
        const auto z = section(v, x1, x2, y1, y2);
        float out[2];
        hn::StoreU(map(d2, hn::DemoteTo(d2, z)), d2, out);
        a[k] = out[0];
        b[k] = out[1];
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = z;
    }
    hn::StoreU(keptHistory(d, x2), d, history);
    hn::StoreU(keptHistory(d, x1), d, history + 2);
    hn::StoreU(keptHistory(d, y2), d, history + 4);
    hn::StoreU(keptHistory(d, y1), d, history + 6);
#endif
}

void BiquadStereoKeptKernel(float* a, float* b, const double* coefficients, double* history, Size n)
{
    biquadStereoKeptImpl<false>(a, b, coefficients, history, 0.0f, 0.0f, 1.0f, 0.0f, n);
}

void BiquadStereoKeptClipScaleOffsetKernel(float* a, float* b, const double* coefficients, double* history,
                                           float low, float high, float s, float o, Size n)
{
    biquadStereoKeptImpl<true>(a, b, coefficients, history, low, high, s, o, n);
}

void BiquadPairStereoKernel(float* a, float* b, const double* coefficients, double* history, Size n)
{
    biquadPairStereoImpl<false, false>(a, b, coefficients, history, 0.0f, 0.0f, n);
}

void BiquadPairStereoKeptKernel(float* a, float* b, const double* coefficients, double* history, Size n)
{
    biquadPairStereoImpl<true, false>(a, b, coefficients, history, 0.0f, 0.0f, n);
}

void BiquadPairStereoKeptClippedKernel(float* a, float* b, const double* coefficients, double* history,
                                       float low, float high, Size n)
{
    biquadPairStereoImpl<true, true>(a, b, coefficients, history, low, high, n);
}

#if HWY_TARGET != HWY_SCALAR
// Rows r0..r3 of a 4 x 4 block become its columns: lane i of r_j goes to lane j of r_i.
template <class D>
HWY_INLINE void transpose4(D d, hn::Vec<D>& r0, hn::Vec<D>& r1, hn::Vec<D>& r2, hn::Vec<D>& r3)
{
    const auto t0 = hn::InterleaveLower(d, r0, r1); // r0[0] r1[0] r0[1] r1[1]
    const auto t1 = hn::InterleaveLower(d, r2, r3); // r2[0] r3[0] r2[1] r3[1]
    const auto t2 = hn::InterleaveUpper(d, r0, r1); // r0[2] r1[2] r0[3] r1[3]
    const auto t3 = hn::InterleaveUpper(d, r2, r3); // r2[2] r3[2] r2[3] r3[3]
    r0 = hn::ConcatLowerLower(d, t1, t0);
    r1 = hn::ConcatUpperUpper(d, t1, t0);
    r2 = hn::ConcatLowerLower(d, t3, t2);
    r3 = hn::ConcatUpperUpper(d, t3, t2);
}

// Whether the channels' n samples lie apart, none overlapping another's.
inline bool apartFromEachOther(float* const* channels, Size count, Size n)
{
    const auto at = [](const float* p) { return reinterpret_cast<std::uintptr_t>(p); };
    const std::uintptr_t bytes = n * sizeof(float);
    for (Size i = 0; i < count; ++i)
        for (Size j = i + 1; j < count; ++j)
            if (at(channels[i]) < at(channels[j]) + bytes && at(channels[j]) < at(channels[i]) + bytes) return false;
    return true;
}

// N channels of the cascade, one per lane (S sections, known when compiled, so the histories stay in
// registers): the same operations in the same order per lane as the reference, so each channel's result to
// the bit. Each sample is converted to T and back in registers, with the reference's conversions. Two
// samples a round, as in the pair kernel: each history is written once from a new value.
template <typename T, Size N, Size S>
HWY_INLINE void cascadeLanes(float* const* channels, const T* coefficients, T* history, Size n)
{
    const hn::FixedTag<T, N> d;
    const hn::Rebind<float, decltype(d)> df;
    using V = hn::Vec<decltype(d)>;
    float* const c0 = channels[0];
    float* const c1 = channels[1];
    const auto in = [&](Size k) -> V
    {
        if constexpr (N == 2)
        {
            const auto f = hn::InterleaveLower(df, hn::Set(df, c0[k]), hn::Set(df, c1[k]));
            if constexpr (sizeof(T) == 8)
                return hn::PromoteTo(d, f);
            else
                return f;
        }
        else
        {
            alignas(16) T lanes[N];
            for (Size i = 0; i < N; ++i)
                lanes[i] = static_cast<T>(channels[i][k]);
            return hn::Load(d, lanes);
        }
    };
    const auto out = [&](Size k, V y)
    {
        if constexpr (N == 2)
        {
            hn::Vec<decltype(df)> f;
            if constexpr (sizeof(T) == 8)
                f = hn::DemoteTo(df, y);
            else
                f = y;
            c0[k] = hn::GetLane(f);
            c1[k] = hn::ExtractLane(f, 1);
        }
        else
        {
            alignas(16) T lanes[N];
            hn::Store(y, d, lanes);
            for (Size i = 0; i < N; ++i)
                channels[i][k] = static_cast<float>(lanes[i]);
        }
    };
    // y = b0 x + b1 x[-1] + b2 x[-2] - a1 y[-1] - a2 y[-2], in biquad's order.
    const auto section = [](V b0, V b1, V b2, V a1, V a2, V x, V x1, V x2, V y1, V y2)
    {
        return hn::Sub(hn::Sub(hn::Add(hn::Add(hn::Mul(b0, x), hn::Mul(b1, x1)), hn::Mul(b2, x2)), hn::Mul(a1, y1)),
                       hn::Mul(a2, y2));
    };
    V b0[S], b1[S], b2[S], a1[S], a2[S], x2[S], x1[S], y2[S], y1[S];
    for (Size s = 0; s < S; ++s)
    {
        b0[s] = hn::LoadU(d, coefficients + (5 * s + 0) * N);
        b1[s] = hn::LoadU(d, coefficients + (5 * s + 1) * N);
        b2[s] = hn::LoadU(d, coefficients + (5 * s + 2) * N);
        a1[s] = hn::LoadU(d, coefficients + (5 * s + 3) * N);
        a2[s] = hn::LoadU(d, coefficients + (5 * s + 4) * N);
        x2[s] = hn::LoadU(d, history + (4 * s + 0) * N);
        x1[s] = hn::LoadU(d, history + (4 * s + 1) * N);
        y2[s] = hn::LoadU(d, history + (4 * s + 2) * N);
        y1[s] = hn::LoadU(d, history + (4 * s + 3) * N);
    }
    // Two samples through every section, each history written once from a new value.
    const auto round = [&](V& u, V& v)
    {
        for (Size s = 0; s < S; ++s)
        {
            const V p = section(b0[s], b1[s], b2[s], a1[s], a2[s], u, x1[s], x2[s], y1[s], y2[s]);
            const V q = section(b0[s], b1[s], b2[s], a1[s], a2[s], v, u, x1[s], p, y1[s]);
            x2[s] = u;
            x1[s] = v;
            y2[s] = p;
            y1[s] = q;
            u = p;
            v = q;
        }
    };
    Size k = 0;
    if constexpr (N == 4 && sizeof(T) == 4)
    {
        // Four float lanes: four samples of each channel come in and go out as one vector each, turned across
        // the lanes with a 4 x 4 transpose, instead of a lane at a time through memory. Channels whose samples
        // overlap (which no caller hands in) keep the sample-by-sample order below.
        if (apartFromEachOther(channels, 4, n))
            for (; k + 4 <= n; k += 4)
            {
                V r0 = hn::LoadU(d, c0 + k), r1 = hn::LoadU(d, c1 + k);
                V r2 = hn::LoadU(d, channels[2] + k), r3 = hn::LoadU(d, channels[3] + k);
                transpose4(d, r0, r1, r2, r3);
                round(r0, r1);
                round(r2, r3);
                transpose4(d, r0, r1, r2, r3);
                hn::StoreU(r0, d, c0 + k);
                hn::StoreU(r1, d, c1 + k);
                hn::StoreU(r2, d, channels[2] + k);
                hn::StoreU(r3, d, channels[3] + k);
            }
    }
    for (; k + 2 <= n; k += 2)
    {
        V u = in(k), v = in(k + 1);
        round(u, v);
        out(k, u);
        out(k + 1, v);
    }
    if (k < n)
    {
        V u = in(k);
        for (Size s = 0; s < S; ++s)
        {
            const V p = section(b0[s], b1[s], b2[s], a1[s], a2[s], u, x1[s], x2[s], y1[s], y2[s]);
            x2[s] = x1[s];
            x1[s] = u;
            y2[s] = y1[s];
            y1[s] = p;
            u = p;
        }
        out(k, u);
    }
    for (Size s = 0; s < S; ++s)
    {
        hn::StoreU(x2[s], d, history + (4 * s + 0) * N);
        hn::StoreU(x1[s], d, history + (4 * s + 1) * N);
        hn::StoreU(y2[s], d, history + (4 * s + 2) * N);
        hn::StoreU(y1[s], d, history + (4 * s + 3) * N);
    }
}

template <typename T, Size N>
HWY_INLINE void cascadeKernel(float* const* channels, const T* coefficients, T* history, Size sections, Size n)
{
    switch (sections)
    {
    case 1: cascadeLanes<T, N, 1>(channels, coefficients, history, n); break;
    case 2: cascadeLanes<T, N, 2>(channels, coefficients, history, n); break;
    case 3: cascadeLanes<T, N, 3>(channels, coefficients, history, n); break;
    case 4: cascadeLanes<T, N, 4>(channels, coefficients, history, n); break;
    default: VecReference::biquadCascade(channels, N, coefficients, history, sections, n); break;
    }
}
#endif

// Two channels in the lanes of a double vector, or two or four in float lanes; one channel alone waits on
// each sample's multiply and two subtractions, several overlap. `lanes` is one of those counts.
void BiquadCascadeDoubleKernel(float* const* channels, Size lanes, const double* coefficients, double* history,
                               Size sections, Size n)
{
#if HWY_TARGET == HWY_SCALAR
    VecReference::biquadCascade(channels, lanes, coefficients, history, sections, n);
#else
    (void)lanes;
    cascadeKernel<double, 2>(channels, coefficients, history, sections, n);
#endif
}

void BiquadCascadeFloatKernel(float* const* channels, Size lanes, const float* coefficients, float* history,
                              Size sections, Size n)
{
#if HWY_TARGET == HWY_SCALAR
    VecReference::biquadCascade(channels, lanes, coefficients, history, sections, n);
#else
    if (lanes == 2)
        cascadeKernel<float, 2>(channels, coefficients, history, sections, n);
    else
        cascadeKernel<float, 4>(channels, coefficients, history, sections, n);
#endif
}

// ---- loop effects ----

// cos of one vector of a window, as CosKernel computes the vector at the same place.
template <class D>
HWY_INLINE void cosLanes(D d, hn::Vec<D> x, float* out)
{
    if (hn::AllTrue(d, hn::Le(hn::Abs(x), hn::Set(d, 39000.0f))))
    {
        hn::StoreU(hn::Cos(d, x), d, out);
        return;
    }
    float lanes[kMaxLanes];
    hn::StoreU(x, d, lanes);
    for (Size k = 0; k < hn::Lanes(d); ++k)
        out[k] = std::cos(lanes[k]);
}

// One vector of both heads from its phases `p` (the ramp's values at i ..).
template <class D>
HWY_INLINE void grainHeadLanes(D d, hn::Vec<D> p, Size i, const float* grain, float grainValue, float halfTurn,
                               float* delayA, float* delayB, float* windowA, float* windowB)
{
    const auto one = hn::Set(d, 1.0f);
    const auto wrap = [&](hn::Vec<D> x)
    {
        x = hn::Sub(x, hn::Trunc(x));
        x = hn::Add(x, one);
        return hn::Sub(x, hn::Trunc(x));
    };
    const auto a = wrap(p);
    const auto b = wrap(hn::Add(a, hn::Set(d, 0.5f)));
    const auto g = grain != nullptr ? hn::LoadU(d, grain + i) : hn::Set(d, grainValue);
    hn::StoreU(hn::Mul(a, g), d, delayA + i);
    hn::StoreU(hn::Mul(b, g), d, delayB + i);
    const auto turn = hn::Set(d, halfTurn);
    const auto half = hn::Set(d, -0.5f);
    cosLanes(d, hn::Mul(hn::Add(a, half), turn), windowA + i);
    cosLanes(d, hn::Mul(hn::Add(b, half), turn), windowB + i);
}

// The ramp as RampKernel forms it: whole vectors from the index converted in lanes, the rest one at a time.
void GrainHeadsKernel(float start, float step, const float* grain, float grainValue, float halfTurn, float* delayA,
                      float* delayB, float* windowA, float* windowB, Size n)
{
    const hn::ScalableTag<float> d;
    const hn::RebindToSigned<decltype(d)> di;
    const Size lanes = hn::Lanes(d);
    const auto lane = hn::Iota(di, 0); // through memory: once (see RampKernel)
    Size i = 0;
    if (n < (Size{1} << 24))
        for (; i + lanes <= n; i += lanes)
        {
            const auto index = hn::ConvertTo(d, hn::Add(lane, hn::Set(di, static_cast<std::int32_t>(i))));
            const auto p = hn::Add(hn::Set(d, start), hn::Mul(index, hn::Set(d, step)));
            grainHeadLanes(d, p, i, grain, grainValue, halfTurn, delayA, delayB, windowA, windowB);
        }
    const hn::CappedTag<float, 1> d1;
    for (; i < n; ++i)
        grainHeadLanes(d1, hn::Set(d1, start + static_cast<float>(i) * step), i, grain, grainValue, halfTurn,
                       delayA, delayB, windowA, windowB);
}

// ---- delay reads ----

// The entries at each lane's index plus an offset, from the whole vector of the table that starts at the first
// lane's index when every lane's index lies that near it (a read position moving forward by up to a sample per
// sample), instead of gathered: the same entries. With 512-bit vectors, whose gathers cost several times a shuffle
// of two vectors (on Zen 4), a window of two vectors is worth it too: up to about two samples per sample.
template <class D>
struct TableWindow
{
    using DI = hn::RebindToSigned<D>;
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    static constexpr bool kTwo = hn::MaxLanes(D()) == 16;
#else
    static constexpr bool kTwo = false;
#endif

    // Whether the window holds q + lowest .. q + highest of every lane inside table[0 .. lastIndex].
    HWY_INLINE bool take(D d, hn::Vec<DI> q, std::int32_t lowest, std::int32_t highest, std::int32_t lastIndex)
    {
        const DI di;
        const auto lanes = static_cast<std::int32_t>(hn::Lanes(d));
        base = hn::GetLane(q);
        const auto rel = hn::Sub(q, hn::Set(di, base));
        const auto ahead = hn::Gt(rel, hn::Set(di, -1));
        if (base + lowest >= 0 && base + lanes - 1 + highest <= lastIndex &&
            hn::AllTrue(di, hn::And(ahead, hn::Lt(rel, hn::Set(di, lanes)))))
        {
            two = false;
            lane = hn::IndicesFromVec(d, rel);
            return true;
        }
        if constexpr (kTwo)
            if (base + lowest >= 0 && base + 2 * lanes - 1 + highest <= lastIndex &&
                hn::AllTrue(di, hn::And(ahead, hn::Lt(rel, hn::Set(di, 2 * lanes)))))
            {
                two = true;
                both = rel;
                return true;
            }
        return false;
    }

    // table[q + offset] in every lane; `two` is the same for every offset of one take.
    HWY_INLINE hn::Vec<D> at(D d, const float* table, std::int32_t offset) const
    {
        const float* w = table + base + offset;
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
        // One instruction picks from both vectors by the index's low five bits.
        if constexpr (kTwo)
            if (two) return hn::Vec<D>{_mm512_permutex2var_ps(hn::LoadU(d, w).raw, both.raw, hn::LoadU(d, w + 16).raw)};
#endif
        return hn::TableLookupLanes(hn::LoadU(d, w), lane);
    }

    std::int32_t base = 0;
    bool two = false;
    hn::Vec<DI> both;
    decltype(hn::IndicesFromVec(D(), hn::Zero(DI()))) lane;
};

// One lane per read position as tableLookupInterpolated reads it: only lanes strictly inside the table
// gather (at index 0 elsewhere), the others take the table's first or last entry. With 512-bit vectors, a vector
// whose lanes are all inside and near each other reads its entries from whole vectors of the table instead (with
// narrower ones, where a gather is one of few lanes, the window's checks cost about what they save).
template <class D>
HWY_INLINE hn::Vec<D> tableReadLanes(D d, hn::Vec<D> p, const float* table, hn::Vec<D> last, hn::Vec<D> first,
                                     hn::Vec<D> final, std::int32_t lastIndex)
{
    const hn::RebindToSigned<D> di;
    const auto above = hn::Gt(p, hn::Zero(d)); // false for NaN
    const auto inside = hn::And(above, hn::Lt(p, last));
    const auto q = hn::ConvertTo(di, hn::IfThenElseZero(inside, p)); // truncates
    const auto f = hn::Sub(p, hn::ConvertTo(d, q));
    if (TableWindow<D>::kTwo && hn::AllTrue(d, inside))
    {
        TableWindow<D> window;
        if (window.take(d, q, 0, 1, lastIndex))
        {
            const auto t0 = window.at(d, table, 0);
            const auto t1 = window.at(d, table, 1);
            return hn::Add(t0, hn::Mul(f, hn::Sub(t1, t0)));
        }
    }
    const auto t0 = hn::GatherIndex(d, table, q);
    const auto t1 = hn::GatherIndex(d, table, hn::Add(q, hn::Set(di, 1)));
    return hn::IfThenElse(inside, hn::Add(t0, hn::Mul(f, hn::Sub(t1, t0))), hn::IfThenElse(above, final, first));
}

// Sample i's read position before the taps: (x + (spare - i)) * -1 + position, taken `wrap` further on
// below the guard. The geometry in registers, loaded once (stores to `out` could alias it).
template <class D>
struct CircularLanes
{
    CircularLanes(D d, const CircularRead& r)
        : low(r.low), high(r.high), spare(hn::Set(d, r.spare)), position(hn::Set(d, r.position)),
          wrap(hn::Set(d, r.wrap)), guard(hn::Set(d, r.guard)), lane(hn::Iota(hn::RebindToSigned<D>(), 0))
    {
    }
    hn::Vec<D> at(D d, hn::Vec<D> x, Size i) const
    {
        const hn::RebindToSigned<D> di;
        // The lane's sample number added in integers: Iota builds its vector through memory.
        const auto index = hn::Add(lane, hn::Set(di, static_cast<std::int32_t>(i)));
        const auto offset = hn::Sub(spare, hn::ConvertTo(d, index));
        const auto p = hn::Add(hn::Mul(hn::Add(x, offset), hn::Set(d, -1.0f)), position);
        return hn::IfThenElse(hn::Lt(p, guard), hn::Add(p, wrap), p);
    }
    float low, high;
    hn::Vec<D> spare, position, wrap, guard;
    hn::Vec<hn::RebindToSigned<D>> lane;
};

void LinearReadKernel(const float* delay, const CircularRead& r, const float* table, Size tableSize, float* out,
                      Size n)
{
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    Size i = 0;
    // Indices travel as 32-bit integers; sample numbers convert exactly.
    if (tableSize < (Size{1} << 24) && n < (Size{1} << 24))
    {
        const auto last = hn::Set(d, static_cast<float>(tableSize - 1));
        const auto lastIndex = static_cast<std::int32_t>(tableSize) - 1;
        const auto first = hn::Set(d, table[0]);
        const auto final = hn::Set(d, table[tableSize - 1]);
        const CircularLanes<decltype(d)> geometry(d, r);
        for (; i + lanes <= n; i += lanes)
        {
            const auto x = clipLanes(d, hn::LoadU(d, delay + i), geometry.low, geometry.high);
            hn::StoreU(tableReadLanes(d, geometry.at(d, x, i), table, last, first, final, lastIndex), d, out + i);
        }
    }
    if (i < n)
    {
        CircularRead rest = r;
        rest.spare = r.spare - static_cast<float>(i);
        VecReference::linearRead(delay + i, rest, table, tableSize, out + i, n - i);
    }
}

// Below 2^22 every position of a cubic read is a whole number and every step of it exact, so the lanes
// can take it in integers: the newest tap at position - spare + i - trunc(x), the others one, two and
// three entries older, each a whole-position read (its value plus 0 times the step to the next entry).
bool cubicReadInIntegers(const CircularRead& r, Size tableSize, Size n)
{
    constexpr float kExact = 4194304.0f; // 2^22
    auto whole = [](float v) { return std::trunc(v) == v; };
    auto small = [kExact](float v) { return v > -kExact && v < kExact; };
    return tableSize > 0 && tableSize < (Size{1} << 22) && n < (Size{1} << 22) && small(r.low) &&
           small(r.high) && small(r.spare - static_cast<float>(n)) && small(r.spare) && small(r.position) &&
           small(r.wrap) && small(r.guard) && whole(r.spare) && whole(r.position) && whole(r.wrap) &&
           whole(r.guard);
}

template <class D>
HWY_INLINE hn::Vec<D> wholeTapLanes(D d, hn::Vec<D> t, hn::Vec<D> next)
{
    return hn::Add(t, hn::Mul(hn::Zero(d), hn::Sub(next, t)));
}

template <class D>
HWY_INLINE hn::Vec<D> cubicOfTaps(D d, hn::Vec<D> a, hn::Vec<D> b, hn::Vec<D> c, hn::Vec<D> e, hn::Vec<D> f,
                                  hn::Vec<D> w)
{
    const auto g = hn::Sub(c, b);
    auto y = hn::Add(hn::Mul(g, hn::Set(d, -3.0f)), hn::Sub(e, a));
    y = hn::Mul(y, f);
    auto k = hn::Add(hn::Mul(a, hn::Set(d, 2.0f)), e);
    k = hn::Add(hn::Mul(b, hn::Set(d, -3.0f)), k);
    y = hn::Mul(hn::Add(y, k), w);
    y = hn::Sub(g, y);
    return hn::Add(hn::Mul(y, f), b);
}

// Both smoothers in the two lanes of a double vector, four samples of each channel a turn: loaded as one vector
// per channel, paired up, widened, stepped, narrowed and parted again.
void SmoothOnePolePairKernel(float* a, float* b, const double* rates, double* states, Size n)
{
#if HWY_TARGET == HWY_SCALAR
    VecReference::smoothOnePolePair(a, b, rates, states, n);
#else
    const hn::FixedTag<double, 2> dd;
    const hn::FixedTag<float, 4> d4;
    const hn::FixedTag<float, 2> d2;
    const auto rate = hn::LoadU(dd, rates);
    auto y = hn::LoadU(dd, states);
    const auto step = [&](auto x)
    {
        y = hn::Add(y, hn::Mul(rate, hn::Sub(hn::PromoteTo(dd, x), y)));
        return hn::DemoteTo(d2, y);
    };
    Size k = 0;
    for (; k + 4 <= n; k += 4)
    {
        const auto va = hn::LoadU(d4, a + k), vb = hn::LoadU(d4, b + k);
        const auto first = hn::InterleaveLower(d4, va, vb);  // a0 b0 a1 b1
        const auto second = hn::InterleaveUpper(d4, va, vb); // a2 b2 a3 b3
        const auto y0 = step(hn::LowerHalf(d2, first));
        const auto y1 = step(hn::UpperHalf(d2, first));
        const auto y2 = step(hn::LowerHalf(d2, second));
        const auto y3 = step(hn::UpperHalf(d2, second));
        const auto lo = hn::Combine(d4, y1, y0), hi = hn::Combine(d4, y3, y2);
        hn::StoreU(hn::ConcatEven(d4, hi, lo), d4, a + k);
        hn::StoreU(hn::ConcatOdd(d4, hi, lo), d4, b + k);
    }
    for (; k < n; ++k)
    {
        const float pair[2] = {a[k], b[k]};
        float out[2];
        hn::StoreU(step(hn::LoadU(d2, pair)), d2, out);
        a[k] = out[0];
        b[k] = out[1];
    }
    hn::StoreU(y, dd, states);
#endif
}

void CubicReadKernel(const float* delay, const CircularRead& r, const float* table, Size tableSize, float* out,
                     Size n)
{
    const hn::ScalableTag<float> d;
    const hn::RebindToSigned<decltype(d)> di;
    const Size lanes = hn::Lanes(d);
    Size i = 0;
    if (cubicReadInIntegers(r, tableSize, n))
    {
        const float low = r.low, high = r.high; // in registers: stores to `out` could alias them
        const auto lastIndex = static_cast<std::int32_t>(tableSize - 1);
        // Position less spare plus the lane's number (Iota builds its vector through memory: once).
        const auto base = hn::Add(hn::Set(di, static_cast<std::int32_t>(r.position - r.spare)), hn::Iota(di, 0));
        const auto guard = hn::Set(di, static_cast<std::int32_t>(r.guard));
        const auto wrap = hn::Set(di, static_cast<std::int32_t>(r.wrap));
        const auto one = hn::Set(di, 1);
        // All four taps of every lane strictly inside the table: newest at most last - 1, oldest at least 1.
        const auto newestLow = hn::Set(di, 3);
        const auto zero = hn::Zero(di);
        const auto top = hn::Set(di, lastIndex);
        const auto first = hn::Set(d, table[0]);
        const auto final = hn::Set(d, table[tableSize - 1]);
        // A tap anywhere: a whole-position read inside, else the first or the last entry.
        auto tapAt = [&](auto p)
        {
            const auto above = hn::Gt(p, zero);
            const auto inside = hn::And(above, hn::Lt(p, top));
            const auto t = hn::GatherIndex(d, table, hn::Min(hn::Max(p, zero), top));
            const auto next = hn::GatherIndex(d, table, hn::Min(hn::Max(hn::Add(p, one), zero), top));
            return hn::IfThenElse(hn::RebindMask(d, inside), wholeTapLanes(d, t, next),
                                  hn::IfThenElse(hn::RebindMask(d, above), final, first));
        };
        for (; i + lanes <= n; i += lanes)
        {
            const auto x = clipLanes(d, hn::LoadU(d, delay + i), low, high);
            const auto whole = hn::ConvertTo(di, x); // truncates, exact below 2^22
            const auto f = hn::Sub(x, hn::ConvertTo(d, whole));
            const auto w = hn::Add(hn::Mul(f, hn::Set(d, -0.1666667f)), hn::Set(d, 0.1666667f));
            auto p = hn::Sub(hn::Add(base, hn::Set(di, static_cast<std::int32_t>(i))), whole);
            p = hn::IfThenElse(hn::Lt(p, guard), hn::Add(p, wrap), p);
            hn::Vec<decltype(d)> a, b, c, e;
            if (hn::AllTrue(di, hn::And(hn::Gt(p, newestLow), hn::Lt(p, top))))
            {
                hn::Vec<decltype(d)> t1, t0, tm1, tm2, tm3;
                // A delay that moves by less than a sample per sample (two, in 512-bit vectors) keeps every
                // lane's newest tap within a vector (two) of the first lane's: loads of that window and a shuffle
                // each, instead of five gathers, the same entries.
                TableWindow<decltype(d)> window;
                if (window.take(d, p, -3, 1, lastIndex))
                {
                    t1 = window.at(d, table, 1);
                    t0 = window.at(d, table, 0);
                    tm1 = window.at(d, table, -1);
                    tm2 = window.at(d, table, -2);
                    tm3 = window.at(d, table, -3);
                }
                else
                {
                    t1 = hn::GatherIndex(d, table, hn::Add(p, one));
                    t0 = hn::GatherIndex(d, table, p);
                    tm1 = hn::GatherIndex(d, table, hn::Sub(p, one));
                    tm2 = hn::GatherIndex(d, table, hn::Sub(p, hn::Set(di, 2)));
                    tm3 = hn::GatherIndex(d, table, hn::Sub(p, hn::Set(di, 3)));
                }
                a = wholeTapLanes(d, t0, t1);
                b = wholeTapLanes(d, tm1, t0);
                c = wholeTapLanes(d, tm2, tm1);
                e = wholeTapLanes(d, tm3, tm2);
            }
            else
            {
                a = tapAt(p);
                b = tapAt(hn::Sub(p, one));
                c = tapAt(hn::Sub(p, hn::Set(di, 2)));
                e = tapAt(hn::Sub(p, hn::Set(di, 3)));
            }
            hn::StoreU(cubicOfTaps(d, a, b, c, e, f, w), d, out + i);
        }
    }
    if (i < n)
    {
        CircularRead rest = r;
        rest.spare = r.spare - static_cast<float>(i);
        VecReference::cubicRead(delay + i, rest, table, tableSize, out + i, n - i);
    }
}

// A function of one vector: its vector form where every lane takes it, otherwise libm's lane by lane, as
// mapGuarded decides for the vector at the same place.
template <class D, class Valid, class Fast, class Scalar>
HWY_INLINE hn::Vec<D> guardedLanes(D d, hn::Vec<D> x, const Valid& valid, const Fast& fast, const Scalar& scalar)
{
    if (hn::AllTrue(d, valid(d, x))) return fast(d, x);
    float lanes[kMaxLanes];
    hn::StoreU(x, d, lanes);
    for (Size k = 0; k < hn::Lanes(d); ++k)
        lanes[k] = scalar(lanes[k]);
    return hn::LoadU(d, lanes);
}

template <class D>
HWY_INLINE hn::Vec<D> tanhLanes(D d, hn::Vec<D> x)
{
    return guardedLanes(
        d, x, [](auto, auto v) { return hn::Eq(v, v); }, [](auto e, auto v) { return hn::Tanh(e, v); },
        [](float v) { return std::tanh(v); });
}

// Whole vectors from the start, then the rest one lane at a time, as map1 steps (so the functions' vectors
// fall where they fell in the routines these kernels join).
template <class Op>
HWY_INLINE void eachVector(Size n, const Op& op)
{
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    Size i = 0;
    for (; i + lanes <= n; i += lanes)
        op(d, i);
    const hn::CappedTag<float, 1> d1;
    for (; i < n; ++i)
        op(d1, i);
}

void DecibelsOfPeaksKernel(const float* a, float* out, Size n)
{
    eachVector(n,
               [&](auto d, Size i)
               {
                   auto x = guardedLanes(
                       d, hn::LoadU(d, a + i), [](auto e, auto v) { return isNormalPositive(e, v); },
                       [](auto e, auto v) { return hn::Log10(e, v); },
                       [](float v) { return v == 0.0f ? -std::numeric_limits<float>::infinity() : std::log10(v); });
                   x = hn::Mul(x, hn::Set(d, 20.0f));
                   hn::StoreU(clipLanes(d, x, std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max()),
                              d, out + i);
               });
}

void DecibelsOfMagnitudesKernel(const float* a, float* out, Size n)
{
    eachVector(n,
               [&](auto d, Size i)
               {
                   auto x = guardedLanes(
                       d, hn::Abs(hn::LoadU(d, a + i)), [](auto e, auto v) { return isNormalPositive(e, v); },
                       [](auto e, auto v) { return hn::Log10(e, v); },
                       [](float v) { return v == 0.0f ? -std::numeric_limits<float>::infinity() : std::log10(v); });
                   x = hn::Mul(x, hn::Set(d, 20.0f));
                   hn::StoreU(clipLanes(d, x, std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max()),
                              d, out + i);
               });
}

void IncrementsOfTimesKernel(const float* ms, float rate, float* out, Size n)
{
    eachVector(n,
               [&](auto d, Size i)
               {
                   auto x = clipLanes(d, hn::LoadU(d, ms + i), 0.01f, std::numeric_limits<float>::max());
                   x = hn::Div(hn::Set(d, 1000.0f), hn::Mul(x, hn::Set(d, rate)));
                   hn::StoreU(clipLanes(d, x, 0.0f, 1.0f), d, out + i);
               });
}

void TanhDriveKernel(const float* a, float k, float normaliser, float* out, Size n)
{
    eachVector(n,
               [&](auto d, Size i)
               {
                   const auto x = tanhLanes(d, hn::Mul(hn::LoadU(d, a + i), hn::Set(d, k)));
                   hn::StoreU(hn::Div(x, hn::Set(d, normaliser)), d, out + i);
               });
}

void TanhDrivePerElementKernel(const float* a, const float* drive, float* out, Size n)
{
    eachVector(n,
               [&](auto d, Size i)
               {
                   const auto k = hn::Add(hn::Mul(hn::LoadU(d, drive + i), hn::Set(d, 10.0f)), hn::Set(d, 0.5f));
                   const auto x = tanhLanes(d, hn::Mul(hn::LoadU(d, a + i), k));
                   hn::StoreU(hn::Div(x, tanhLanes(d, k)), d, out + i);
               });
}

void MultiplyAddMultipliedKernel(const float* a, const float* b, const float* c, const float* e, float* out, Size n)
{
    eachVector(n,
               [&](auto d, Size i)
               {
                   const auto ab = hn::Mul(hn::LoadU(d, a + i), hn::LoadU(d, b + i));
                   hn::StoreU(hn::Add(ab, hn::Mul(hn::LoadU(d, c + i), hn::LoadU(d, e + i))), d, out + i);
               });
}

void MultiplySubtractMultipliedKernel(const float* a, const float* b, const float* c, const float* e, float* out,
                                      Size n)
{
    eachVector(n,
               [&](auto d, Size i)
               {
                   const auto ab = hn::Mul(hn::LoadU(d, a + i), hn::LoadU(d, b + i));
                   hn::StoreU(hn::Sub(ab, hn::Mul(hn::LoadU(d, c + i), hn::LoadU(d, e + i))), d, out + i);
               });
}

// ---- level checks ----
// Lane flags gathered over the whole run, one test at the end: a run of a block or two costs no branch per
// vector.
bool AnyMagnitudeAboveKernel(const float* a, float bound, Size n)
{
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    Size i = 0;
    if (bound >= std::numeric_limits<float>::min())
    {
        // A normal or infinite bound orders the magnitudes as their bits do (NaN above it, subnormals below it,
        // flushed or not): only the largest bits of the run are compared, two instructions a vector.
        const hn::RebindToSigned<decltype(d)> di;
        const auto magnitude = hn::Set(di, 0x7fffffff);
        auto bitsAt = [&](Size at) { return hn::And(hn::BitCast(di, hn::LoadU(d, a + at)), magnitude); };
        auto most = hn::Zero(di), most2 = hn::Zero(di);
        for (; i + 4 * lanes <= n; i += 4 * lanes)
        {
            most = hn::Max(most, hn::Max(bitsAt(i), bitsAt(i + lanes)));
            most2 = hn::Max(most2, hn::Max(bitsAt(i + 2 * lanes), bitsAt(i + 3 * lanes)));
        }
        for (; i + lanes <= n; i += lanes)
            most = hn::Max(most, bitsAt(i));
        const auto limit = hn::Set(di, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(bound)));
        if (!hn::AllFalse(di, hn::Gt(hn::Max(most, most2), limit))) return true;
    }
    else
    {
        const auto b = hn::Set(d, bound);
        auto below = hn::FirstN(d, lanes);
        for (; i + lanes <= n; i += lanes)
            below = hn::And(below, hn::Le(hn::Abs(hn::LoadU(d, a + i)), b));
        if (!hn::AllTrue(d, below)) return true;
    }
    for (; i < n; ++i)
        if (!(std::fabs(a[i]) <= bound)) return true;
    return false;
}

// The same over two runs side by side: the largest bits of both, one comparison at the end.
bool AnyMagnitudeAbovePairKernel(const float* a, const float* b, float bound, Size n)
{
    if (!(bound >= std::numeric_limits<float>::min()))
        return AnyMagnitudeAboveKernel(a, bound, n) || AnyMagnitudeAboveKernel(b, bound, n);
    const hn::ScalableTag<float> d;
    const hn::RebindToSigned<decltype(d)> di;
    const Size lanes = hn::Lanes(d);
    const auto magnitude = hn::Set(di, 0x7fffffff);
    auto bitsAt = [&](const float* x, Size at) { return hn::And(hn::BitCast(di, hn::LoadU(d, x + at)), magnitude); };
    auto most = hn::Zero(di), most2 = hn::Zero(di);
    Size i = 0;
    for (; i + 2 * lanes <= n; i += 2 * lanes)
    {
        most = hn::Max(most, hn::Max(bitsAt(a, i), bitsAt(b, i)));
        most2 = hn::Max(most2, hn::Max(bitsAt(a, i + lanes), bitsAt(b, i + lanes)));
    }
    for (; i + lanes <= n; i += lanes)
        most = hn::Max(most, hn::Max(bitsAt(a, i), bitsAt(b, i)));
    const auto limit = hn::Set(di, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(bound)));
    if (!hn::AllFalse(di, hn::Gt(hn::Max(most, most2), limit))) return true;
    for (; i < n; ++i)
        if (!(std::fabs(a[i]) <= bound) || !(std::fabs(b[i]) <= bound)) return true;
    return false;
}

// addPair while both a runs hold no magnitude above `bound` (a normal or infinite one, whose bits order the
// magnitudes as addPair's anyMagnitudeAbove does): four vectors of each a run are looked at, in one test,
// before their sums are stored; a group that holds a louder sample is gone through vector by vector, so the
// sums stop at the vector that holds it. The a runs are apart from both outputs; a b run may be its own
// channel's output, and channel 0's sums are stored before channel 1's b is read, as in addPair.
Size AddPairWhileAtMostKernel(const float* a0, const float* b0, float* out0, const float* a1, const float* b1,
                              float* out1, float bound, Size n)
{
    if (!(bound >= std::numeric_limits<float>::min())) return 0;
    const hn::ScalableTag<float> d;
    const hn::RebindToSigned<decltype(d)> di;
    const Size lanes = hn::Lanes(d);
    const auto magnitude = hn::Set(di, 0x7fffffff);
    const auto limit = hn::Set(di, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(bound)));
    auto bitsOf = [&](auto x) { return hn::And(hn::BitCast(di, x), magnitude); };
    Size i = 0;
    for (; i + 4 * lanes <= n; i += 4 * lanes)
    {
        const auto x0 = hn::LoadU(d, a0 + i), x1 = hn::LoadU(d, a0 + i + lanes);
        const auto x2 = hn::LoadU(d, a0 + i + 2 * lanes), x3 = hn::LoadU(d, a0 + i + 3 * lanes);
        const auto y0 = hn::LoadU(d, a1 + i), y1 = hn::LoadU(d, a1 + i + lanes);
        const auto y2 = hn::LoadU(d, a1 + i + 2 * lanes), y3 = hn::LoadU(d, a1 + i + 3 * lanes);
        const auto most = hn::Max(hn::Max(hn::Max(bitsOf(x0), bitsOf(x1)), hn::Max(bitsOf(x2), bitsOf(x3))),
                                  hn::Max(hn::Max(bitsOf(y0), bitsOf(y1)), hn::Max(bitsOf(y2), bitsOf(y3))));
        if (!hn::AllFalse(di, hn::Gt(most, limit))) break;
        hn::StoreU(hn::Add(x0, hn::LoadU(d, b0 + i)), d, out0 + i);
        hn::StoreU(hn::Add(x1, hn::LoadU(d, b0 + i + lanes)), d, out0 + i + lanes);
        hn::StoreU(hn::Add(x2, hn::LoadU(d, b0 + i + 2 * lanes)), d, out0 + i + 2 * lanes);
        hn::StoreU(hn::Add(x3, hn::LoadU(d, b0 + i + 3 * lanes)), d, out0 + i + 3 * lanes);
        hn::StoreU(hn::Add(y0, hn::LoadU(d, b1 + i)), d, out1 + i);
        hn::StoreU(hn::Add(y1, hn::LoadU(d, b1 + i + lanes)), d, out1 + i + lanes);
        hn::StoreU(hn::Add(y2, hn::LoadU(d, b1 + i + 2 * lanes)), d, out1 + i + 2 * lanes);
        hn::StoreU(hn::Add(y3, hn::LoadU(d, b1 + i + 3 * lanes)), d, out1 + i + 3 * lanes);
    }
    for (; i + lanes <= n; i += lanes)
    {
        const auto x = hn::LoadU(d, a0 + i), y = hn::LoadU(d, a1 + i);
        if (!hn::AllFalse(di, hn::Gt(hn::Max(bitsOf(x), bitsOf(y)), limit))) return i;
        hn::StoreU(hn::Add(x, hn::LoadU(d, b0 + i)), d, out0 + i);
        hn::StoreU(hn::Add(y, hn::LoadU(d, b1 + i)), d, out1 + i);
    }
    for (; i < n; ++i)
    {
        if (!(std::fabs(a0[i]) <= bound) || !(std::fabs(a1[i]) <= bound)) return i;
        out0[i] = a0[i] + b0[i];
        out1[i] = a1[i] + b1[i];
    }
    return n;
}

// The bits of the whole run or-ed together in lanes, one test at the end. Four running ors, each taking one
// load a step as its operand: no or waits on the one before, and no load needs an instruction of its own.
bool AllPositiveZeroKernel(const float* a, Size n)
{
    const hn::ScalableTag<float> d;
    const hn::RebindToUnsigned<decltype(d)> du;
    const Size lanes = hn::Lanes(d);
    auto bitsAt = [&](Size at) { return hn::BitCast(du, hn::LoadU(d, a + at)); };
    auto b0 = hn::Zero(du), b1 = hn::Zero(du), b2 = hn::Zero(du), b3 = hn::Zero(du);
    Size i = 0;
    for (; i + 4 * lanes <= n; i += 4 * lanes)
    {
        b0 = hn::Or(b0, bitsAt(i));
        b1 = hn::Or(b1, bitsAt(i + lanes));
        b2 = hn::Or(b2, bitsAt(i + 2 * lanes));
        b3 = hn::Or(b3, bitsAt(i + 3 * lanes));
    }
    auto bits = hn::Or(hn::Or(b0, b1), hn::Or(b2, b3));
    for (; i + lanes <= n; i += lanes)
        bits = hn::Or(bits, bitsAt(i));
    std::uint32_t rest = 0;
    for (; i < n; ++i)
        rest |= std::bit_cast<std::uint32_t>(a[i]);
    return rest == 0 && hn::AllTrue(du, hn::Eq(bits, hn::Zero(du)));
}

// The same over two runs side by side, or-ed into the same lanes: a silent input is read in this one pass,
// at the cost of the finite check that a playing one is read with.
bool AllPositiveZeroPairKernel(const float* a, const float* b, Size n)
{
    const hn::ScalableTag<float> d;
    const hn::RebindToUnsigned<decltype(d)> du;
    const Size lanes = hn::Lanes(d);
    auto bitsAt = [&](const float* x, Size at) { return hn::BitCast(du, hn::LoadU(d, x + at)); };
    auto b0 = hn::Zero(du), b1 = hn::Zero(du), b2 = hn::Zero(du), b3 = hn::Zero(du);
    auto b4 = hn::Zero(du), b5 = hn::Zero(du), b6 = hn::Zero(du), b7 = hn::Zero(du);
    Size i = 0;
    // Four vectors of each run a turn, each into its own lanes: one or with its load per vector (two or-ed
    // into one set of lanes are or-ed with each other first, which takes a load of its own), and the loop's
    // count and test on every eighth.
    for (; i + 4 * lanes <= n; i += 4 * lanes)
    {
        b0 = hn::Or(b0, bitsAt(a, i));
        b1 = hn::Or(b1, bitsAt(b, i));
        b2 = hn::Or(b2, bitsAt(a, i + lanes));
        b3 = hn::Or(b3, bitsAt(b, i + lanes));
        b4 = hn::Or(b4, bitsAt(a, i + 2 * lanes));
        b5 = hn::Or(b5, bitsAt(b, i + 2 * lanes));
        b6 = hn::Or(b6, bitsAt(a, i + 3 * lanes));
        b7 = hn::Or(b7, bitsAt(b, i + 3 * lanes));
    }
    auto bits = hn::Or(hn::Or(hn::Or(b0, b1), hn::Or(b2, b3)), hn::Or(hn::Or(b4, b5), hn::Or(b6, b7)));
    for (; i + lanes <= n; i += lanes)
        bits = hn::Or(bits, hn::Or(bitsAt(a, i), bitsAt(b, i)));
    std::uint32_t rest = 0;
    for (; i < n; ++i)
        rest |= std::bit_cast<std::uint32_t>(a[i]) | std::bit_cast<std::uint32_t>(b[i]);
    return rest == 0 && hn::AllTrue(du, hn::Eq(bits, hn::Zero(du)));
}

// ---- modulation sources ----

void PhaseRampKernel(const float* f, float perHertz, float start, float* out, Size n)
{
    if (n == 0) return;
    const float first = f[0] * perHertz;
    map1(f, out, n, [perHertz](auto dd, auto x) { return hn::Mul(x, hn::Set(dd, perHertz)); });
    // Only the sums depend on each other: one add per sample in order, each product's own share taken
    // off beside it.
    float sum = 0.0f;
    out[0] = sum - out[0];
    Size i = 1;
    for (; i + 4 <= n; i += 4)
    {
        const float p0 = out[i], p1 = out[i + 1], p2 = out[i + 2], p3 = out[i + 3];
        sum += p0;
        out[i] = sum - p0;
        sum += p1;
        out[i + 1] = sum - p1;
        sum += p2;
        out[i + 2] = sum - p2;
        sum += p3;
        out[i + 3] = sum - p3;
    }
    for (; i < n; ++i)
    {
        const float p = out[i];
        sum += p;
        out[i] = sum - p;
    }
    map1(out, out, n, [first, start](auto dd, auto x)
         { return hn::Add(hn::Add(x, hn::Set(dd, first)), hn::Set(dd, start)); });
}

// ---- modulation routes ----

// A route's depth, ((sigmoid((src + bias) * widen) * narrow) * amount) * multiplier (no sigmoid, widening or
// narrowing when not curved), moved into the destination's range in one pass. A multiplier of 1 leaves every
// product as it is (NaN, infinities and signed zeros too; a subnormal that the processor reads as zero is read
// so by the sum it goes into), so it is left out; a destination of one value is taken into its ratio once,
// as every lane would take it.
template <bool kOneBase, bool kAmounts, bool kCurved, bool kCurves, bool kMultiplied>
HWY_INLINE void moveByDepth(const float* a, float base, const float* src, const CurvedDepth& depth,
                            const RangeMap& map, float* out, Size n)
{
    const RangeMap m = map;
    const float bias = depth.depth.bias, amount = depth.depth.amount, multiplier = depth.depth.multiplier;
    const float widen = depth.widen, narrow = depth.narrow, curve = depth.curve, numerator = curve + 1.0f;
    const float* amounts = depth.amounts;
    const float* curves = depth.curves;
    auto one = [&](auto d, Size i) HWY_ATTR
    {
        auto shaped = hn::Add(hn::LoadU(d, src + i), hn::Set(d, bias));
        if constexpr (kCurved)
        {
            shaped = hn::Mul(shaped, hn::Set(d, widen));
            if constexpr (kCurves)
            {
                const auto c = hn::LoadU(d, curves + i);
                shaped = sigmoidLanes(d, shaped, c, hn::Add(c, hn::Set(d, 1.0f)));
            }
            else
                shaped = sigmoidLanes(d, shaped, hn::Set(d, curve), hn::Set(d, numerator));
            shaped = hn::Mul(shaped, hn::Set(d, narrow));
        }
        shaped = hn::Mul(shaped, kAmounts ? hn::LoadU(d, amounts + i) : hn::Set(d, amount));
        if constexpr (kMultiplied) shaped = hn::Mul(shaped, hn::Set(d, multiplier));
        return shaped;
    };
    // movedLanes with the destination's ratio (a * toRatioScale + toRatioOffset) given.
    auto moved = [&](auto d, auto ratio, auto shaped) HWY_ATTR
    {
        const auto within = clipLanesByMaxMin(d, hn::Add(ratio, shaped), 0.0f, 1.0f);
        return clipLanesByMaxMin(d, hn::Add(hn::Mul(within, hn::Set(d, m.toValueScale)), hn::Set(d, m.toValueOffset)),
                                 m.low, m.high);
    };
    auto ratioOf = [&](auto d, auto x) HWY_ATTR
    { return hn::Add(hn::Mul(x, hn::Set(d, m.toRatioScale)), hn::Set(d, m.toRatioOffset)); };
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    Size i = 0;
    if constexpr (kOneBase)
    {
        const auto ratio = ratioOf(d, hn::Set(d, base));
        for (; i + lanes <= n; i += lanes)
            hn::StoreU(moved(d, ratio, one(d, i)), d, out + i);
    }
    else
        for (; i + lanes <= n; i += lanes)
            hn::StoreU(moved(d, ratioOf(d, hn::LoadU(d, a + i)), one(d, i)), d, out + i);
    const hn::CappedTag<float, 1> d1;
    for (; i < n; ++i)
    {
        const auto from = kOneBase ? hn::Set(d1, base) : hn::LoadU(d1, a + i);
        hn::StoreU(moved(d1, ratioOf(d1, from), one(d1, i)), d1, out + i);
    }
}

template <bool kOneBase, bool kAmounts, bool kMultiplied>
HWY_INLINE void moveByDepthOf(const float* a, float base, const float* src, const CurvedDepth& depth, bool curved,
                              const RangeMap& map, float* out, Size n)
{
    if (!curved)
        moveByDepth<kOneBase, kAmounts, false, false, kMultiplied>(a, base, src, depth, map, out, n);
    else if (depth.curves != nullptr)
        moveByDepth<kOneBase, kAmounts, true, true, kMultiplied>(a, base, src, depth, map, out, n);
    else
        moveByDepth<kOneBase, kAmounts, true, false, kMultiplied>(a, base, src, depth, map, out, n);
}

template <bool kOneBase, bool kAmounts>
HWY_INLINE void moveByDepthOf(const float* a, float base, const float* src, const CurvedDepth& depth, bool curved,
                              const RangeMap& map, float* out, Size n)
{
    if (depth.depth.multiplier == 1.0f)
        moveByDepthOf<kOneBase, kAmounts, false>(a, base, src, depth, curved, map, out, n);
    else
        moveByDepthOf<kOneBase, kAmounts, true>(a, base, src, depth, curved, map, out, n);
}

void MoveInRangeByDepthKernel(const float* a, float base, const float* src, const CurvedDepth& depth, bool curved,
                              const RangeMap& map, float* out, Size n)
{
    if (a == nullptr)
    {
        if (depth.amounts == nullptr)
            moveByDepthOf<true, false>(a, base, src, depth, curved, map, out, n);
        else
            moveByDepthOf<true, true>(a, base, src, depth, curved, map, out, n);
    }
    else if (depth.amounts == nullptr)
        moveByDepthOf<false, false>(a, base, src, depth, curved, map, out, n);
    else
        moveByDepthOf<false, true>(a, base, src, depth, curved, map, out, n);
}

// ---- shifter carriers ----

// Both carriers from one load of the ramp; each cos decides its libm path per vector as CosKernel decides it for
// the vector at the same place.
void QuadratureCarriersKernel(const float* p, float turn, float* cosine, float* sine, Size n)
{
    eachVector(n,
               [&](auto d, Size i)
               {
                   const auto x = hn::LoadU(d, p + i);
                   const auto t = hn::Set(d, turn);
                   const auto shifted = hn::Add(x, hn::Set(d, -0.25f));
                   cosLanes(d, hn::Mul(hn::Sub(x, hn::Trunc(x)), t), cosine + i);
                   cosLanes(d, hn::Mul(hn::Sub(shifted, hn::Trunc(shifted)), t), sine + i);
               });
}

// ---- gate ----

// m = e < w ? w : e, then m < u ? m : u. On x86 these are exactly max(w, e) and min(m, u) as the instructions
// define them (the second operand where the comparison fails, NaN included), a cycle shorter each than a
// comparison and a select.
template <class V>
HWY_INLINE V clampStep(V e, V w, V u)
{
#if HWY_ARCH_X86 && HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
    return V{_mm_min_ps(_mm_max_ps(w.raw, e.raw), u.raw)};
#else
    const V m = hn::IfThenElse(hn::Lt(e, w), w, e);
    return hn::IfThenElse(hn::Lt(m, u), m, u);
#endif
}

#if HWY_TARGET != HWY_SCALAR
// The pair's samples side by side, into[2 k + l] = lane l's sample from + k, for count samples.
HWY_INLINE void interleavePair(const LaneSamples& a, const LaneSamples& b, Size from, Size count, float* into)
{
    Size k = 0;
    if (a.stride == 1 && b.stride == 1)
    {
        const hn::FixedTag<float, 4> d;
        for (; k + 4 <= count; k += 4)
        {
            const auto va = hn::LoadU(d, a.samples + from + k), vb = hn::LoadU(d, b.samples + from + k);
            hn::StoreU(hn::InterleaveLower(d, va, vb), d, into + 2 * k);
            hn::StoreU(hn::InterleaveUpper(d, va, vb), d, into + 2 * k + 4);
        }
    }
    for (; k < count; ++k)
    {
        into[2 * k] = a.samples[(from + k) * a.stride];
        into[2 * k + 1] = b.samples[(from + k) * b.stride];
    }
}

// Both lanes' states in the two lanes of one vector, which run their recurrences side by side; the settings
// that move are read interleaved, the others held in registers.
template <bool thresholdMoves, bool hysteresisMoves, bool upMoves, bool downMoves>
void gatePairRun(const GateLane* lanes, const float* gains, float zeroThreshold, bool* closed, float* gain, Size n)
{
    constexpr Size kChunk = 64;
    const hn::FixedTag<float, 2> d;
    const hn::FixedTag<float, 4> d4;
    float level[2 * kChunk], threshold[2 * kChunk], hysteresis[2 * kChunk], up[2 * kChunk], down[2 * kChunk],
        ramp[2 * kChunk];
    const auto pairOf = [](const LaneSamples& a, const LaneSamples& b)
    {
        const float v[2] = {a.samples[0], b.samples[0]};
        return hn::LoadU(hn::FixedTag<float, 2>{}, v);
    };
    const GateLane& A = lanes[0];
    const GateLane& B = lanes[1];
    const auto threshold0 = pairOf(A.threshold, B.threshold), hysteresis0 = pairOf(A.hysteresis, B.hysteresis);
    const auto up0 = pairOf(A.up, B.up), w0 = hn::Neg(pairOf(A.down, B.down));
    const auto open = hn::Set(d, gains[0]), shut = hn::Set(d, gains[1]), limit = hn::Set(d, zeroThreshold);
    const auto zero = hn::Zero(d);
    const float states[2] = {closed[0] ? 1.0f : 0.0f, closed[1] ? 1.0f : 0.0f};
    auto c = hn::Gt(hn::LoadU(d, states), zero);
    const float gains0[2] = {gain[0], gain[1]};
    auto s = hn::LoadU(d, gains0);
    // As gateRampRun waits less: `moved` is the gain before the zero test, `loud` where that test kept it.
    // The step from zero waits on nothing and the step from the moved gain runs while the test does; the test
    // then only picks between them.
    // The first step is from the gain as handed in, whatever its size.
    auto moved = s;
    auto loud = hn::Eq(zero, zero);
    const auto step = [&](Size k)
    {
        const auto x = hn::LoadU(d, level + 2 * k);
        const auto theta = thresholdMoves ? hn::LoadU(d, threshold + 2 * k) : threshold0;
        const auto h = hysteresisMoves ? hn::LoadU(d, hysteresis + 2 * k) : hysteresis0;
        const auto opens = hn::Gt(x, hn::Sub(theta, h));
        const auto shuts = hn::Lt(x, theta);
        c = hn::Or(hn::AndNot(opens, c), hn::AndNot(c, shuts));
        const auto target = hn::IfThenElse(c, shut, open);
        const auto w = downMoves ? hn::Neg(hn::LoadU(d, down + 2 * k)) : w0;
        const auto u = upMoves ? hn::LoadU(d, up + 2 * k) : up0;
        const auto fromZero = hn::Add(zero, clampStep(hn::Sub(target, zero), w, u));
        const auto fromMoved = hn::Add(moved, clampStep(hn::Sub(target, moved), w, u));
        moved = hn::IfThenElse(loud, fromMoved, fromZero);
        loud = hn::Gt(hn::Abs(moved), limit); // NaN is not loud: silenced
        s = hn::IfThenElseZero(loud, moved);
        hn::StoreU(s, d, ramp + 2 * k);
    };
    for (Size from = 0; from < n; from += kChunk)
    {
        const Size count = std::min(kChunk, n - from);
        const LaneSamples levels[2] = {{A.level, 1}, {B.level, 1}};
        interleavePair(levels[0], levels[1], from, count, level);
        if constexpr (thresholdMoves) interleavePair(A.threshold, B.threshold, from, count, threshold);
        if constexpr (hysteresisMoves) interleavePair(A.hysteresis, B.hysteresis, from, count, hysteresis);
        if constexpr (upMoves) interleavePair(A.up, B.up, from, count, up);
        if constexpr (downMoves) interleavePair(A.down, B.down, from, count, down);
        // Two samples a round: the loop's own count and test once per two.
        Size k = 0;
        for (; k + 2 <= count; k += 2)
        {
            step(k);
            step(k + 1);
        }
        if (k < count) step(k);
        // The gains apart again, each lane's audio times its own.
        k = 0;
        for (; k + 4 <= count; k += 4)
        {
            const auto lo = hn::LoadU(d4, ramp + 2 * k), hi = hn::LoadU(d4, ramp + 2 * k + 4);
            float* xa = A.x + from + k;
            float* xb = B.x + from + k;
            hn::StoreU(hn::Mul(hn::LoadU(d4, xa), hn::ConcatEven(d4, hi, lo)), d4, xa);
            hn::StoreU(hn::Mul(hn::LoadU(d4, xb), hn::ConcatOdd(d4, hi, lo)), d4, xb);
        }
        for (; k < count; ++k)
        {
            A.x[from + k] = A.x[from + k] * ramp[2 * k];
            B.x[from + k] = B.x[from + k] * ramp[2 * k + 1];
        }
    }
    float out[2];
    hn::StoreU(s, d, out);
    gain[0] = out[0];
    gain[1] = out[1];
    hn::StoreU(hn::VecFromMask(d, c), d, out);
    closed[0] = std::bit_cast<std::uint32_t>(out[0]) != 0u;
    closed[1] = std::bit_cast<std::uint32_t>(out[1]) != 0u;
}

using GatePairRun = void (*)(const GateLane*, const float*, float, bool*, float*, Size);

template <unsigned... moves>
constexpr std::array<GatePairRun, sizeof...(moves)> gatePairRuns(std::integer_sequence<unsigned, moves...>)
{
    return {&gatePairRun<(moves & 1u) != 0, (moves & 2u) != 0, (moves & 4u) != 0, (moves & 8u) != 0>...};
}
#endif

void GatePairKernel(const GateLane* lanes, const float* gains, float zeroThreshold, bool* closed, float* gain, Size n)
{
#if HWY_TARGET == HWY_SCALAR
    VecReference::gatePair(lanes, gains, zeroThreshold, closed, gain, n);
#else
    static constexpr auto runs = gatePairRuns(std::make_integer_sequence<unsigned, 16>{});
    const unsigned which = ((lanes[0].threshold.stride | lanes[1].threshold.stride) != 0 ? 1u : 0u) |
                           ((lanes[0].hysteresis.stride | lanes[1].hysteresis.stride) != 0 ? 2u : 0u) |
                           ((lanes[0].up.stride | lanes[1].up.stride) != 0 ? 4u : 0u) |
                           ((lanes[0].down.stride | lanes[1].down.stride) != 0 ? 8u : 0u);
    runs[which](lanes, gains, zeroThreshold, closed, gain, n);
#endif
}

// ---- limiter ----

// The glide of one step after another, as limit takes it, over lanes[0 .. count) from g; returns the last g.
HWY_INLINE float releaseSteps(float* lanes, Size count, float g, float c)
{
    for (Size k = 0; k < count; ++k)
    {
        float r = lanes[k];
        if (r > g) r = g + (r - g) * c;
        g = r;
        lanes[k] = r;
    }
    return g;
}

// The release of one vector's reductions r (in `lanes`, replaced by the gains), in order from g; returns the last.
// `quiet`: every r is +0, so the glide back needs no compare, g - g * c being g + (0 - g) * c to the bit.
HWY_INLINE float releaseLanes(float* lanes, Size count, bool quiet, float g, float c)
{
    if (quiet && g == 0.0f)
    {
        for (Size k = 0; k < count; ++k)
            lanes[k] = 0.0f;
        return 0.0f;
    }
    if (quiet && g < 0.0f && g >= std::numeric_limits<float>::lowest())
    {
        // Finite, g stays finite (from -inf it would turn NaN, which r replaces); reaching 0, it stays there:
        // 0 - 0 * c is +0 as r is.
        for (Size k = 0; k < count; ++k)
        {
            g = g - g * c;
            lanes[k] = g;
        }
        return g;
    }
    return releaseSteps(lanes, count, g, c);
}

float LimitKernel(float* const* channels, Size count, const LimiterStep& step, float state, Size n)
{
    const float threshold = step.threshold, quietLevel = step.quiet, c = step.increment, ceiling = step.ceiling;
    float* x[kMaxLimiterChannels];
    for (Size k = 0; k < count; ++k)
        x[k] = channels[k];
    float g = state;
    // A vector of gains of 0 (nothing reduced or recovering) takes e^0 as exp gives it, worked out once.
    float atZero = 0.0f;
    bool atZeroKnown = false;
    eachVector(n,
               [&](auto d, Size i)
               {
                   auto p = hn::Abs(hn::LoadU(d, x[0] + i));
                   for (Size k = 1; k < count; ++k)
                   {
                       const auto w = hn::Abs(hn::LoadU(d, x[k] + i));
                       p = hn::IfThenElse(hn::Gt(p, w), p, w);
                   }
                   float lanes[kMaxLanes];
                   const bool quiet = hn::AllTrue(d, hn::Le(p, hn::Set(d, quietLevel)));
                   if (quiet)
                       hn::StoreU(hn::Zero(d), d, lanes);
                   else
                   {
                       auto r = guardedLanes(
                           d, p, [](auto e, auto v) { return isNormalPositive(e, v); },
                           [](auto e, auto v) { return hn::Log10(e, v); },
                           [](float v)
                           { return v == 0.0f ? -std::numeric_limits<float>::infinity() : std::log10(v); });
                       r = clipLanes(d, hn::Mul(r, hn::Set(d, 20.0f)), std::numeric_limits<float>::lowest(),
                                     std::numeric_limits<float>::max());
                       r = hn::Add(hn::Mul(r, hn::Set(d, -1.0f)), hn::Set(d, threshold));
                       hn::StoreU(clipLanes(d, r, std::numeric_limits<float>::lowest(), 0.0f), d, lanes);
                   }
                   const bool atRest = quiet && g == 0.0f;
                   g = releaseLanes(lanes, hn::Lanes(d), quiet, g, c);
                   hn::Vec<decltype(d)> factor;
                   if (atRest)
                   {
                       if (!atZeroKnown)
                       {
                           const hn::CappedTag<float, 1> d1;
                           atZero = hn::GetLane(hn::Exp(d1, hn::Zero(d1)));
                           atZeroKnown = true;
                       }
                       factor = hn::Set(d, atZero);
                   }
                   else
                       factor = guardedLanes(
                           d, hn::Mul(hn::LoadU(d, lanes), hn::Set(d, 0.115129254758358f)),
                           [](auto e, auto v)
                           { return hn::And(hn::Ge(v, hn::Set(e, -87.3f)), hn::Le(v, hn::Set(e, 88.7f))); },
                           [](auto e, auto v) { return hn::Exp(e, v); }, [](float v) { return std::exp(v); });
                   // Multiplied at rest too: that flushes subnormals where the gain stage's multiply flushed them.
                   for (Size k = 0; k < count; ++k)
                       hn::StoreU(clipLanes(d, hn::Mul(hn::LoadU(d, x[k] + i), factor), -ceiling, ceiling), d,
                                  x[k] + i);
               });
    return g;
}

// ---- limiter, the release in closed form ----

// The release of `groups` groups of four reductions from g and, inside a run of closed groups, the run's gain in
// double; returns the last g. A run goes on through every group whose reductions are all 0.
HWY_INLINE float releaseGroups(float* lanes, Size groups, bool quiet, float g, double& run, bool& inRun,
                               const LimiterGlide& steps, float c)
{
    for (Size group = 0; group < groups; ++group)
    {
        float* r = lanes + 4 * group;
        const bool flat = quiet || (r[0] >= 0.0f && r[1] >= 0.0f && r[2] >= 0.0f && r[3] >= 0.0f);
        if (flat && (inRun || (g < 0.0f && g >= std::numeric_limits<float>::lowest())))
        {
            const double from = inRun ? run : static_cast<double>(g);
            for (int j = 0; j < 4; ++j)
                r[j] = static_cast<float>(from * steps.power[j]);
            run = from * steps.power[3];
            inRun = true;
            g = r[3];
            continue;
        }
        inRun = false;
        g = releaseSteps(r, 4, g, c);
    }
    return g;
}

// fast(x) lane by lane where valid(x), scalar(x) elsewhere: every lane as the routine would take it alone (where
// guardedLanes hands the whole vector to the scalar function for one lane out of range).
template <class D, class Valid, class Fast, class Scalar>
HWY_INLINE hn::Vec<D> laneByLane(D d, hn::Vec<D> x, const Valid& valid, const Fast& fast, const Scalar& scalar)
{
    const auto ok = valid(d, x);
    if (hn::AllTrue(d, ok)) return fast(d, x);
    float in[kMaxLanes], out[kMaxLanes];
    hn::StoreU(x, d, in);
    hn::StoreU(fast(d, hn::IfThenElse(ok, x, hn::Set(d, 1.0f))), d, out);
    const auto okBits = hn::VecFromMask(d, ok);
    float okLanes[kMaxLanes];
    hn::StoreU(okBits, d, okLanes);
    for (Size k = 0; k < hn::Lanes(d); ++k)
        if (std::bit_cast<std::uint32_t>(okLanes[k]) == 0) out[k] = scalar(in[k]);
    return hn::LoadU(d, out);
}

// e^x: 1 + x (1 + x (1/2 + x (1/6 + x / 24))) in float, each product and sum rounded, where |x| <= 2^-5 (within
// an ULP of e^x there), elsewhere exp as the exp routine takes it.
template <class D>
HWY_INLINE hn::Vec<D> gainFactors(D d, hn::Vec<D> x)
{
    const auto small = hn::Le(hn::Abs(x), hn::Set(d, 0x1p-5f));
    auto series = [&]
    {
        auto p = hn::Add(hn::Mul(x, hn::Set(d, 1.0f / 24.0f)), hn::Set(d, 1.0f / 6.0f));
        p = hn::Add(hn::Mul(p, x), hn::Set(d, 0.5f));
        p = hn::Add(hn::Mul(p, x), hn::Set(d, 1.0f));
        return hn::Add(hn::Mul(p, x), hn::Set(d, 1.0f));
    };
    auto exact = [&]
    {
        return laneByLane(
            d, x, [](auto e, auto v) { return hn::And(hn::Ge(v, hn::Set(e, -87.3f)), hn::Le(v, hn::Set(e, 88.7f))); },
            [](auto e, auto v) { return hn::Exp(e, v); }, [](float v) { return std::exp(v); });
    };
    if (hn::AllTrue(d, small)) return series();
    if (hn::AllFalse(d, small)) return exact();
    return hn::IfThenElse(small, series(), exact());
}

#if HWY_TARGET != HWY_SCALAR
// The gains of a vector of whole groups that glide in closed form, run being the gain the first group starts
// from (in double): each group's lanes run q^1 .. q^4, run moving on by q^4 per group; four lanes at least.
template <class D>
HWY_INLINE hn::Vec<D> closedGains(D d, double& run, const LimiterGlide& steps)
{
    const hn::Repartition<double, D> dd;
    const hn::Rebind<float, decltype(dd)> dh;
    const Size half = hn::Lanes(dd);
    auto part = [&](Size first)
    {
        if (half <= 4)
        {
            // Inside one group.
            const Size j = first % 4;
            const auto v = hn::Mul(hn::Set(dd, run), hn::LoadU(dd, steps.power + j));
            if (j + half == 4) run *= steps.power[3];
            return hn::DemoteTo(dh, v);
        }
        double from[kMaxLanes], power[kMaxLanes];
        for (Size k = 0; k < half; k += 4)
        {
            for (Size j = 0; j < 4; ++j)
            {
                from[k + j] = run;
                power[k + j] = steps.power[j];
            }
            run *= steps.power[3];
        }
        return hn::DemoteTo(dh, hn::Mul(hn::LoadU(dd, from), hn::LoadU(dd, power)));
    };
    const auto lower = part(0);
    const auto upper = part(half);
    return hn::Combine(d, upper, lower);
}
#endif

// Groups of sixteen whose peaks are all quiet, while releasing: the factor at the group's start,
// exp(gain * 0.115129254758358) in double (libm's at the first of consecutive such groups, then the one
// before times the series of its step), and each sample's as that times a series of its distance from it. A
// step of at most 2^-7 keeps each series within an ULP. The run of such groups from i on (kCount channels, or
// count for 0); returns where it ends, having moved g, run and inRun on as the groups of four would.
// Unchecked, the caller has found every sample up to n at most `quiet` (no NaN) and the glide shrinking, with
// the ceiling well above `quiet` (clipNeverBites): the groups' peaks need no look, and the clip none either.
template <Size kCount, bool kChecked, class D16>
HWY_INLINE Size glideSixteens(D16 d16, float* const* x, Size count, const LimiterStep& limiter,
                              const LimiterGlide& glide, Size i, Size n, float& g, LimiterRun& r)
{
    if (!r.inRun && !(g < 0.0f && g >= std::numeric_limits<float>::lowest()))
    {
        r.chained = false;
        return i;
    }
    const Size lanes16 = hn::Lanes(d16);
    constexpr Size kLength = LimiterGlide::kLength;
    constexpr double kToExponent = static_cast<double>(0.115129254758358f);
    // A step that cannot grow from group to group need not be looked at again within a run of them.
    const bool shrinking = glide.whole >= 0.0 && glide.whole <= 1.0;
    const float ceiling = limiter.ceiling;
    const auto quietLanes = hn::Set(d16, limiter.quiet), half = hn::Set(d16, 0.5f), one = hn::Set(d16, 1.0f);
    const auto low = hn::Set(d16, -ceiling), high = hn::Set(d16, ceiling);
    const Size channelCount = kCount != 0 ? kCount : count;
    float* at[kCount != 0 ? kCount : kMaxLimiterChannels];
    for (Size k = 0; k < channelCount; ++k)
        at[k] = x[k];
    double from = r.inRun ? r.run : static_cast<double>(g);
    double start = r.start;
    bool chained = r.chained;
    Size j = i;
    for (; j + kLength <= n; j += kLength)
    {
        if constexpr (kChecked)
        {
            auto quiet = hn::Le(hn::Zero(d16), quietLanes);
            for (Size m = 0; m < kLength; m += lanes16)
            {
                auto p = hn::Abs(hn::LoadU(d16, at[0] + j + m));
                for (Size k = 1; k < channelCount; ++k)
                {
                    // p > w ? p : w, as the peaks are taken (on x86 the instruction's own maximum is that).
                    const auto w = hn::Abs(hn::LoadU(d16, at[k] + j + m));
#if HWY_ARCH_X86 && HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
                    p = hn::Max(p, w);
#else
                    p = hn::IfThenElse(hn::Gt(p, w), p, w);
#endif
                }
                quiet = hn::And(quiet, hn::Le(p, quietLanes));
            }
            if (!hn::AllTrue(d16, quiet)) break;
        }
        const double exponent = from * kToExponent;
        const double step = exponent * glide.wholeLessOne;
        // The first of consecutive such groups (in this call, or going on from the last).
        const bool first = !chained;
        if ((first || !shrinking) && !(std::fabs(step) <= 0x1p-7)) break;
        if (first) start = std::exp(exponent);
        chained = true;
        const auto distance = hn::Set(d16, static_cast<float>(exponent));
        const auto atStart = hn::Set(d16, static_cast<float>(start));
        for (Size m = 0; m < kLength; m += lanes16)
        {
            const auto y = hn::Mul(distance, hn::LoadU(d16, glide.lessOne + m));
            const auto factor = hn::Mul(atStart, hn::Add(hn::Mul(hn::Add(hn::Mul(y, half), one), y), one));
            for (Size k = 0; k < channelCount; ++k)
            {
                const auto v = hn::Mul(hn::LoadU(d16, at[k] + j + m), factor);
                if constexpr (!kChecked)
                    hn::StoreU(v, d16, at[k] + j + m);
                else
                {
#if HWY_ARCH_X86 && HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
                    hn::StoreU(hn::Min(hn::Max(v, low), high), d16, at[k] + j + m);
#else
                    const auto y = hn::IfThenElse(hn::Gt(v, low), v, low); // clipLanes: NaN becomes low
                    hn::StoreU(hn::IfThenElse(hn::Lt(y, high), y, high), d16, at[k] + j + m);
#endif
                }
            }
        }
        start *= (((step * (1.0 / 24.0) + 1.0 / 6.0) * step + 0.5) * step + 1.0) * step + 1.0;
        from *= glide.whole;
    }
    if (j != i)
    {
        r.run = from;
        r.inRun = true;
        g = static_cast<float>(from);
    }
    r.start = start;
    // A group not taken (or not whole) ends the chain of factors.
    r.chained = chained && j == n;
    return j;
}

// Whether every sample of kCount channels over [i, end) has a magnitude of at most `bound` (NaN has not): the
// magnitudes' bits, taken as unsigned integers, are ordered as the magnitudes, NaN above infinity.
template <Size kCount, class D16>
HWY_INLINE bool allWithin(D16 d16, float* const* x, Size i, Size end, float bound)
{
    const hn::RebindToUnsigned<D16> du;
    const auto magnitude = hn::Set(du, 0x7fffffffu);
    auto most = hn::Zero(du), most2 = hn::Zero(du);
    const Size lanes = hn::Lanes(d16);
    Size j = i;
    for (; j + 2 * lanes <= end; j += 2 * lanes)
        for (Size k = 0; k < kCount; ++k)
        {
            most = hn::Max(most, hn::And(hn::BitCast(du, hn::LoadU(d16, x[k] + j)), magnitude));
            most2 = hn::Max(most2, hn::And(hn::BitCast(du, hn::LoadU(d16, x[k] + j + lanes)), magnitude));
        }
    for (; j < end; j += lanes)
        for (Size k = 0; k < kCount; ++k)
            most = hn::Max(most, hn::And(hn::BitCast(du, hn::LoadU(d16, x[k] + j)), magnitude));
    const auto limit = hn::Set(du, std::bit_cast<std::uint32_t>(bound));
    return hn::AllTrue(du, hn::Eq(hn::Max(hn::Max(most, most2), limit), limit));
}

// Whether a sample at most `quiet`, scaled by a gain factor of a glide towards 0 dB (at most 1 but for a few
// roundings), stays clear of the ceiling: the glide shrinks and the ceiling lies well above `quiet`.
HWY_INLINE bool clipNeverBites(const LimiterStep& limiter, const LimiterGlide& glide)
{
    return glide.whole >= 0.0 && glide.whole <= 1.0 && limiter.quiet >= 0.0f &&
           limiter.quiet <= limiter.ceiling * (1.0f - 0x1p-12f);
}

// limitGrouped's start: the run `carried` holds where a call can go on from it with `state`, else a fresh one.
HWY_INLINE LimiterRun adoptedRun(const LimiterRun* carried, float state, float increment)
{
    if (carried != nullptr && carried->held && carried->inRun &&
        std::bit_cast<std::uint32_t>(static_cast<float>(carried->run)) == std::bit_cast<std::uint32_t>(state) &&
        std::bit_cast<std::uint32_t>(carried->increment) == std::bit_cast<std::uint32_t>(increment))
        return *carried;
    return LimiterRun{};
}

// The caller's glide where it made one for this increment, else one made here into `made`.
const LimiterGlide* glideFor(const LimiterStep& step, LimiterGlide& made)
{
    if (step.glide != nullptr &&
        std::bit_cast<std::uint32_t>(step.glide->increment) == std::bit_cast<std::uint32_t>(step.increment))
        return step.glide;
    made = LimiterGlide(step.increment);
    return &made;
}

// The grouped limiter from sample i on, with the glide's state so far.
float limitGroupedFrom(float* const* channels, Size count, const LimiterStep& step, const LimiterGlide& glide,
                       Size i, float g, LimiterRun& r, Size n);

float LimitGroupedKernel(float* const* channels, Size count, const LimiterStep& step, float state, Size n,
                         LimiterRun* carried)
{
    LimiterGlide made;
    const LimiterGlide* glide = glideFor(step, made);
    // A stereo release through quiet groups of sixteen (the usual case of a release), before anything else is
    // set up: many a call ends there. Where every sample is quiet (most such calls) one look over them all
    // stands for the groups' own.
    float g = state;
    // Going on from the call before, where it left a run and returned this g.
    LimiterRun r = adoptedRun(carried, state, step.increment);
    Size i = 0;
    if (count == 2 && (r.inRun || (g < 0.0f && g >= std::numeric_limits<float>::lowest())))
    {
        const hn::CappedTag<float, LimiterGlide::kLength> d16;
        const Size whole = n - n % LimiterGlide::kLength;
        if (clipNeverBites(step, *glide) && allWithin<2>(d16, channels, 0, whole, step.quiet))
            i = glideSixteens<2, false>(d16, channels, count, step, *glide, 0, whole, g, r);
        else
            i = glideSixteens<2, true>(d16, channels, count, step, *glide, 0, n, g, r);
    }
    if (i != n) g = limitGroupedFrom(channels, count, step, *glide, i, g, r, n);
    if (carried != nullptr)
    {
        r.held = n % LimiterGlide::kLength == 0;
        r.increment = step.increment;
        *carried = r;
    }
    return g;
}

float limitGroupedFrom(float* const* channels, Size count, const LimiterStep& step, const LimiterGlide& glide,
                       Size i, float g, LimiterRun& r, Size n)
{
    const float threshold = step.threshold, quietLevel = step.quiet, c = step.increment, ceiling = step.ceiling;
    const LimiterGlide& steps = glide;
    double run = r.run;
    bool inRun = r.inRun;
    float* x[kMaxLimiterChannels];
    for (Size k = 0; k < count; ++k)
        x[k] = channels[k];
    // clip(x * factor, -ceiling, ceiling) into out, as clipLanes rounds and orders it: on x86 the instructions'
    // own maximum and minimum are clipLanes to the bit (x > low ? x : low, NaN giving low, then y < high ?
    // y : high) in two instructions instead of four.
    auto scaleClipped = [&](auto d, float* out, auto factor)
    {
        const auto y = hn::Mul(hn::LoadU(d, out), factor);
#if HWY_ARCH_X86
        hn::StoreU(hn::Min(hn::Max(y, hn::Set(d, -ceiling)), hn::Set(d, ceiling)), d, out);
#else
        hn::StoreU(clipLanes(d, y, -ceiling, ceiling), d, out);
#endif
    };
    // `width` samples from i in vectors of d (whole groups of four, or one sample at the end).
    auto stepOver = [&](auto d, Size i, Size width)
    {
        const Size lanesPerVector = hn::Lanes(d);
        float lanes[kMaxLanes > 4 ? kMaxLanes : 4];
        bool quiet = true;
        for (Size m = 0; m < width; m += lanesPerVector)
        {
            auto p = hn::Abs(hn::LoadU(d, x[0] + i + m));
            for (Size k = 1; k < count; ++k)
            {
                const auto w = hn::Abs(hn::LoadU(d, x[k] + i + m));
                p = hn::IfThenElse(hn::Gt(p, w), p, w);
            }
            hn::StoreU(p, d, lanes + m);
            quiet = quiet && hn::AllTrue(d, hn::Le(p, hn::Set(d, quietLevel)));
        }
#if HWY_TARGET != HWY_SCALAR
        if constexpr (hn::MaxLanes(decltype(d){}) >= 4)
        {
            if (quiet && (inRun || (g < 0.0f && g >= std::numeric_limits<float>::lowest())))
            {
                // Releasing: every group glides in closed form, in vectors.
                if (!inRun) run = static_cast<double>(g);
                inRun = true;
                for (Size m = 0; m < width; m += lanesPerVector)
                {
                    const auto factor =
                        gainFactors(d, hn::Mul(closedGains(d, run, steps), hn::Set(d, 0.115129254758358f)));
                    for (Size k = 0; k < count; ++k)
                        scaleClipped(d, x[k] + i + m, factor);
                }
                // The last lane, float(run before the last group's last step), is the run now, rounded.
                g = static_cast<float>(run);
                return;
            }
        }
#endif
        if (quiet && g == 0.0f && !inRun)
        {
            // At rest: nothing reduced or recovering; e^0 is 1, multiplied in all the same (it flushes subnormals
            // where the gain stage's multiply flushed them).
            inRun = false;
            g = 0.0f;
            for (Size m = 0; m < width; m += lanesPerVector)
                for (Size k = 0; k < count; ++k)
                    scaleClipped(d, x[k] + i + m, hn::Set(d, 1.0f));
            return;
        }
        for (Size m = 0; m < width; m += lanesPerVector)
        {
            if (quiet)
            {
                hn::StoreU(hn::Zero(d), d, lanes + m);
                continue;
            }
            auto r = laneByLane(
                d, hn::LoadU(d, lanes + m), [](auto e, auto v) { return isNormalPositive(e, v); },
                [](auto e, auto v) { return hn::Log10(e, v); },
                [](float v) { return v == 0.0f ? -std::numeric_limits<float>::infinity() : std::log10(v); });
            r = clipLanes(d, hn::Mul(r, hn::Set(d, 20.0f)), std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::max());
            r = hn::Add(hn::Mul(r, hn::Set(d, -1.0f)), hn::Set(d, threshold));
            hn::StoreU(clipLanes(d, r, std::numeric_limits<float>::lowest(), 0.0f), d, lanes + m);
        }
        if (width < 4)
        {
            inRun = false;
            g = releaseSteps(lanes, width, g, c);
        }
        else
            g = releaseGroups(lanes, width / 4, quiet, g, run, inRun, steps, c);
        for (Size m = 0; m < width; m += lanesPerVector)
        {
            const auto factor = gainFactors(d, hn::Mul(hn::LoadU(d, lanes + m), hn::Set(d, 0.115129254758358f)));
            for (Size k = 0; k < count; ++k)
                scaleClipped(d, x[k] + i + m, factor);
        }
    };
    const hn::ScalableTag<float> d;
    const hn::CappedTag<float, 4> d4;
    const hn::CappedTag<float, 1> d1;
    const Size width = hn::Lanes(d) < 4 ? 4 : hn::Lanes(d);
    const hn::CappedTag<float, LimiterGlide::kLength> d16;
    while (i + LimiterGlide::kLength <= n)
    {
        r.run = run;
        r.inRun = inRun;
        const Size end = count == 2 ? glideSixteens<2, true>(d16, x, count, step, glide, i, n, g, r)
                                    : glideSixteens<0, true>(d16, x, count, step, glide, i, n, g, r);
        run = r.run;
        inRun = r.inRun;
        if (end != i)
        {
            i = end;
            continue;
        }
        for (Size m = 0; m < LimiterGlide::kLength; m += width)
            stepOver(d, i + m, width);
        i += LimiterGlide::kLength;
    }
    for (; i + width <= n; i += width)
        stepOver(d, i, width);
    for (; i + 4 <= n; i += 4)
        stepOver(d4, i, 4);
    for (; i < n; ++i)
        stepOver(d1, i, 1);
    r.run = run;
    r.inRun = inRun;
    return g;
}

// glideSixteens over a stereo pair, each group's quiet looked at on the magnitudes' bits and its limited samples
// added to the dry ones into out (the ceiling never bites: the caller checked clipNeverBites).
template <bool kKeepWet, class D16>
HWY_INLINE Size glideSixteensAdding(D16 d16, float* wet0, const float* dry0, float* out0, float* wet1,
                                    const float* dry1, float* out1, const LimiterStep& limiter,
                                    const LimiterGlide& glide, Size n, float& g, LimiterRun& r)
{
    if (!r.inRun && !(g < 0.0f && g >= std::numeric_limits<float>::lowest())) return 0;
    const hn::RebindToUnsigned<D16> du;
    const Size lanes16 = hn::Lanes(d16);
    constexpr Size kLength = LimiterGlide::kLength;
    constexpr double kToExponent = static_cast<double>(0.115129254758358f);
    const auto magnitude = hn::Set(du, 0x7fffffffu);
    const auto quietBits = hn::Set(du, std::bit_cast<std::uint32_t>(limiter.quiet));
    const auto half = hn::Set(d16, 0.5f), one = hn::Set(d16, 1.0f);
    double from = r.inRun ? r.run : static_cast<double>(g);
    double start = r.start;
    if (!r.chained)
    {
        // A chain of factors starts from libm's exponential where its first step is fine enough; the glide
        // shrinks (clipNeverBites), so every step after it is finer still. Worked out ahead of the loop, which
        // then makes no call.
        const double exponent = from * kToExponent;
        if (!(std::fabs(exponent * glide.wholeLessOne) <= 0x1p-7)) return 0;
        start = std::exp(exponent);
    }
    Size j = 0;
    for (; j + kLength <= n; j += kLength)
    {
        // Every magnitude at most quiet, NaN (above infinity in bits) failing.
        auto most = hn::Zero(du);
        for (Size m = 0; m < kLength; m += lanes16)
        {
            most = hn::Max(most, hn::And(hn::BitCast(du, hn::LoadU(d16, wet0 + j + m)), magnitude));
            most = hn::Max(most, hn::And(hn::BitCast(du, hn::LoadU(d16, wet1 + j + m)), magnitude));
        }
        if (!hn::AllTrue(du, hn::Eq(hn::Max(most, quietBits), quietBits))) break;
        const double exponent = from * kToExponent;
        const double step = exponent * glide.wholeLessOne;
        const auto distance = hn::Set(d16, static_cast<float>(exponent));
        const auto atStart = hn::Set(d16, static_cast<float>(start));
        for (Size m = 0; m < kLength; m += lanes16)
        {
            const auto y = hn::Mul(distance, hn::LoadU(d16, glide.lessOne + m));
            const auto factor = hn::Mul(atStart, hn::Add(hn::Mul(hn::Add(hn::Mul(y, half), one), y), one));
            const auto v0 = hn::Mul(hn::LoadU(d16, wet0 + j + m), factor);
            const auto v1 = hn::Mul(hn::LoadU(d16, wet1 + j + m), factor);
            if constexpr (kKeepWet)
            {
                hn::StoreU(v0, d16, wet0 + j + m);
                hn::StoreU(v1, d16, wet1 + j + m);
            }
            hn::StoreU(hn::Add(v0, hn::LoadU(d16, dry0 + j + m)), d16, out0 + j + m);
            hn::StoreU(hn::Add(v1, hn::LoadU(d16, dry1 + j + m)), d16, out1 + j + m);
        }
        start *= (((step * (1.0 / 24.0) + 1.0 / 6.0) * step + 0.5) * step + 1.0) * step + 1.0;
        from *= glide.whole;
    }
    if (j != 0)
    {
        r.run = from;
        r.inRun = true;
        r.start = start;
        r.chained = true;
        g = static_cast<float>(from);
    }
    return j;
}

Size LimitGroupedAddPairKernel(float* wet0, const float* dry0, float* out0, float* wet1, const float* dry1,
                               float* out1, const LimiterStep& step, float* state, Size n, LimiterRun* carried,
                               bool keepWet)
{
    LimiterGlide made;
    const LimiterGlide* glide = glideFor(step, made);
    if (!clipNeverBites(step, *glide)) return 0;
    LimiterRun r = adoptedRun(carried, *state, step.increment);
    float g = *state;
    const hn::CappedTag<float, LimiterGlide::kLength> d16;
    const Size done =
        keepWet ? glideSixteensAdding<true>(d16, wet0, dry0, out0, wet1, dry1, out1, step, *glide, n, g, r)
                : glideSixteensAdding<false>(d16, wet0, dry0, out0, wet1, dry1, out1, step, *glide, n, g, r);
    if (done != 0)
    {
        *state = g;
        r.held = true;
        r.increment = step.increment;
        *carried = r;
    }
    return done;
}

// ---- modulation ----
// x * x * x, and x * sqrt(x) for x >= 0, in double, rounded to float once. Lanes outside those (NaN, powers
// beyond the float range, negative roots) take the reference: the conversion to float saturates.
template <bool kCube, class DF, class DD>
HWY_INLINE void powerLanes(DF df, DD dd, const float* a, float* out)
{
    const auto x = hn::LoadU(df, a);
    const auto inRange = kCube ? hn::Le(hn::Abs(x), hn::Set(df, 6.9e12f))
                               : hn::And(hn::Ge(x, hn::Zero(df)), hn::Le(x, hn::Set(df, 4.8e25f)));
    if (hn::AllTrue(df, inRange))
    {
        const auto v = hn::PromoteTo(dd, x);
        hn::StoreU(hn::DemoteTo(df, kCube ? hn::Mul(hn::Mul(v, v), v) : hn::Mul(v, hn::Sqrt(v))), df, out);
        return;
    }
    if (kCube)
        VecReference::cube(a, out, hn::Lanes(df));
    else
        VecReference::powThreeHalves(a, out, hn::Lanes(df));
}

template <bool kCube>
HWY_INLINE void power(const float* a, float* out, Size n)
{
    const hn::ScalableTag<double> dd;
    const hn::Rebind<float, decltype(dd)> df;
    const Size lanes = hn::Lanes(dd);
    Size i = 0;
    for (; i + lanes <= n; i += lanes)
        powerLanes<kCube>(df, dd, a + i, out + i);
    const hn::CappedTag<double, 1> dd1;
    const hn::Rebind<float, decltype(dd1)> df1;
    for (; i < n; ++i)
        powerLanes<kCube>(df1, dd1, a + i, out + i);
}

void CubeKernel(const float* a, float* out, Size n)
{
    power<true>(a, out, n);
}

void PowThreeHalvesKernel(const float* a, float* out, Size n)
{
    power<false>(a, out, n);
}

// ---- drive ----

void TanhDriveNormalisersKernel(const float* a, const float* drive, float* out, float* normalisers, Size n)
{
    eachVector(n,
               [&](auto d, Size i)
               {
                   const auto k = hn::Add(hn::Mul(hn::LoadU(d, drive + i), hn::Set(d, 10.0f)), hn::Set(d, 0.5f));
                   const auto x = tanhLanes(d, hn::Mul(hn::LoadU(d, a + i), k));
                   const auto t = tanhLanes(d, k);
                   hn::StoreU(t, d, normalisers + i);
                   hn::StoreU(hn::Div(x, t), d, out + i);
               });
}

void TanhDriveNormalisedKernel(const float* a, const float* drive, const float* normalisers, float* out, Size n)
{
    eachVector(n,
               [&](auto d, Size i)
               {
                   const auto k = hn::Add(hn::Mul(hn::LoadU(d, drive + i), hn::Set(d, 10.0f)), hn::Set(d, 0.5f));
                   const auto x = tanhLanes(d, hn::Mul(hn::LoadU(d, a + i), k));
                   hn::StoreU(hn::Div(x, hn::LoadU(d, normalisers + i)), d, out + i);
               });
}

void TanhDriveOfLevelsKernel(const float* a, const float* level, float scale, float* out, Size n)
{
    eachVector(n,
               [&](auto d, Size i)
               {
                   const auto drive = hn::Mul(hn::LoadU(d, level + i), hn::Set(d, scale));
                   const auto k = hn::Add(hn::Mul(drive, hn::Set(d, 10.0f)), hn::Set(d, 0.5f));
                   const auto x = tanhLanes(d, hn::Mul(hn::LoadU(d, a + i), k));
                   hn::StoreU(hn::Div(x, tanhLanes(d, k)), d, out + i);
               });
}
// ---- modulator sources ----
// The follower's one-pole smoothing, one sample at a time (each depends on the one before). Each step does the
// reference's arithmetic. A value the threshold test zeroes is rare: the next step from 0 sits in a loop of its
// own, so that the usual step waits on neither a pick between the two starting points nor the test (only the
// branch that leaves the loop reads it).
template <bool kRiseMoves, bool kFallMoves>
HWY_INLINE float followEnvelopeRun(float* e, const float* rise, const float* fall, float zeroThreshold, float state,
                                   Size n)
{
    const hn::CappedTag<float, 1> d;
    const auto zero = hn::Zero(d);
    const auto rise0 = hn::Set(d, rise[0]), fall0 = hn::Set(d, fall[0]);
    const auto stepFrom = [&](auto from, Size k)
    {
        const auto x = hn::LoadU(d, e + k);
        const auto up = kRiseMoves ? hn::LoadU(d, rise + k) : rise0;
        const auto down = kFallMoves ? hn::LoadU(d, fall + k) : fall0;
        const auto distance = hn::Sub(x, from);
        return hn::Add(from, hn::IfThenElse(hn::Gt(distance, zero), hn::Mul(distance, up), hn::Mul(distance, down)));
    };
    auto moved = hn::Set(d, state);
    Size k = 0;
    while (k < n)
    {
        for (; k < n; ++k)
        {
            moved = stepFrom(moved, k);
            const float m = hn::GetLane(moved);
            if (std::fabs(m) <= zeroThreshold) [[unlikely]]
                break;
            e[k] = m;
        }
        if (k == n) break;
        // Zeroed: steps from 0 until one is not.
        e[k++] = 0.0f;
        for (; k < n; ++k)
        {
            moved = stepFrom(zero, k);
            const float m = hn::GetLane(moved);
            if (!(std::fabs(m) <= zeroThreshold))
            {
                e[k++] = m;
                break;
            }
            e[k] = 0.0f;
        }
    }
    return n > 0 ? e[n - 1] : state;
}

// Steps 0 .. n-1 in order, four to a turn: the recurrences' chains stay serial, the loop's own work shrinks.
template <typename Step>
HWY_INLINE void stepInFours(Size n, const Step& step)
{
    Size k = 0;
    for (; k + 4 <= n; k += 4)
    {
        step(k);
        step(k + 1);
        step(k + 2);
        step(k + 3);
    }
    for (; k < n; ++k)
        step(k);
}

// Where every step stays above the threshold, the steps without its test, four to a turn: nothing waits on a
// compare and branch per sample, and the loop's own count is shared by four samples. Each step is the reference's
// arithmetic, both products taken beside the compare so that the pick adds one instruction to the chain from one
// sample to the next, not a compare too.
template <bool kRiseMoves, bool kFallMoves>
HWY_INLINE float followEnvelopeAboveRun(float* e, const float* rise, const float* fall, float state, Size n)
{
    const hn::CappedTag<float, 1> d;
    const auto zero = hn::Zero(d);
    const auto rise0 = hn::Set(d, rise[0]), fall0 = hn::Set(d, fall[0]);
    auto s = hn::Set(d, state);
    const auto step = [&](Size k)
    {
        const auto distance = hn::Sub(hn::LoadU(d, e + k), s);
        const auto up = hn::Mul(distance, kRiseMoves ? hn::LoadU(d, rise + k) : rise0);
        const auto down = hn::Mul(distance, kFallMoves ? hn::LoadU(d, fall + k) : fall0);
        s = hn::Add(s, hn::IfThenElse(hn::Gt(distance, zero), up, down));
        hn::StoreU(s, d, e + k);
    };
    stepInFours(n, step);
    return hn::GetLane(s);
}

// The same with both rates held: the product the reference picks is the larger of the two where the rise's rate
// is the larger (d * rise is above d * fall for d > 0 and below it for d < 0, and rounding keeps that order; a
// distance of 0 gives zeros, which leave a nonzero s alone whichever is taken), the smaller otherwise. One
// instruction instead of a compare and a pick.
template <bool kRiseFaster>
HWY_INLINE float followEnvelopeAboveHeldRun(float* e, float rise, float fall, float state, Size n)
{
    const hn::CappedTag<float, 1> d;
    const auto up = hn::Set(d, rise), down = hn::Set(d, fall);
    auto s = hn::Set(d, state);
    const auto step = [&](Size k)
    {
        const auto distance = hn::Sub(hn::LoadU(d, e + k), s);
        const auto a = hn::Mul(distance, up), b = hn::Mul(distance, down);
        s = hn::Add(s, kRiseFaster ? hn::Max(a, b) : hn::Min(a, b));
        hn::StoreU(s, d, e + k);
    };
    stepInFours(n, step);
    return hn::GetLane(s);
}

// Whether every a[k] lies in (low, high] (NaN does not).
HWY_INLINE bool allWithin(const float* a, float low, float high, Size n)
{
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    const auto lo = hn::Set(d, low), hi = hn::Set(d, high);
    auto inside = [&](Size i)
    {
        const auto x = hn::LoadU(d, a + i);
        return hn::And(hn::Gt(x, lo), hn::Le(x, hi));
    };
    if (n < lanes)
    {
        for (Size i = 0; i < n; ++i)
            if (!(a[i] > low && a[i] <= high)) return false;
        return true;
    }
    auto all = inside(n - lanes); // the last lanes, overlapping the ones before where n is not a multiple
    for (Size i = 0; i + lanes < n; i += lanes)
        all = hn::And(all, inside(i));
    return hn::AllTrue(d, all);
}

// Whether no step from `state` over e can come within the threshold, so that its test can be left out. With
// rates in [0, 1] a step lands between its start and its target up to rounding: rising, s + d * r is at least
// s; falling to a target at least half of s, x - s is exact (Sterbenz) and s + d * r is at least x; falling
// further, the rounding of x - s costs at most 2^-24 s. Nothing climbs above max(state, e) (1 + 2^-24)^2
// either, so with state and e in (2 threshold + 2^-15, 256] every step stays above
// (2 threshold + 2^-16)(1 - 2^-24), which is above the threshold.
HWY_INLINE bool followStaysAbove(const float* e, const float* rise, Size riseStride, const float* fall,
                                 Size fallStride, float zeroThreshold, float state, Size n)
{
    const float low = 2.0f * zeroThreshold + 0x1p-15f, high = 256.0f;
    if (!(state > low && state <= high)) return false;
    // Rates in [0, 1], -0 among them: above the negative subnormal closest to 0 is at least -0.
    const auto ratesWithin = [n](const float* rate, Size stride)
    { return stride == 0 ? rate[0] >= 0.0f && rate[0] <= 1.0f : allWithin(rate, -0x1p-149f, 1.0f, n); };
    return ratesWithin(rise, riseStride) && ratesWithin(fall, fallStride) && allWithin(e, low, high, n);
}

float FollowEnvelopeKernel(float* e, const float* rise, Size riseStride, const float* fall, Size fallStride,
                           float zeroThreshold, float state, Size n)
{
    if (n == 0) return state;
    if (followStaysAbove(e, rise, riseStride, fall, fallStride, zeroThreshold, state, n))
    {
        if (riseStride != 0 && fallStride != 0)
            return followEnvelopeAboveRun<true, true>(e, rise, fall, state, n);
        if (riseStride != 0) return followEnvelopeAboveRun<true, false>(e, rise, fall, state, n);
        if (fallStride != 0) return followEnvelopeAboveRun<false, true>(e, rise, fall, state, n);
        return rise[0] >= fall[0] ? followEnvelopeAboveHeldRun<true>(e, rise[0], fall[0], state, n)
                                  : followEnvelopeAboveHeldRun<false>(e, rise[0], fall[0], state, n);
    }
    // Only here can the clip move a sample: above, every sample lies in (0, 256].
    ClipKernel(e, 0.0f, std::numeric_limits<float>::max(), e, n);
    if (riseStride != 0 && fallStride != 0) return followEnvelopeRun<true, true>(e, rise, fall, zeroThreshold, state, n);
    if (riseStride != 0) return followEnvelopeRun<true, false>(e, rise, fall, zeroThreshold, state, n);
    if (fallStride != 0) return followEnvelopeRun<false, true>(e, rise, fall, zeroThreshold, state, n);
    return followEnvelopeRun<false, false>(e, rise, fall, zeroThreshold, state, n);
}

// The gate's state and ramp on one lane, as gatePair runs each of its lanes, waiting less in the same way as the
// follower.
template <bool kThresholdMoves, bool kHysteresisMoves, bool kUpMoves, bool kDownMoves>
HWY_INLINE void gateRampRun(const float* level, const LaneSamples& threshold, const LaneSamples& hysteresis,
                            const LaneSamples& up, const LaneSamples& down, const float* gains, float zeroThreshold,
                            bool& closed, float& gain, float* out, Size n)
{
    const hn::CappedTag<float, 1> d;
    const auto zero = hn::Zero(d);
    const auto limit = hn::Set(d, zeroThreshold);
    const auto open = hn::Set(d, gains[0]), shut = hn::Set(d, gains[1]);
    const auto theta0 = hn::Set(d, threshold.samples[0]), hysteresis0 = hn::Set(d, hysteresis.samples[0]);
    const auto up0 = hn::Set(d, up.samples[0]), w0 = hn::Neg(hn::Set(d, down.samples[0]));
    auto c = hn::Ne(hn::Set(d, closed ? 1.0f : 0.0f), zero);
    auto moved = hn::Set(d, gain);
    auto silent = hn::Ne(zero, zero);
    auto s = moved;
    for (Size k = 0; k < n; ++k)
    {
        const auto x = hn::LoadU(d, level + k);
        const auto theta = kThresholdMoves ? hn::LoadU(d, threshold.samples + k) : theta0;
        const auto h = kHysteresisMoves ? hn::LoadU(d, hysteresis.samples + k) : hysteresis0;
        const auto opens = hn::Gt(x, hn::Sub(theta, h));
        const auto shuts = hn::Lt(x, theta);
        c = hn::Or(hn::AndNot(opens, c), hn::AndNot(c, shuts));
        const auto target = hn::IfThenElse(c, shut, open);
        const auto w = kDownMoves ? hn::Neg(hn::LoadU(d, down.samples + k)) : w0;
        const auto u = kUpMoves ? hn::LoadU(d, up.samples + k) : up0;
        // The step from a silenced gain waits on nothing; the one from the moved gain runs while the last
        // sample's threshold test does.
        const auto fromZero = hn::Add(zero, clampStep(hn::Sub(target, zero), w, u));
        const auto fromMoved = hn::Add(moved, clampStep(hn::Sub(target, moved), w, u));
        moved = hn::IfThenElse(silent, fromZero, fromMoved);
        silent = hn::Not(hn::Gt(hn::Abs(moved), limit));
        s = hn::IfThenZeroElse(silent, moved);
        hn::StoreU(s, d, out + k);
    }
    gain = hn::GetLane(s);
    closed = !hn::AllFalse(d, c);
}

using GateRampRun = void (*)(const float*, const LaneSamples&, const LaneSamples&, const LaneSamples&,
                             const LaneSamples&, const float*, float, bool&, float&, float*, Size);

template <unsigned... moves>
constexpr std::array<GateRampRun, sizeof...(moves)> gateRampRuns(std::integer_sequence<unsigned, moves...>)
{
    return {&gateRampRun<(moves & 1u) != 0, (moves & 2u) != 0, (moves & 4u) != 0, (moves & 8u) != 0>...};
}

void GateRampKernel(const float* level, const LaneSamples& threshold, const LaneSamples& hysteresis,
                    const LaneSamples& up, const LaneSamples& down, const float* gains, float zeroThreshold,
                    bool& closed, float& gain, float* out, Size n)
{
    static constexpr auto runs = gateRampRuns(std::make_integer_sequence<unsigned, 16>{});
    const unsigned moves = (threshold.stride != 0 ? 1u : 0u) | (hysteresis.stride != 0 ? 2u : 0u) |
                           (up.stride != 0 ? 4u : 0u) | (down.stride != 0 ? 8u : 0u);
    runs[moves](level, threshold, hysteresis, up, down, gains, zeroThreshold, closed, gain, out, n);
}

// An LFO's shape of its phases: scale then cos in one pass, each lane as ScaleKernel and CosKernel compute it
// (the guard on the scaled value, libm's cos of it outside Highway's range).
void CosOfScaledKernel(const float* a, float s, float* out, Size n)
{
    eachVector(n,
               [&](auto d, Size i)
               {
                   const auto x = hn::Mul(hn::LoadU(d, a + i), hn::Set(d, s));
                   if (hn::AllTrue(d, hn::Le(hn::Abs(x), hn::Set(d, 39000.0f))))
                   {
                       hn::StoreU(hn::Cos(d, x), d, out + i);
                       return;
                   }
                   float lanes[kMaxLanes];
                   hn::StoreU(x, d, lanes);
                   for (Size k = 0; k < hn::Lanes(d); ++k)
                       out[i + k] = std::cos(lanes[k]);
               });
}

// A phasor's last offset and its wrap in one pass.
void OffsetFractionalPartKernel(const float* a, float o, float* out, Size n)
{
    map1(a, out, n, [o](auto d, auto x)
         {
             const auto y = hn::Add(x, hn::Set(d, o));
             return hn::Sub(y, hn::Trunc(y));
         });
}

void AddFractionalPartKernel(const float* a, const float* b, float* out, Size n)
{
    map2(a, b, out, n, [](auto, auto x, auto z)
         {
             const auto y = hn::Add(x, z);
             return hn::Sub(y, hn::Trunc(y));
         });
}

// A phasor's steps from its held ramp to the wrapped phases, each add rounded in turn, in one pass.
void RampFractionalPartKernel(const float* a, float p, float q, const float* b, float r, float* out, Size n)
{
    if (b == nullptr)
        map1(a, out, n, [p, q, r](auto d, auto x)
             {
                 const auto y = hn::Add(hn::Add(hn::Add(x, hn::Set(d, p)), hn::Set(d, q)), hn::Set(d, r));
                 return hn::Sub(y, hn::Trunc(y));
             });
    else
        map2(a, b, out, n, [p, q](auto d, auto x, auto z)
             {
                 const auto y = hn::Add(hn::Add(hn::Add(x, hn::Set(d, p)), hn::Set(d, q)), z);
                 return hn::Sub(y, hn::Trunc(y));
             });
}

void ScaleOffsetFractionalPartKernel(const float* a, float s, float o, float* out, Size n)
{
    map1(a, out, n, [s, o](auto d, auto x)
         {
             const auto y = hn::Add(hn::Mul(x, hn::Set(d, s)), hn::Set(d, o));
             return hn::Sub(y, hn::Trunc(y));
         });
}

// An LFO's last step: the clip to its range and the map to the modulation range in one pass.
void ClipScaleOffsetKernel(const float* a, float low, float high, float s, float o, float* out, Size n)
{
    map1(a, out, n, [low, high, s, o](auto d, auto x)
         { return hn::Add(hn::Mul(clipLanesByMaxMin(d, x, low, high), hn::Set(d, s)), hn::Set(d, o)); });
}

// ---- pitch shifter reads ----

void WindowedReadPairKernel(const float* delayA, const float* delayB, const float* windowA, const float* windowB,
                            float samplesPerMs, const CircularRead& r, const float* table, Size tableSize, float* out,
                            Size n)
{
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    Size i = 0;
    // As LinearReadKernel: indices travel as 32-bit integers, sample numbers convert exactly.
    if (tableSize > 0 && tableSize < (Size{1} << 24) && n < (Size{1} << 24))
    {
        const auto last = hn::Set(d, static_cast<float>(tableSize - 1));
        const auto first = hn::Set(d, table[0]);
        const auto final = hn::Set(d, table[tableSize - 1]);
        const auto lastIndex = static_cast<std::int32_t>(tableSize) - 1;
        const auto scale = hn::Set(d, samplesPerMs);
        const CircularLanes<decltype(d)> geometry(d, r);
        for (; i + lanes <= n; i += lanes)
        {
            const auto xa = clipLanes(d, hn::Mul(hn::LoadU(d, delayA + i), scale), geometry.low, geometry.high);
            const auto xb = clipLanes(d, hn::Mul(hn::LoadU(d, delayB + i), scale), geometry.low, geometry.high);
            const auto a = tableReadLanes(d, geometry.at(d, xa, i), table, last, first, final, lastIndex);
            const auto b = tableReadLanes(d, geometry.at(d, xb, i), table, last, first, final, lastIndex);
            const auto wa = hn::LoadU(d, windowA + i);
            const auto wb = hn::LoadU(d, windowB + i);
            hn::StoreU(hn::Add(hn::Mul(a, wa), hn::Mul(b, wb)), d, out + i);
        }
    }
    if (i < n)
    {
        CircularRead rest = r;
        rest.spare = r.spare - static_cast<float>(i);
        VecReference::windowedReadPair(delayA + i, delayB + i, windowA + i, windowB + i, samplesPerMs, rest, table,
                                       tableSize, out + i, n - i);
    }
}

// ---- gate levels ----

// A vector whose every lane lies below `quiet` or above `loud` takes its stand-ins without a logarithm; any
// other is computed as DecibelsOfMagnitudesKernel computes it, at the same place.
void DecibelsOfMagnitudesBetweenKernel(const float* a, float quiet, float loud, float* out, Size n)
{
    eachVector(n,
               [&](auto d, Size i)
               {
                   const auto m = hn::Abs(hn::LoadU(d, a + i));
                   const auto below = hn::Not(hn::Ge(m, hn::Set(d, quiet))); // NaN too
                   const auto above = hn::Gt(m, hn::Set(d, loud));
                   const auto lowest = hn::Set(d, std::numeric_limits<float>::lowest());
                   const auto largest = hn::Set(d, std::numeric_limits<float>::max());
                   const auto standIn = hn::IfThenElse(below, lowest, largest);
                   if (hn::AllTrue(d, hn::Or(below, above)))
                   {
                       hn::StoreU(standIn, d, out + i);
                       return;
                   }
                   auto x = guardedLanes(
                       d, m, [](auto e, auto v) { return isNormalPositive(e, v); },
                       [](auto e, auto v) { return hn::Log10(e, v); },
                       [](float v) { return v == 0.0f ? -std::numeric_limits<float>::infinity() : std::log10(v); });
                   x = hn::Mul(x, hn::Set(d, 20.0f));
                   x = clipLanes(d, x, std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max());
                   hn::StoreU(hn::IfThenElse(hn::Or(below, above), standIn, x), d, out + i);
               });
}

// ---- input checks ----

// x * 0 is a zero for every finite x and NaN for NaN and the infinities, and a NaN stays in a sum: one
// multiply-add per vector, no store. Four sums side by side, so that no add waits for the one before it.
bool AllFiniteKernel(const float* a, Size n)
{
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    const auto zero = hn::Zero(d);
    auto s0 = zero, s1 = zero, s2 = zero, s3 = zero;
    Size i = 0;
    for (; i + 4 * lanes <= n; i += 4 * lanes)
    {
        s0 = hn::MulAdd(hn::LoadU(d, a + i), zero, s0);
        s1 = hn::MulAdd(hn::LoadU(d, a + i + lanes), zero, s1);
        s2 = hn::MulAdd(hn::LoadU(d, a + i + 2 * lanes), zero, s2);
        s3 = hn::MulAdd(hn::LoadU(d, a + i + 3 * lanes), zero, s3);
    }
    for (; i + lanes <= n; i += lanes)
        s0 = hn::MulAdd(hn::LoadU(d, a + i), zero, s0);
    for (; i < n; ++i)
        if (!std::isfinite(a[i])) return false;
    const auto sum = hn::Add(hn::Add(s0, s1), hn::Add(s2, s3));
    return hn::AllFalse(d, hn::IsNaN(sum));
}

// The same sums over two channels side by side: two vectors of each per step.
bool AllFinitePairKernel(const float* a, const float* b, Size n)
{
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    const auto zero = hn::Zero(d);
    auto s0 = zero, s1 = zero, s2 = zero, s3 = zero;
    Size i = 0;
    for (; i + 2 * lanes <= n; i += 2 * lanes)
    {
        s0 = hn::MulAdd(hn::LoadU(d, a + i), zero, s0);
        s1 = hn::MulAdd(hn::LoadU(d, b + i), zero, s1);
        s2 = hn::MulAdd(hn::LoadU(d, a + i + lanes), zero, s2);
        s3 = hn::MulAdd(hn::LoadU(d, b + i + lanes), zero, s3);
    }
    for (; i + lanes <= n; i += lanes)
    {
        s0 = hn::MulAdd(hn::LoadU(d, a + i), zero, s0);
        s1 = hn::MulAdd(hn::LoadU(d, b + i), zero, s1);
    }
    for (; i < n; ++i)
        if (!std::isfinite(a[i]) || !std::isfinite(b[i])) return false;
    const auto sum = hn::Add(hn::Add(s0, s1), hn::Add(s2, s3));
    return hn::AllFalse(d, hn::IsNaN(sum));
}

// ---- stepped indices ----
// The result's first zero: what a reduction whose extreme is a zero of either sign returns.
HWY_INLINE float firstZero(const float* out, Size n)
{
    for (Size k = 0; k < n; ++k)
        if (out[k] == 0.0f) return out[k];
    return 0.0f;
}

// roundToNearest's and clipLanes' steps in one pass, the result's extremes kept as minValue and maxValue
// keep them: NaN never wins (and the clip leaves none unless a bound is NaN), a zero is the first one.
void RoundClipExtentKernel(const float* a, float low, float high, float* out, Size n, float& lowest, float& highest)
{
    const auto step = [low, high](auto d, auto x)
    {
        const auto t = hn::Trunc(x);
        const auto up = hn::Ge(hn::Abs(hn::Sub(x, t)), hn::Set(d, 0.5f));
        return clipLanes(d, hn::IfThenElse(up, hn::Add(t, hn::CopySign(hn::Set(d, 1.0f), x)), t), low, high);
    };
    const hn::ScalableTag<float> d;
    const Size lanes = hn::Lanes(d);
    auto least = hn::Set(d, std::numeric_limits<float>::max());
    auto most = hn::Set(d, std::numeric_limits<float>::lowest());
    Size i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        const auto y = step(d, hn::LoadU(d, a + i));
        hn::StoreU(y, d, out + i);
        least = hn::IfThenElse(hn::Lt(y, least), y, least);
        most = hn::IfThenElse(hn::Gt(y, most), y, most);
    }
    float lo = hn::GetLane(hn::MinOfLanes(d, least));
    float hi = hn::GetLane(hn::MaxOfLanes(d, most));
    const hn::CappedTag<float, 1> d1;
    for (; i < n; ++i)
    {
        const float y = hn::GetLane(step(d1, hn::LoadU(d1, a + i)));
        out[i] = y;
        lo = y < lo ? y : lo;
        hi = y > hi ? y : hi;
    }
    lowest = lo == 0.0f ? firstZero(out, n) : lo;
    highest = hi == 0.0f ? firstZero(out, n) : hi;
}
} // namespace Korvel::DSP::Vec::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace Korvel::DSP::Vec
{
namespace
{
// Where Highway keeps its choice of instruction set, found once. Its own dispatch asks the library for
// it at every call, and around that call each routine below saved and restored its arguments: some thirty
// instructions a call, where the engine makes dozens of short calls per 64-sample chunk. The choice itself
// is still read at every call, so a changed choice (the tests force each instruction set) takes effect.
std::atomic<const hwy::ChosenTarget*> chosen{nullptr};

// Out of line: inlined, its call made every routine save its registers around the fast path too.
[[gnu::noinline, gnu::cold]] const hwy::ChosenTarget& findChosenTarget()
{
    const hwy::ChosenTarget* found = &hwy::GetChosenTarget();
    chosen.store(found, std::memory_order_relaxed);
    return *found;
}

inline const hwy::ChosenTarget& chosenTarget()
{
    const hwy::ChosenTarget* known = chosen.load(std::memory_order_relaxed);
    return known != nullptr ? *known : findChosenTarget();
}
} // namespace

#undef HWY_DYNAMIC_DISPATCH
#define HWY_DYNAMIC_DISPATCH(FUNC_NAME) (*(HWY_DISPATCH_TABLE(FUNC_NAME)[chosenTarget().GetIndex()]))

HWY_EXPORT(ClearKernel);
HWY_EXPORT(FillKernel);
HWY_EXPORT(RampKernel);
HWY_EXPORT(AddKernel);
HWY_EXPORT(AddPairKernel);
HWY_EXPORT(SubtractKernel);
HWY_EXPORT(MultiplyKernel);
HWY_EXPORT(DivideKernel);
HWY_EXPORT(MultiplyAddKernel);
HWY_EXPORT(MaximumKernel);
HWY_EXPORT(MinimumKernel);
HWY_EXPORT(ScaleKernel);
HWY_EXPORT(OffsetKernel);
HWY_EXPORT(ScaleAddKernel);
HWY_EXPORT(ScaleAddScaledKernel);
HWY_EXPORT(ScaleAddScaledPairKernel);
HWY_EXPORT(ScaleOffsetKernel);
HWY_EXPORT(DivideByScalarKernel);
HWY_EXPORT(ScalarDivideByKernel);
HWY_EXPORT(AbsKernel);
HWY_EXPORT(PeakOfTwoKernel);
HWY_EXPORT(FractionalPartKernel);
HWY_EXPORT(TruncateKernel);
HWY_EXPORT(RoundToNearestKernel);
HWY_EXPORT(ClipKernel);
HWY_EXPORT(OffsetScaleKernel);
HWY_EXPORT(OffsetMultiplyKernel);
HWY_EXPORT(SigmoidKernel);
HWY_EXPORT(SigmoidPerElementKernel);
HWY_EXPORT(MoveInRangeKernel);
HWY_EXPORT(MoveOneValueInRangeKernel);
HWY_EXPORT(ZeroNonFiniteKernel);
HWY_EXPORT(ThresholdSignKernel);
HWY_EXPORT(SquaredMagnitudesKernel);
HWY_EXPORT(MaxValueKernel);
HWY_EXPORT(MinValueKernel);
HWY_EXPORT(MaxValueAndIndexKernel);
HWY_EXPORT(TableLookupInterpolatedKernel);
HWY_EXPORT(CubicRunKernel);
HWY_EXPORT(CubicRunPairKernel);
HWY_EXPORT(CosKernel);
HWY_EXPORT(SinKernel);
HWY_EXPORT(ExpKernel);
HWY_EXPORT(LogKernel);
HWY_EXPORT(Log10Kernel);
HWY_EXPORT(TanhKernel);
HWY_EXPORT(PowKernel);
HWY_EXPORT(PowScalarExponentKernel);
HWY_EXPORT(BiquadPairStereoKernel);
HWY_EXPORT(BiquadPairStereoKeptKernel);
HWY_EXPORT(BiquadPairStereoKeptClippedKernel);
HWY_EXPORT(BiquadCascadeDoubleKernel);
HWY_EXPORT(BiquadCascadeFloatKernel);
HWY_EXPORT(MoveInRangeByDepthKernel);
HWY_EXPORT(AnyMagnitudeAboveKernel);
HWY_EXPORT(AnyMagnitudeAbovePairKernel);
HWY_EXPORT(AddPairWhileAtMostKernel);
HWY_EXPORT(AllPositiveZeroKernel);
HWY_EXPORT(AllPositiveZeroPairKernel);
HWY_EXPORT(PhaseRampKernel);
HWY_EXPORT(LimitKernel);
HWY_EXPORT(LimitGroupedKernel);
HWY_EXPORT(LimitGroupedAddPairKernel);

void clear(float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(ClearKernel)(out, n);
}

void clear(double* out, Size n)
{
    VecReference::clear(out, n);
}

void fill(float* out, float value, Size n)
{
    HWY_DYNAMIC_DISPATCH(FillKernel)(out, value, n);
}

void fill(double* out, double value, Size n)
{
    VecReference::fill(out, value, n);
}

void ramp(float* out, float start, float step, Size n)
{
    HWY_DYNAMIC_DISPATCH(RampKernel)(out, start, step, n);
}

void copy(const float* in, float* out, Size n)
{
    VecReference::copy(in, out, n);
}

void floatToDouble(const float* in, double* out, Size n)
{
    VecReference::floatToDouble(in, out, n);
}

void doubleToFloat(const double* in, float* out, Size n)
{
    VecReference::doubleToFloat(in, out, n);
}

void add(const float* a, const float* b, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(AddKernel)(a, b, out, n);
}

void add(const double* a, const double* b, double* out, Size n)
{
    VecReference::add(a, b, out, n);
}

void addPair(const float* a0, const float* b0, float* out0, const float* a1, const float* b1, float* out1, Size n)
{
    HWY_DYNAMIC_DISPATCH(AddPairKernel)(a0, b0, out0, a1, b1, out1, n);
}

void subtract(const float* a, const float* b, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(SubtractKernel)(a, b, out, n);
}

void multiply(const float* a, const float* b, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(MultiplyKernel)(a, b, out, n);
}

void multiply(const double* a, const double* b, double* out, Size n)
{
    VecReference::multiply(a, b, out, n);
}

void divide(const float* a, const float* b, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(DivideKernel)(a, b, out, n);
}

void divide(const double* a, const double* b, double* out, Size n)
{
    VecReference::divide(a, b, out, n);
}

void multiplyAdd(const float* a, const float* b, const float* c, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(MultiplyAddKernel)(a, b, c, out, n);
}

void maximum(const float* a, const float* b, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(MaximumKernel)(a, b, out, n);
}

void minimum(const float* a, const float* b, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(MinimumKernel)(a, b, out, n);
}

void scale(const float* a, float s, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(ScaleKernel)(a, s, out, n);
}

void scale(const double* a, double s, double* out, Size n)
{
    VecReference::scale(a, s, out, n);
}

void offset(const float* a, float s, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(OffsetKernel)(a, s, out, n);
}

void offset(const double* a, double s, double* out, Size n)
{
    VecReference::offset(a, s, out, n);
}

void scaleAdd(const float* a, float s, const float* c, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(ScaleAddKernel)(a, s, c, out, n);
}

void scaleAddScaled(const float* a, float s, const float* b, float t, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(ScaleAddScaledKernel)(a, s, b, t, out, n);
}

void scaleAddScaledPair(const float* a0, float s0, const float* b0, float t0, float* out0, const float* a1,
                        float s1, const float* b1, float t1, float* out1, Size n)
{
    HWY_DYNAMIC_DISPATCH(ScaleAddScaledPairKernel)(a0, s0, b0, t0, out0, a1, s1, b1, t1, out1, n);
}

void scaleOffset(const float* a, float s, float o, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(ScaleOffsetKernel)(a, s, o, out, n);
}

void divideByScalar(const float* a, float s, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(DivideByScalarKernel)(a, s, out, n);
}

void scalarDivideBy(float s, const float* a, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(ScalarDivideByKernel)(s, a, out, n);
}

void abs(const float* a, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(AbsKernel)(a, out, n);
}

void peakOfTwo(const float* a, const float* b, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(PeakOfTwoKernel)(a, b, out, n);
}

void fractionalPart(const float* a, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(FractionalPartKernel)(a, out, n);
}

void clip(const float* a, float low, float high, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(ClipKernel)(a, low, high, out, n);
}

void offsetScale(const float* a, float o, float s, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(OffsetScaleKernel)(a, o, s, out, n);
}

void offsetMultiply(const float* a, float o, const float* b, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(OffsetMultiplyKernel)(a, o, b, out, n);
}

void sigmoid(const float* a, float c, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(SigmoidKernel)(a, c, out, n);
}

void sigmoid(const float* a, const float* c, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(SigmoidPerElementKernel)(a, c, out, n);
}

void moveInRange(const float* a, const float* b, const RangeMap& map, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(MoveInRangeKernel)(a, b, map, out, n);
}

void moveInRange(float a, const float* b, const RangeMap& map, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(MoveOneValueInRangeKernel)(a, b, map, out, n);
}

void zeroNonFinite(const float* a, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(ZeroNonFiniteKernel)(a, out, n);
}

void thresholdSign(const float* a, float threshold, float value, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(ThresholdSignKernel)(a, threshold, value, out, n);
}

float maxValue(const float* a, Size n)
{
    return HWY_DYNAMIC_DISPATCH(MaxValueKernel)(a, n);
}

float minValue(const float* a, Size n)
{
    return HWY_DYNAMIC_DISPATCH(MinValueKernel)(a, n);
}

void maxValueAndIndex(const float* a, Size n, float& value, Size& index)
{
    HWY_DYNAMIC_DISPATCH(MaxValueAndIndexKernel)(a, n, value, index);
}

void zeroCrossings(const float* a, Size n, Size maxCount, Size& lastIndex, Size& count)
{
    VecReference::zeroCrossings(a, n, maxCount, lastIndex, count);
}

void runningSum(const float* a, float s, float* out, Size n)
{
    VecReference::runningSum(a, s, out, n);
}

void tableLookupInterpolated(const float* a, float scale, float offset, const float* table, Size tableSize,
                             float* out, Size n)
{
    if (tableSize == 0)
        VecReference::tableLookupInterpolated(a, scale, offset, table, tableSize, out, n);
    else
        HWY_DYNAMIC_DISPATCH(TableLookupInterpolatedKernel)(a, scale, offset, table, tableSize, out, n);
}

void cubicRun(const float* newest, float f, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(CubicRunKernel)(newest, f, out, n);
}

void cubicRunPair(const float* newest0, float f0, float* out0, const float* newest1, float f1, float* out1,
                  Size n)
{
    HWY_DYNAMIC_DISPATCH(CubicRunPairKernel)(newest0, f0, out0, newest1, f1, out1, n);
}

void biquad(const float* in, float* out, const float coefficients[5], Size n)
{
    VecReference::biquad(in, out, coefficients, n);
}

void biquad(const double* in, double* out, const double coefficients[5], Size n)
{
    VecReference::biquad(in, out, coefficients, n);
}

void biquadPairStereo(float* a, float* b, const double coefficients[20], double history[16], Size n)
{
    HWY_DYNAMIC_DISPATCH(BiquadPairStereoKernel)(a, b, coefficients, history, n);
}

void biquadPairStereoKept(float* a, float* b, const double coefficients[20], double history[16], Size n)
{
    HWY_DYNAMIC_DISPATCH(BiquadPairStereoKeptKernel)(a, b, coefficients, history, n);
}

void biquadPairStereoKeptClipped(float* a, float* b, const double coefficients[20], double history[16],
                                 float low, float high, Size n)
{
    HWY_DYNAMIC_DISPATCH(BiquadPairStereoKeptClippedKernel)(a, b, coefficients, history, low, high, n);
}

HWY_EXPORT(BiquadStereoKeptKernel);
HWY_EXPORT(BiquadStereoKeptClipScaleOffsetKernel);

void biquadStereoKept(float* a, float* b, const double coefficients[10], double history[8], Size n)
{
    // Overlapping channels run one after the other, as the reference runs them.
    if (a + n > b && b + n > a)
        VecReference::biquadStereoKept(a, b, coefficients, history, n);
    else
        HWY_DYNAMIC_DISPATCH(BiquadStereoKeptKernel)(a, b, coefficients, history, n);
}

void biquadStereoKeptClipScaleOffset(float* a, float* b, const double coefficients[10], double history[8], float low,
                                     float high, float s, float o, Size n)
{
    if (a + n > b && b + n > a)
        VecReference::biquadStereoKeptClipScaleOffset(a, b, coefficients, history, low, high, s, o, n);
    else
        HWY_DYNAMIC_DISPATCH(BiquadStereoKeptClipScaleOffsetKernel)(a, b, coefficients, history, low, high, s, o, n);
}

namespace
{
// Two lanes (or four floats) the kernels run; channels sharing samples must run one after the other.
bool fitsLanes(float* const* channels, Size lanes, bool four)
{
    if (lanes != 2 && !(four && lanes == 4)) return false;
    for (Size i = 0; i < lanes; ++i)
        for (Size j = i + 1; j < lanes; ++j)
            if (channels[i] == channels[j]) return false;
    return true;
}
} // namespace

void biquadCascade(float* const* channels, Size lanes, const double* coefficients, double* history, Size sections,
                   Size n)
{
    if (fitsLanes(channels, lanes, false))
        HWY_DYNAMIC_DISPATCH(BiquadCascadeDoubleKernel)(channels, lanes, coefficients, history, sections, n);
    else
        VecReference::biquadCascade(channels, lanes, coefficients, history, sections, n);
}

void biquadCascade(float* const* channels, Size lanes, const float* coefficients, float* history, Size sections,
                   Size n)
{
    if (fitsLanes(channels, lanes, true))
        HWY_DYNAMIC_DISPATCH(BiquadCascadeFloatKernel)(channels, lanes, coefficients, history, sections, n);
    else
        VecReference::biquadCascade(channels, lanes, coefficients, history, sections, n);
}

void firDecimate(const float* in, Size decimation, const float* filter, Size taps, float* out, Size n)
{
    VecReference::firDecimate(in, decimation, filter, taps, out, n);
}

void slidingWindowMaximum(const float* in, float* out, Size n, Size window)
{
    VecReference::slidingWindowMaximum(in, out, n, window);
}

void hannWindow(float* out, Size n, bool normalised)
{
    VecReference::hannWindow(out, n, normalised);
}

void squaredMagnitudes(const float* re, const float* im, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(SquaredMagnitudesKernel)(re, im, out, n);
}

void cos(const float* a, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(CosKernel)(a, out, n);
}

void sin(const float* a, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(SinKernel)(a, out, n);
}

void exp(const float* a, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(ExpKernel)(a, out, n);
}

void log(const float* a, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(LogKernel)(a, out, n);
}

void log10(const float* a, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(Log10Kernel)(a, out, n);
}

void pow(const float* base, const float* exponent, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(PowKernel)(base, exponent, out, n);
}

void powScalarExponent(const float* base, float exponent, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(PowScalarExponentKernel)(base, exponent, out, n);
}

void tanh(const float* a, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(TanhKernel)(a, out, n);
}

void truncate(const float* a, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(TruncateKernel)(a, out, n);
}

void roundToNearest(const float* a, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(RoundToNearestKernel)(a, out, n);
}

void cos(const double* a, double* out, Size n)
{
    VecReference::cos(a, out, n);
}

void sin(const double* a, double* out, Size n)
{
    VecReference::sin(a, out, n);
}

void sqrt(const double* a, double* out, Size n)
{
    VecReference::sqrt(a, out, n);
}

float exp10(float x)
{
    return VecReference::exp10(x);
}

double exp10(double x)
{
    return VecReference::exp10(x);
}

// ---- loop effects ----
HWY_EXPORT(GrainHeadsKernel);

void grainHeads(float start, float step, const float* grain, float grainValue, float halfTurn, float* delayA,
                float* delayB, float* windowA, float* windowB, Size n)
{
    HWY_DYNAMIC_DISPATCH(GrainHeadsKernel)(start, step, grain, grainValue, halfTurn, delayA, delayB, windowA, windowB,
                                           n);
}

// ---- delay reads ----
HWY_EXPORT(LinearReadKernel);
HWY_EXPORT(CubicReadKernel);

void linearRead(const float* delay, const CircularRead& read, const float* table, Size tableSize, float* out, Size n)
{
    if (tableSize == 0)
        VecReference::linearRead(delay, read, table, tableSize, out, n);
    else
        HWY_DYNAMIC_DISPATCH(LinearReadKernel)(delay, read, table, tableSize, out, n);
}

void cubicRead(const float* delay, const CircularRead& read, const float* table, Size tableSize, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(CubicReadKernel)(delay, read, table, tableSize, out, n);
}

HWY_EXPORT(SmoothOnePolePairKernel);

void smoothOnePolePair(float* a, float* b, const double rates[2], double states[2], Size n)
{
    // Overlapping channels keep the reference's order of reads and writes.
    if (a + n > b && b + n > a)
        VecReference::smoothOnePolePair(a, b, rates, states, n);
    else
        HWY_DYNAMIC_DISPATCH(SmoothOnePolePairKernel)(a, b, rates, states, n);
}
HWY_EXPORT(DecibelsOfPeaksKernel);
HWY_EXPORT(TanhDriveKernel);
HWY_EXPORT(DecibelsOfMagnitudesKernel);
HWY_EXPORT(IncrementsOfTimesKernel);
HWY_EXPORT(TanhDrivePerElementKernel);
HWY_EXPORT(MultiplyAddMultipliedKernel);
HWY_EXPORT(MultiplySubtractMultipliedKernel);

void decibelsOfPeaks(const float* a, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(DecibelsOfPeaksKernel)(a, out, n);
}

void decibelsOfMagnitudes(const float* a, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(DecibelsOfMagnitudesKernel)(a, out, n);
}

void incrementsOfTimes(const float* ms, float rate, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(IncrementsOfTimesKernel)(ms, rate, out, n);
}

void tanhDrive(const float* a, float k, float normaliser, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(TanhDriveKernel)(a, k, normaliser, out, n);
}

void tanhDrive(const float* a, const float* drive, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(TanhDrivePerElementKernel)(a, drive, out, n);
}

void multiplyAddMultiplied(const float* a, const float* b, const float* c, const float* d, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(MultiplyAddMultipliedKernel)(a, b, c, d, out, n);
}

void multiplySubtractMultiplied(const float* a, const float* b, const float* c, const float* d, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(MultiplySubtractMultipliedKernel)(a, b, c, d, out, n);
}

// ---- level checks ----
bool anyMagnitudeAbove(const float* a, float bound, Size n)
{
    return HWY_DYNAMIC_DISPATCH(AnyMagnitudeAboveKernel)(a, bound, n);
}

bool anyMagnitudeAbovePair(const float* a, const float* b, float bound, Size n)
{
    return HWY_DYNAMIC_DISPATCH(AnyMagnitudeAbovePairKernel)(a, b, bound, n);
}

Size addPairWhileAtMost(const float* a0, const float* b0, float* out0, const float* a1, const float* b1, float* out1,
                        float bound, Size n)
{
    return HWY_DYNAMIC_DISPATCH(AddPairWhileAtMostKernel)(a0, b0, out0, a1, b1, out1, bound, n);
}

bool allPositiveZero(const float* a, Size n)
{
    return HWY_DYNAMIC_DISPATCH(AllPositiveZeroKernel)(a, n);
}

bool allPositiveZeroPair(const float* a, const float* b, Size n)
{
    return HWY_DYNAMIC_DISPATCH(AllPositiveZeroPairKernel)(a, b, n);
}

// ---- modulation sources ----

void phaseRamp(const float* f, float perHertz, float start, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(PhaseRampKernel)(f, perHertz, start, out, n);
}

// ---- modulation routes ----

void moveInRangeByDepth(float a, const float* src, const Depth& depth, const RangeMap& map, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(MoveInRangeByDepthKernel)(nullptr, a, src, CurvedDepth{depth}, false, map, out, n);
}

void moveInRangeByDepth(const float* a, const float* src, const Depth& depth, const RangeMap& map, float* out,
                        Size n)
{
    HWY_DYNAMIC_DISPATCH(MoveInRangeByDepthKernel)(a, 0.0f, src, CurvedDepth{depth}, false, map, out, n);
}

void moveInRangeByDepth(float a, const float* src, const float* amount, const Depth& depth, const RangeMap& map,
                        float* out, Size n)
{
    CurvedDepth d{depth};
    d.amounts = amount;
    HWY_DYNAMIC_DISPATCH(MoveInRangeByDepthKernel)(nullptr, a, src, d, false, map, out, n);
}

void moveInRangeByDepth(const float* a, const float* src, const float* amount, const Depth& depth,
                        const RangeMap& map, float* out, Size n)
{
    CurvedDepth d{depth};
    d.amounts = amount;
    HWY_DYNAMIC_DISPATCH(MoveInRangeByDepthKernel)(a, 0.0f, src, d, false, map, out, n);
}

void moveInRangeByCurvedDepth(float a, const float* src, const CurvedDepth& depth, const RangeMap& map, float* out,
                              Size n)
{
    HWY_DYNAMIC_DISPATCH(MoveInRangeByDepthKernel)(nullptr, a, src, depth, true, map, out, n);
}

void moveInRangeByCurvedDepth(const float* a, const float* src, const CurvedDepth& depth, const RangeMap& map,
                              float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(MoveInRangeByDepthKernel)(a, 0.0f, src, depth, true, map, out, n);
}

void moveInRangeByRouteDepth(const float* a, float base, const float* src, const CurvedDepth& depth, bool curved,
                             const RangeMap& map, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(MoveInRangeByDepthKernel)(a, a != nullptr ? 0.0f : base, src, depth, curved, map, out, n);
}

// ---- shifter carriers ----
HWY_EXPORT(QuadratureCarriersKernel);

void quadratureCarriers(const float* p, float turn, float* cosine, float* sine, Size n)
{
    HWY_DYNAMIC_DISPATCH(QuadratureCarriersKernel)(p, turn, cosine, sine, n);
}

// ---- gate ----
HWY_EXPORT(GatePairKernel);

void gatePair(const GateLane lanes[2], const float gains[2], float zeroThreshold, bool closed[2], float gain[2], Size n)
{
    HWY_DYNAMIC_DISPATCH(GatePairKernel)(lanes, gains, zeroThreshold, closed, gain, n);
}

// ---- limiter ----

LimiterGlide::LimiterGlide(float c) : increment(c)
{
    const double q = 1.0 - static_cast<double>(c);
    double at = 1.0;
    for (Size l = 0; l < kLength; ++l)
    {
        at *= q;
        if (l < 4) power[l] = at;
        lessOne[l] = static_cast<float>(at - 1.0);
    }
    whole = at;
    wholeLessOne = at - 1.0;
}

float limit(float* const* channels, Size count, const LimiterStep& step, float state, Size n)
{
    if (count == 0) return state;
    if (count > kMaxLimiterChannels) return VecReference::limit(channels, count, step, state, n);
    return HWY_DYNAMIC_DISPATCH(LimitKernel)(channels, count, step, state, n);
}

float limitGrouped(float* const* channels, Size count, const LimiterStep& step, float state, Size n,
                   LimiterRun* carried)
{
    if (count == 0)
    {
        if (carried != nullptr) carried->held = false;
        return state;
    }
    if (count > kMaxLimiterChannels)
        return VecReference::limitGrouped(channels, count, step, state, n, carried);
    return HWY_DYNAMIC_DISPATCH(LimitGroupedKernel)(channels, count, step, state, n, carried);
}

Size limitGroupedAddPair(float* wet0, const float* dry0, float* out0, float* wet1, const float* dry1, float* out1,
                         const LimiterStep& step, float& state, Size n, LimiterRun& carried, bool keepWet)
{
    return HWY_DYNAMIC_DISPATCH(LimitGroupedAddPairKernel)(wet0, dry0, out0, wet1, dry1, out1, step, &state, n,
                                                           &carried, keepWet);
}

// ---- modulation ----
HWY_EXPORT(CubeKernel);
HWY_EXPORT(PowThreeHalvesKernel);

void cube(const float* a, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(CubeKernel)(a, out, n);
}

void powThreeHalves(const float* a, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(PowThreeHalvesKernel)(a, out, n);
}

// ---- drive ----
HWY_EXPORT(TanhDriveNormalisersKernel);
HWY_EXPORT(TanhDriveNormalisedKernel);
HWY_EXPORT(TanhDriveOfLevelsKernel);

void tanhDrive(const float* a, const float* drive, float* out, float* normalisers, Size n)
{
    HWY_DYNAMIC_DISPATCH(TanhDriveNormalisersKernel)(a, drive, out, normalisers, n);
}

void tanhDriveNormalised(const float* a, const float* drive, const float* normalisers, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(TanhDriveNormalisedKernel)(a, drive, normalisers, out, n);
}

void tanhDriveOfLevels(const float* a, const float* level, float scale, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(TanhDriveOfLevelsKernel)(a, level, scale, out, n);
}
// ---- modulator sources ----
HWY_EXPORT(FollowEnvelopeKernel);
HWY_EXPORT(GateRampKernel);
HWY_EXPORT(CosOfScaledKernel);
HWY_EXPORT(ClipScaleOffsetKernel);
HWY_EXPORT(OffsetFractionalPartKernel);
HWY_EXPORT(AddFractionalPartKernel);

void offsetFractionalPart(const float* a, float o, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(OffsetFractionalPartKernel)(a, o, out, n);
}
void addFractionalPart(const float* a, const float* b, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(AddFractionalPartKernel)(a, b, out, n);
}

HWY_EXPORT(RampFractionalPartKernel);
HWY_EXPORT(ScaleOffsetFractionalPartKernel);

void rampFractionalPart(const float* a, float p, float q, const float* b, float r, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(RampFractionalPartKernel)(a, p, q, b, r, out, n);
}
void scaleOffsetFractionalPart(const float* a, float s, float o, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(ScaleOffsetFractionalPartKernel)(a, s, o, out, n);
}

void cosOfScaled(const float* a, float s, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(CosOfScaledKernel)(a, s, out, n);
}
void clipScaleOffset(const float* a, float low, float high, float s, float o, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(ClipScaleOffsetKernel)(a, low, high, s, o, out, n);
}

float followEnvelope(float* e, const float* rise, Size riseStride, const float* fall, Size fallStride,
                     float zeroThreshold, float state, Size n)
{
    return HWY_DYNAMIC_DISPATCH(FollowEnvelopeKernel)(e, rise, riseStride, fall, fallStride, zeroThreshold, state, n);
}
void gateRamp(const float* level, const LaneSamples& threshold, const LaneSamples& hysteresis, const LaneSamples& up,
              const LaneSamples& down, const float gains[2], float zeroThreshold, bool& closed, float& gain, float* out,
              Size n)
{
    HWY_DYNAMIC_DISPATCH(GateRampKernel)(level, threshold, hysteresis, up, down, gains, zeroThreshold, closed, gain,
                                         out, n);
}

// ---- pitch shifter reads ----
HWY_EXPORT(WindowedReadPairKernel);

void windowedReadPair(const float* delayA, const float* delayB, const float* windowA, const float* windowB,
                      float samplesPerMs, const CircularRead& read, const float* table, Size tableSize, float* out,
                      Size n)
{
    HWY_DYNAMIC_DISPATCH(WindowedReadPairKernel)(delayA, delayB, windowA, windowB, samplesPerMs, read, table,
                                                 tableSize, out, n);
}

// ---- gate levels ----
HWY_EXPORT(DecibelsOfMagnitudesBetweenKernel);

void decibelsOfMagnitudesBetween(const float* a, float quiet, float loud, float* out, Size n)
{
    HWY_DYNAMIC_DISPATCH(DecibelsOfMagnitudesBetweenKernel)(a, quiet, loud, out, n);
}

// ---- input checks ----
HWY_EXPORT(AllFiniteKernel);

bool allFinite(const float* a, Size n)
{
    return HWY_DYNAMIC_DISPATCH(AllFiniteKernel)(a, n);
}

HWY_EXPORT(AllFinitePairKernel);

bool allFinitePair(const float* a, const float* b, Size n)
{
    return HWY_DYNAMIC_DISPATCH(AllFinitePairKernel)(a, b, n);
}

// ---- stepped indices ----
HWY_EXPORT(RoundClipExtentKernel);

void roundClipExtent(const float* a, float low, float high, float* out, Size n, float& lowest, float& highest)
{
    HWY_DYNAMIC_DISPATCH(RoundClipExtentKernel)(a, low, high, out, n, lowest, highest);
}
} // namespace Korvel::DSP::Vec
#endif // HWY_ONCE
