// Our vector layer against the same loop with vectorisation switched off, per routine family.
#include "dsp/vector/Fft.h"
#include "dsp/vector/Vec.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace Vec = Korvel::DSP::Vec;

namespace
{
// A power of two, 2^12, and also the transform length in Fft4096.
constexpr std::size_t kN = 4096;

// The seed is fixed, so runs are repeatable, and calls with the same length and range return
// identical data: a, b and c of the element-wise benchmarks hold the same values.
std::vector<float> noise(std::size_t n, float lo = -1.0f, float hi = 1.0f)
{
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> d(lo, hi);
    std::vector<float> v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}

// GCC attributes: the first keeps the loop in a function of its own, so it can't be merged into a
// caller built with other options; the second turns the tree vectoriser off for that function.
#define SCALAR __attribute__((noinline, optimize("no-tree-vectorize")))

SCALAR void scalarMultiplyAdd(const float* a, const float* b, const float* c, float* o, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        o[i] = a[i] * b[i] + c[i];
}
// The lower limit is applied first, so hi wins if lo is greater than hi. A NaN fails both
// comparisons and comes out as NaN.
SCALAR void scalarClip(const float* a, float lo, float hi, float* o, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        o[i] = std::min(std::max(a[i], lo), hi);
}
// Starts from the first element, so n must be at least 1.
SCALAR float scalarMax(const float* a, std::size_t n)
{
    float m = a[0];
    for (std::size_t i = 1; i < n; ++i)
        m = std::max(m, a[i]);
    return m;
}
// Reads the table at fractional positions, blending two neighbours linearly and holding the end
// values outside the table. The table must have at least one entry.
SCALAR void scalarTable(const float* a, const float* t, std::size_t size, float* o, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
    {
        const float p = a[i];
        // Written as a negation so that NaN takes this branch along with zero and negative
        // positions, and never reaches the conversion to an index.
        if (!(p > 0.0f))
            o[i] = t[0];
        else if (p >= size - 1)
            o[i] = t[size - 1];
        else
        {
            // Here 0 < p < size - 1, so q + 1 is still inside the table. For p = 2.25, q is 2 and
            // f is 0.25, giving t[2] + 0.25 * (t[3] - t[2]).
            const std::size_t q = static_cast<std::size_t>(p);
            const float f = p - q;
            o[i] = t[q] + f * (t[q + 1] - t[q]);
        }
    }
}
SCALAR void scalarTanh(const float* a, float* o, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        o[i] = std::tanh(a[i]);
}
// Searches each window afresh, so the work grows with n times w: 4096 outputs take 28,672
// comparisons at w = 8 and 2,093,056 at w = 512. The window looks forward from k, so `in` must
// hold n + w - 1 values.
SCALAR void scalarSlidingMax(const float* in, float* out, std::size_t n, std::size_t w)
{
    for (std::size_t k = 0; k < n; ++k)
    {
        float m = in[k];
        for (std::size_t j = k + 1; j < k + w; ++j)
            m = std::max(m, in[j]);
        out[k] = m;
    }
}
} // namespace

