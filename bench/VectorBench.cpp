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
constexpr std::size_t kN = 4096;

std::vector<float> noise(std::size_t n, float lo = -1.0f, float hi = 1.0f)
{
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> d(lo, hi);
    std::vector<float> v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}

#define SCALAR __attribute__((noinline, optimize("no-tree-vectorize")))

SCALAR void scalarMultiplyAdd(const float* a, const float* b, const float* c, float* o, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        o[i] = a[i] * b[i] + c[i];
}
SCALAR void scalarClip(const float* a, float lo, float hi, float* o, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        o[i] = std::min(std::max(a[i], lo), hi);
}
SCALAR float scalarMax(const float* a, std::size_t n)
{
    float m = a[0];
    for (std::size_t i = 1; i < n; ++i)
        m = std::max(m, a[i]);
    return m;
}
SCALAR void scalarTable(const float* a, const float* t, std::size_t size, float* o, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
    {
        const float p = a[i];
        if (!(p > 0.0f))
            o[i] = t[0];
        else if (p >= size - 1)
            o[i] = t[size - 1];
        else
        {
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
    auto a = noise(kN + 2);
    std::vector<double> x(a.begin(), a.end()), y(kN + 2, 0.0);
    const double c[5] = {0.0046, 0.0092, 0.0046, -1.799, 0.8177};
    for (auto _ : s)
    {
        Vec::biquad(x.data(), y.data(), c, kN);
        benchmark::DoNotOptimize(y.data());
    }
}
static void SlidingMax_Vec(benchmark::State& s)
{
    const std::size_t w = static_cast<std::size_t>(s.range(0));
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
    Korvel::DSP::Fft fft(kN);
    auto re = noise(kN), im = noise(kN);
    for (auto _ : s)
    {
        fft.forward(re.data(), im.data());
        benchmark::DoNotOptimize(re.data());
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
BENCHMARK(SlidingMax_Vec)->Arg(8)->Arg(512);
BENCHMARK(SlidingMax_Scalar)->Arg(8)->Arg(512);
BENCHMARK(Fft4096);