static void ElementWise_Vec(benchmark::State& s)
{
    auto a = noise(kN), b = noise(kN), c = noise(kN), o = noise(kN);
    for (auto _ : s)
    {
        Vec::multiplyAdd(a.data(), b.data(), c.data(), o.data(), kN);
        // Makes the result count as used, so the compiler can't drop the work. The other
        // benchmarks do this for the same reason.
        benchmark::DoNotOptimize(o.data());
    }
}
static void ElementWise_Scalar(benchmark::State& s)
{
    auto a = noise(kN), b = noise(kN), c = noise(kN), o = noise(kN);
    for (auto _ : s)
    {
        scalarMultiplyAdd(a.data(), b.data(), c.data(), o.data(), kN);
        benchmark::DoNotOptimize(o.data());
    }
}
static void Clip_Vec(benchmark::State& s)
{
    // Noise between -1 and 1 against limits of 0.5 means that about half the samples are clipped.
    auto a = noise(kN), o = noise(kN);
    for (auto _ : s)
    {
        Vec::clip(a.data(), -0.5f, 0.5f, o.data(), kN);
        benchmark::DoNotOptimize(o.data());
    }
}
static void Clip_Scalar(benchmark::State& s)
{
    auto a = noise(kN), o = noise(kN);
    for (auto _ : s)
    {
        scalarClip(a.data(), -0.5f, 0.5f, o.data(), kN);
        benchmark::DoNotOptimize(o.data());
    }
}
static void Reduction_Vec(benchmark::State& s)
{
    auto a = noise(kN);
    for (auto _ : s)
        benchmark::DoNotOptimize(Vec::maxValue(a.data(), kN));
}
static void Reduction_Scalar(benchmark::State& s)
{
    auto a = noise(kN);
    for (auto _ : s)
        benchmark::DoNotOptimize(scalarMax(a.data(), kN));
}
static void TableLookup_Vec(benchmark::State& s)
{
    // Positions stay below 4000 in a table of 4096, so neither benchmark of this pair reaches the
    // upper end of the table.
    auto a = noise(kN, 0.0f, 4000.0f), t = noise(4096), o = noise(kN);
    for (auto _ : s)
    {
        Vec::tableLookupInterpolated(a.data(), 1.0f, 0.0f, t.data(), t.size(), o.data(), kN);
        benchmark::DoNotOptimize(o.data());
    }
}
static void TableLookup_Scalar(benchmark::State& s)
{
    auto a = noise(kN, 0.0f, 4000.0f), t = noise(4096), o = noise(kN);
    for (auto _ : s)
    {
        scalarTable(a.data(), t.data(), t.size(), o.data(), kN);
        benchmark::DoNotOptimize(o.data());
    }
}
static void Transcendental_Vec(benchmark::State& s)
{
    // At 3 tanh is about 0.995, so the inputs cover the curve from its centre to near saturation.
    auto a = noise(kN, -3.0f, 3.0f), o = noise(kN);
    for (auto _ : s)
    {
        Vec::tanh(a.data(), o.data(), kN);
        benchmark::DoNotOptimize(o.data());
    }
}
static void Transcendental_Scalar(benchmark::State& s)
{
    auto a = noise(kN, -3.0f, 3.0f), o = noise(kN);
    for (auto _ : s)
    {
        scalarTanh(a.data(), o.data(), kN);
        benchmark::DoNotOptimize(o.data());
    }
}
static void Biquad_Vec(benchmark::State& s)
{
    // Two extra elements at the front for the filter's history; the kN samples follow from element
    // 2. The output starts with a history of zeros.
    auto a = noise(kN + 2);
    std::vector<double> x(a.begin(), a.end()), y(kN + 2, 0.0);
    const double c[5] = {0.0046, 0.0092, 0.0046, -1.799, 0.8177};
    for (auto _ : s)
    {
        Vec::biquad(x.data(), y.data(), c, kN);
        benchmark::DoNotOptimize(y.data());
    }
}
// Sections in lanes over a 64-sample chunk, as the loop runs them: two channels of one low-pass section in
// double lanes (range 0), or the shifter's two channels' in-phase and quadrature paths of two all-pass
// sections each in four float lanes (range 1). Serial: each sample waits on the one before.
static void BiquadCascade_Vec(benchmark::State& s)
{
    constexpr std::size_t n = 64;
    const bool shifter = s.range(0) == 1;
    // Each lane is an independent signal with its own buffer, and `channels` collects the pointers
    // that the cascade takes.
    const std::size_t lanes = shifter ? 4 : 2, sections = shifter ? 2 : 1;
    std::vector<std::vector<float>> audio(lanes);
    std::vector<float*> channels(lanes);
    for (std::size_t i = 0; i < lanes; ++i)
    {
        audio[i] = noise(n);
        channels[i] = audio[i].data();
    }
    const double low[5] = {0.0046, 0.0092, 0.0046, -1.799, 0.8177};
    const float pass[2][5] = {{-0.260502f, 0.02568f, 1.0f, 0.02569f, -0.260502f},
                              {0.870686f, -1.8685f, 1.0f, -1.8685f, 0.870686f}};
    // Five coefficients and four history values per section and lane. With 2 lanes and one section
    // that is 10 and 8; with 4 lanes and two sections it is 40 and 32.
    std::vector<double> lowSet(5 * lanes), lowHistory(4 * lanes, 0.0);
    std::vector<float> passSet(10 * lanes), passHistory(8 * lanes, 0.0f);
    for (std::size_t i = 0; i < lanes; ++i)
        for (std::size_t j = 0; j < 5; ++j)
        {
            // Coefficients are interleaved by lane: all lanes' first coefficient, then all lanes'
            // second, and so on. Every lane gets the same filter.
            lowSet[j * lanes + i] = low[j];
            for (std::size_t k = 0; k < 2; ++k)
                passSet[(5 * k + j) * lanes + i] = pass[k][j];
        }
    for (auto _ : s)
    {
        // The coefficient type differs between the branches, float here and double below. The
        // histories live outside the loop, so the filter state carries over from one iteration to
        // the next.
        if (shifter)
            Vec::biquadCascade(channels.data(), lanes, passSet.data(), passHistory.data(), sections, n);
        else
            Vec::biquadCascade(channels.data(), lanes, lowSet.data(), lowHistory.data(), sections, n);
        benchmark::DoNotOptimize(audio[0].data());
    }
}
static void SlidingMax_Vec(benchmark::State& s)
{
    const std::size_t w = static_cast<std::size_t>(s.range(0));
    // The last window starts at kN - 1 and ends at kN + w - 2, so kN + w values cover it with one
    // to spare.
    auto a = noise(kN + w), o = noise(kN);
    for (auto _ : s)
    {
        Vec::slidingWindowMaximum(a.data(), o.data(), kN, w);
        benchmark::DoNotOptimize(o.data());
    }
}
static void SlidingMax_Scalar(benchmark::State& s)
{
    const std::size_t w = static_cast<std::size_t>(s.range(0));
    auto a = noise(kN + w), o = noise(kN);
    for (auto _ : s)
    {
        scalarSlidingMax(a.data(), o.data(), kN, w);
        benchmark::DoNotOptimize(o.data());
    }
}
static void Fft4096(benchmark::State& s)
{
    // Constructed before the loop, so its setup is not part of the transform's time.
    Korvel::DSP::Fft fft(kN);
    auto re = noise(kN), im = noise(kN);
    for (auto _ : s)
    {
        fft.forward(re.data(), im.data());
        benchmark::DoNotOptimize(re.data());
    }
}
// The input's clean-up at a host block's length: reading for a value that is not finite, against
// cleaning in place (what every block that plays something did before it read first).
static void InputCheck_AllFinite(benchmark::State& s)
{
    const auto n = static_cast<std::size_t>(s.range(0));
    auto a = noise(n);
    for (auto _ : s)
    {
        // The noise is all finite, so no early answer is possible and the entire block has to be
        // examined. ClobberMemory makes the compiler assume that the data may have changed, so the
        // check can't be moved out of the loop.
        benchmark::DoNotOptimize(Vec::allFinite(a.data(), n));
        benchmark::ClobberMemory();
    }
}
static void InputCheck_ZeroNonFinite(benchmark::State& s)
{
    const auto n = static_cast<std::size_t>(s.range(0));
    auto a = noise(n);
    for (auto _ : s)
    {
        // Source and destination are the same buffer, and with finite noise there is nothing to
        // replace: this is the cost of the ordinary case.
        Vec::zeroNonFinite(a.data(), a.data(), n);
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
}
// The envelope follower's one-pole smoothing over a block of peaks (held attack and release increments): one
// sample after another, so its time is the chain of each step's arithmetic. The peaks are copied in each round.
static void FollowEnvelope_Vec(benchmark::State& s)
{
    const auto n = static_cast<std::size_t>(s.range(0));
    const auto peaks = noise(n, 0.0f, 1.0f);
    std::vector<float> e(n);
    // The rise is 40 times the fall, so the follower climbs quickly and falls back slowly.
    const float rise = 0.02f, fall = 0.0005f;
    float state = 0.3f;
    for (auto _ : s)
    {
        // followEnvelope overwrites its input, so without this copy the next round would smooth an
        // envelope that is already smoothed.
        Vec::copy(peaks.data(), e.data(), n);
        // The returned state feeds the next call, as if the blocks followed one another in a
        // stream, and it ties each round to the one before.
        state = Vec::followEnvelope(e.data(), &rise, 0, &fall, 0, 0.00005f, state, n);
        benchmark::DoNotOptimize(e.data());
        benchmark::DoNotOptimize(state);
    }
}

BENCHMARK(ElementWise_Vec);
BENCHMARK(ElementWise_Scalar);
BENCHMARK(Clip_Vec);
BENCHMARK(Clip_Scalar);
BENCHMARK(Reduction_Vec);
BENCHMARK(Reduction_Scalar);
BENCHMARK(TableLookup_Vec);
BENCHMARK(TableLookup_Scalar);
BENCHMARK(Transcendental_Vec);
BENCHMARK(Transcendental_Scalar);
BENCHMARK(Biquad_Vec);
// Argument 0 selects the low-pass in double lanes, 1 the all-pass pair in float lanes.
BENCHMARK(BiquadCascade_Vec)->Arg(0)->Arg(1);
// The same two window lengths for both versions, so their results can be compared pair by pair.
BENCHMARK(SlidingMax_Vec)->Arg(8)->Arg(512);
BENCHMARK(SlidingMax_Scalar)->Arg(8)->Arg(512);
BENCHMARK(Fft4096);
BENCHMARK(InputCheck_AllFinite)->Arg(64)->Arg(512);
BENCHMARK(InputCheck_ZeroNonFinite)->Arg(64)->Arg(512);
BENCHMARK(FollowEnvelope_Vec)->Arg(64)->Arg(512);
