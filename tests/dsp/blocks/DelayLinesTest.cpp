#include "dsp/blocks/DelayLine.h"
#include "dsp/blocks/DelayRead.h"
#include "dsp/blocks/DelayWrite.h"
#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
// At 64 kHz a millisecond is exactly 64 samples in float, so whole-sample delays stay whole.
constexpr float kExactRate = 64000.0f;

// A head reading a store that a test writes: per chunk, read then write, as every owner does.
struct HeadOverStore
{
    HeadOverStore(std::int32_t mode, float rate, float storeMs)
        : head(std::make_shared<DelayRead>()), kit(head, 1, rate)
    {
        head->interpolationMode = mode;
        store.resize(rate, storeMs);
    }

    // Runs `x` through in chunks, the delay given in ms (constant) and the smoothing as given.
    std::vector<float> run(const std::vector<float>& x, const TestParameter& delayMs,
                           TestParameter smoothing = TestParameter::constant(0.0f), unsigned long chunk = 64)
    {
        std::vector<float> y(x.size());
        TestParameter delay = delayMs;
        for (unsigned long p = 0; p < x.size(); p += chunk)
        {
            const unsigned long n = std::min(chunk, x.size() - p);
            DelayReadData data;
            data.bus.buffer = y.data() + p;
            delay.bind(data.delayTime, p);
            smoothing.bind(data.smoothingTime, p);
            data.source = &store;
            EXPECT_EQ(kit.runBlockCountingAllocations(n, [&] { head->processBlock(data, n, {0, 0}); }), 0u);
            store.write(x.data() + p, n);
        }
        EXPECT_EQ(kit.overBorrows(), 0u);
        return y;
    }

    std::shared_ptr<DelayRead> head;
    BlockTestKit kit;
    DelayWrite store;
};

unsigned long peakIndex(const std::vector<float>& y)
{
    return static_cast<unsigned long>(std::max_element(y.begin(), y.end()) - y.begin());
}
} // namespace

TEST(DelayWrite, SizingRoundsUpToFourAndAddsTheSpare)
{
    const struct
    {
        float ms, rate;
        std::int32_t capacity;
    } rows[] = {
        {5000, 48000, 240064}, {5000, 44100, 220564}, {10.1f, 48000, 548}, {0, 48000, 68}, {-5, 48000, 68}};
    for (const auto& r : rows)
    {
        DelayWrite store;
        store.resize(r.rate, r.ms);
        EXPECT_EQ(store.control.capacity, r.capacity) << r.ms << " ms at " << r.rate;
        EXPECT_EQ(store.storageLength, r.capacity + 4);
        EXPECT_EQ(store.control.storage.size, static_cast<unsigned long>(r.capacity + 4));
        EXPECT_EQ(store.control.writePosition, 4);
        EXPECT_TRUE(store.allocated);
    }
}

TEST(DelayWrite, WriteEndingAtTheEndLeavesTheGuardsAndTheNextWrapsAndRefreshesThem)
{
    DelayWrite store;
    store.resize(1000.0f, 4.0f); // C = 68
    const std::int32_t c = store.control.capacity;
    ASSERT_EQ(c, 68);
    store.write(ramp(c, 1.0f, 1.0f).data(), c); // 1 .. 68 into indices 4 .. 71
    EXPECT_EQ(store.control.writePosition, c + 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(store.control.storage.data[i], 0.0f);

    const std::vector<float> next = {100, 101, 102};
    store.write(next.data(), next.size());
    EXPECT_EQ(store.control.writePosition, 7);
    const float* s = store.control.storage.data;
    EXPECT_EQ((std::vector<float>(s, s + 7)), (std::vector<float>{65, 66, 67, 68, 100, 101, 102}));

    // A write across the end splits and wraps.
    DelayWrite split;
    split.resize(1000.0f, 4.0f);
    split.write(std::vector<float>(66, 1.0f).data(), 66); // position 70
    split.write(ramp(5, 10.0f, 1.0f).data(), 5);          // 10, 11 at 70, 71; 12 .. 14 at 4 .. 6
    const float* t = split.control.storage.data;
    EXPECT_EQ(split.control.writePosition, 7);
    EXPECT_EQ((std::vector<float>(t, t + 7)), (std::vector<float>{1, 1, 10, 11, 12, 13, 14}));

    // Longer than the store: written in pieces, the newest samples kept.
    DelayWrite longWrite;
    longWrite.resize(1000.0f, 4.0f);
    const auto x = ramp(150, 1.0f, 1.0f);
    longWrite.write(x.data(), x.size());
    EXPECT_EQ(longWrite.control.writePosition, 4 + 150 - 2 * 68);
    EXPECT_EQ(longWrite.control.storage.data[longWrite.control.writePosition - 1], 150.0f);
}

// A sum, or a scaled and offset signal, worked out straight into the store leaves it as write() of the same
// result does, to the bit: the samples (signed zeros, NaN and infinities among them), the guards, the
// position and what the store knows of its zeros and stale samples, for writes inside the store, ending at
// its end, across it and longer than it, after a clear, and for results ending in zeros.
TEST(DelayWrite, WorkedOutWritesWriteWhatWriteOfTheResultWrites)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        unsigned long before; // samples written first
        unsigned long k;
        float s, t;
        bool clearFirst;
        unsigned long zerosAtEnd; // trailing samples of a and b made zero
    } rows[] = {
        {"inside", 10, 20, 1.0f, 0.0f, false, 0},
        {"ending at the end", 48, 20, 0.5f, -0.25f, false, 0},
        {"across the end", 60, 20, 1.0f, 0.0f, false, 0},
        {"from the very end", 68, 20, 1.0f, 0.0f, false, 0},
        {"longer than the store", 30, 150, 1.0f, 0.0f, false, 0},
        {"after a clear", 60, 20, 0.7f, 0.3f, true, 0},
        {"ending in zeros", 60, 20, 1.0f, 0.0f, false, 7},
        {"all zeros, across the end", 60, 20, 1.0f, 0.0f, false, 20},
        {"zeros longer than the store", 10, 150, 1.0f, 0.0f, false, 150},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        std::vector<float> a = uniformNoise(r.k, 31), b = uniformNoise(r.k, 32);
        const float specials[] = {-0.0f, 0.0f, nan, inf, -inf, 1.0e-40f};
        for (std::size_t j = 0; j < std::size(specials) && 3 * j + 1 < r.k; ++j)
        {
            a[3 * j] = specials[j];
            b[3 * j + 1] = specials[std::size(specials) - 1 - j];
        }
        if (r.k > 2) a[2] = b[2] = -0.0f;
        for (unsigned long i = r.k - r.zerosAtEnd; i < r.k; ++i)
            a[i] = b[i] = 0.0f;
        // a * s + b * t, and x * s + o with a as x and t as o.
        for (const bool offset : {false, true})
        {
            SCOPED_TRACE(offset ? "offset" : "sum");
            std::vector<float> sum(r.k);
            for (unsigned long i = 0; i < r.k; ++i)
                sum[i] = offset ? a[i] * r.s + r.t : a[i] * r.s + b[i] * r.t;

            DelayWrite fused, plain;
            for (DelayWrite* store : {&fused, &plain})
            {
                store->resize(1000.0f, 4.0f); // C = 68
                store->write(uniformNoise(r.before, 33).data(), r.before);
                if (r.clearFirst) store->clear();
            }
            if (offset)
                fused.writeScaledOffset(a.data(), r.s, r.t, r.k);
            else
                fused.writeScaledSum(a.data(), r.s, b.data(), r.t, r.k);
            plain.write(sum.data(), r.k);
            EXPECT_EQ(fused.control.writePosition, plain.control.writePosition);
            for (std::int64_t i = 0; i < plain.storageLength; ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(fused.control.storage.data[i]),
                          std::bit_cast<std::uint32_t>(plain.control.storage.data[i]))
                    << "index " << i;
            EXPECT_EQ(fused.hasStaleSamples(), plain.hasStaleSamples());
            EXPECT_EQ(fused.holdsOnlyZeros(), plain.holdsOnlyZeros());
            for (std::int64_t age = 0; age <= 70; ++age)
                ASSERT_EQ(fused.holdsZerosWithin(age), plain.holdsZerosWithin(age)) << "age " << age;
            for (std::int64_t i = 0; i < plain.storageLength; ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(fused.visibleSample(i)),
                          std::bit_cast<std::uint32_t>(plain.visibleSample(i)))
                    << "visible " << i;
        }
    }
}

// Two stores written as a pair are left, to the bit, as each written alone: the samples, the guards, the
// positions and what each knows of its zeros and stale samples; both inside, one or both across their end,
// from the very end, after a clear, ending in zeros, stores of other sizes and a write longer than a store.
TEST(DelayWrite, ScaledSumPairWritesWhatEachWritesAlone)
{
    const struct
    {
        const char* name;
        unsigned long beforeX, beforeY; // samples written first
        float msY;                      // the second store's size (the first: 4 ms, C = 68)
        unsigned long k;
        bool clearX;
        unsigned long zerosAtEndY; // trailing samples of the second sum's inputs made zero
    } rows[] = {
        {"both inside", 10, 20, 4.0f, 20, false, 0},
        {"the first across its end", 60, 20, 4.0f, 20, false, 0},
        {"the second across its end", 10, 55, 4.0f, 20, false, 0},
        {"both ending at their end", 48, 48, 4.0f, 20, false, 0},
        {"the second from its very end", 10, 68, 4.0f, 20, false, 0},
        {"after a clear of the first", 30, 30, 4.0f, 20, true, 0},
        {"the second ending in zeros", 10, 10, 4.0f, 20, false, 7},
        {"the second all zeros", 10, 10, 4.0f, 20, false, 20},
        {"stores of other sizes", 10, 300, 40.0f, 64, false, 0},
        {"longer than the first store", 10, 10, 40.0f, 100, false, 0},
        {"nothing", 10, 10, 4.0f, 0, false, 0},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        std::vector<float> a0 = uniformNoise(r.k, 51), b0 = uniformNoise(r.k, 52);
        std::vector<float> a1 = uniformNoise(r.k, 53), b1 = uniformNoise(r.k, 54);
        if (r.k > 3) a0[1] = b0[1] = -0.0f, a1[3] = std::numeric_limits<float>::quiet_NaN();
        for (unsigned long i = r.k - r.zerosAtEndY; i < r.k; ++i)
            a1[i] = b1[i] = 0.0f;
        DelayWrite pairX, pairY, aloneX, aloneY;
        for (auto* x : {&pairX, &aloneX})
        {
            x->resize(1000.0f, 4.0f);
            x->write(uniformNoise(r.beforeX, 55).data(), r.beforeX);
            if (r.clearX) x->clear();
        }
        for (auto* y : {&pairY, &aloneY})
        {
            y->resize(1000.0f, r.msY);
            y->write(uniformNoise(r.beforeY, 56).data(), r.beforeY);
        }
        DelayWrite::writeScaledSumPair(pairX, a0.data(), 0.7f, b0.data(), -0.4f, pairY, a1.data(), 1.0f,
                                       b1.data(), 0.5f, r.k);
        aloneX.writeScaledSum(a0.data(), 0.7f, b0.data(), -0.4f, r.k);
        aloneY.writeScaledSum(a1.data(), 1.0f, b1.data(), 0.5f, r.k);
        for (auto [got, want] : {std::pair{&pairX, &aloneX}, std::pair{&pairY, &aloneY}})
        {
            EXPECT_EQ(got->control.writePosition, want->control.writePosition);
            for (std::int64_t i = 0; i < want->storageLength; ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(got->control.storage.data[i]),
                          std::bit_cast<std::uint32_t>(want->control.storage.data[i]))
                    << "index " << i;
            EXPECT_EQ(got->hasStaleSamples(), want->hasStaleSamples());
            EXPECT_EQ(got->holdsOnlyZeros(), want->holdsOnlyZeros());
            for (std::int64_t age = 0; age <= want->control.capacity + 2; ++age)
                ASSERT_EQ(got->holdsZerosWithin(age), want->holdsZerosWithin(age)) << "age " << age;
        }
    }
}

// Skipping k zeros leaves a store as a write of k zeros does: the position, the samples a read sees and what the
// store knows of its zeros and stale samples, for a store of only zeros (whose samples are left as they are) and one
// holding a signal, for skips inside the store, ending at its end, across it, from its very end and longer than it.
TEST(DelayWrite, SkippedZerosLeaveWhatWrittenZerosLeave)
{
    const struct
    {
        const char* name;
        unsigned long before; // samples written first: zeros, or noise ending in `zerosAtEnd` zeros
        bool signal;
        unsigned long zerosAtEnd;
        unsigned long k;
    } rows[] = {
        {"zeros, inside", 10, false, 0, 20},
        {"zeros, ending at the end", 48, false, 0, 20},
        {"zeros, across the end", 60, false, 0, 20},
        {"zeros, from the very end", 68, false, 0, 20},
        {"zeros, a whole store", 30, false, 0, 68},
        {"zeros, longer than the store", 30, false, 0, 150},
        {"signal, inside", 10, true, 4, 20},
        {"signal, ending at the end", 48, true, 4, 20},
        {"signal, across the end", 60, true, 4, 20},
        {"signal, from the very end", 68, true, 4, 20},
        {"signal, longer than the store", 30, true, 4, 150},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        std::vector<float> first(r.before, 0.0f);
        if (r.signal)
        {
            first = uniformNoise(r.before, 41);
            for (unsigned long i = r.before - r.zerosAtEnd; i < r.before; ++i)
                first[i] = 0.0f;
        }
        DelayWrite skipped, written;
        for (DelayWrite* store : {&skipped, &written})
        {
            store->resize(1000.0f, 4.0f); // C = 68
            store->write(first.data(), r.before);
        }
        ASSERT_EQ(skipped.holdsOnlyZeros(), !r.signal);
        skipped.skipZeros(r.k);
        written.write(std::vector<float>(r.k, 0.0f).data(), r.k);
        EXPECT_EQ(skipped.control.writePosition, written.control.writePosition);
        EXPECT_EQ(skipped.hasStaleSamples(), written.hasStaleSamples());
        EXPECT_EQ(skipped.holdsOnlyZeros(), written.holdsOnlyZeros());
        for (std::int64_t age = 0; age <= 70; ++age)
            ASSERT_EQ(skipped.holdsZerosWithin(age), written.holdsZerosWithin(age)) << "age " << age;
        for (std::int64_t i = 0; i < written.storageLength; ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(skipped.visibleSample(i)),
                      std::bit_cast<std::uint32_t>(written.visibleSample(i)))
                << "visible " << i;
    }
}

// A clear only marks the store's samples stale; what every head then reads (and the store holds for it)
// equals what an eager clear of the whole store gives: delays inside, across and far beyond what was
// written since, moving or still, over the store's end and for more than a whole capacity.
TEST(DelayRead, LazyClearReadsAsAnEagerClear)
{
    const unsigned long total = 3000;
    const std::vector<float> fill = uniformNoise(1500, 7), after = uniformNoise(total, 8);
    const struct
    {
        const char* name;
        std::vector<float> delayMs;
    } delays[] = {
        {"still, short", std::vector<float>(total, 3.0f)},
        {"still, long", std::vector<float>(total, 18.0f)},
        {"sweeping across the mark", ramp(total, 1.0f, 19.0f / total)},
        {"sweeping back", ramp(total, 19.0f, -18.0f / total)},
        {"jumping", [&] {
             std::vector<float> v(total);
             for (unsigned long i = 0; i < total; ++i) v[i] = (i / 97) % 2 == 0 ? 2.5f : 17.25f;
             return v;
         }()},
    };
    for (std::int32_t mode : {DelayRead::kCubic, DelayRead::kLinear, DelayRead::kCrossfade})
        for (const auto& d : delays)
            for (unsigned long chunk : {64ul, 37ul})
            {
                SCOPED_TRACE(::testing::Message() << "mode " << mode << ", " << d.name << ", chunk " << chunk);
                HeadOverStore lazy(mode, kExactRate, 20.0f), eager(mode, kExactRate, 20.0f); // C = 1344
                const auto smoothing = TestParameter::constant(mode == DelayRead::kCrossfade ? 1.0f : 0.0f);
                lazy.run(fill, TestParameter::constant(5.0f), smoothing, chunk);
                eager.run(fill, TestParameter::constant(5.0f), smoothing, chunk);
                lazy.store.clear();
                std::fill_n(eager.store.control.storage.data, eager.store.control.storage.size, 0.0f);

                const auto delay = TestParameter::shared(d.delayMs);
                const auto y = lazy.run(after, delay, smoothing, chunk);
                EXPECT_EQ(y, eager.run(after, delay, smoothing, chunk));
                EXPECT_FALSE(lazy.store.hasStaleSamples()) << "a capacity written since: nothing is stale";
                for (std::int64_t i = 0; i < lazy.store.storageLength; ++i)
                    ASSERT_EQ(lazy.store.visibleSample(i), eager.store.control.storage.data[i]) << i;
            }
}

// A delay handed over as one value (no buffer) reads, sample for sample and to the bit, what the same
// delay in a buffer reads, and leaves the head in the same state: gliding to a new value and settled on
// it, smoothing bypassed, default, short or given as a buffer, clipped at both ends, over stale samples
// after a clear and across the store's end, in whole and odd chunks.
TEST(DelayRead, OneDelayValueReadsAsTheSameDelayInABuffer)
{
    const struct
    {
        float ms;
        unsigned long samples;
        bool clearBefore;
        bool bypassed = false; // the smoothing bypassed over this segment, whatever the row gives
    } segments[] = {
        {5.0f, 700, false},  {5.3f, 2500, true}, {17.9f, 1500, false}, {0.0f, 300, false},
        {40.0f, 400, false}, {5.3f, 3000, false},
        // Held still, then the same delay after a clear, with the smoothing bypassed and back.
        {5.3f, 900, true},   {5.3f, 500, false, true}, {5.3f, 700, false},
        {std::numeric_limits<float>::quiet_NaN(), 130, false}, {7.77f, 2000, false},
    };
    const struct
    {
        const char* name;
        TestParameter smoothing;
    } smoothings[] = {
        {"default", TestParameter::unset()},
        {"bypassed", TestParameter::constant(0.0f)},
        {"2 ms", TestParameter::constant(2.0f)},
        {"2 ms in a buffer", TestParameter::shared(std::vector<float>(20000, 2.0f))},
    };
    for (float rate : {kExactRate, 48000.0f})
        for (const auto& s : smoothings)
            for (unsigned long chunk : {64ul, 37ul})
            {
                SCOPED_TRACE(::testing::Message() << rate << " Hz, " << s.name << ", chunk " << chunk);
                HeadOverStore one(DelayRead::kCubic, rate, 20.0f), buffered(DelayRead::kCubic, rate, 20.0f);
                unsigned long seed = 20;
                for (const auto& segment : segments)
                {
                    SCOPED_TRACE(segment.ms);
                    if (segment.clearBefore)
                    {
                        one.store.clear();
                        buffered.store.clear();
                    }
                    const auto x = uniformNoise(segment.samples, static_cast<unsigned>(++seed));
                    const TestParameter smoothing = segment.bypassed ? TestParameter::constant(0.0f) : s.smoothing;
                    const auto a = one.run(x, TestParameter::constant(segment.ms), smoothing, chunk);
                    const auto b = buffered.run(
                        x, TestParameter::shared(std::vector<float>(segment.samples, segment.ms)), smoothing, chunk);
                    ASSERT_EQ(a.size(), b.size());
                    for (unsigned long i = 0; i < a.size(); ++i)
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(a[i]), std::bit_cast<std::uint32_t>(b[i])) << i;
                    EXPECT_EQ(one.head->heldStill(), buffered.head->heldStill());
                    const auto& p = one.head->ramper->getChannelData(0);
                    const auto& q = buffered.head->ramper->getChannelData(0);
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(p.smoothed), std::bit_cast<std::uint64_t>(q.smoothed));
                    EXPECT_EQ(one.head->readPosition, buffered.head->readPosition);
                }
                EXPECT_TRUE(one.head->heldStill()) << "the last segment settles";
            }
}

TEST(DelayRead, EchoOffsetsPerMode)
{
    const struct
    {
        std::int32_t mode;
        float samples;
        unsigned long echo;
    } rows[] = {
        {DelayRead::kCubic, 0, 129},     {DelayRead::kLinear, 0, 128},     {DelayRead::kCubic, 64, 129},
        {DelayRead::kLinear, 64, 128},   {DelayRead::kCubic, 100, 165},    {DelayRead::kLinear, 100, 164},
        {DelayRead::kCubic, 1000, 1065}, {DelayRead::kLinear, 1000, 1064}, {DelayRead::kCubic, 30, 129},
        {DelayRead::kCrossfade, 0, 64}, // pinned: the first period reads at delay 0, 64 samples back
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << r.mode << ", " << r.samples << " samples");
        HeadOverStore h(r.mode, kExactRate, 100.0f);
        const auto y = h.run(impulse(3000, 0), TestParameter::constant(r.samples / 64.0f));
        EXPECT_EQ(peakIndex(y), r.echo);
        EXPECT_EQ(y[r.echo], 1.0f);
    }
}

// Once the smoothed delay has settled, an echo lands on exactly the sample asked for (65 samples beyond
// it in Tape's cubic mode), however slow the smoothing, the rate or the delay. A one-pole smoother in
// float stalls short of a long delay: the last step rounds away (almost 100 samples at 1416 ms with
// 500 ms of inertia at 48 kHz).
TEST(DelayRead, EchoLandsOnTheExactSampleOnceTheSmoothingHasSettled)
{
    const struct
    {
        float rate;
        float smoothingMs;
        float delayMs;
    } rows[] = {
        {48000.0f, 500.0f, 1416.0f}, // Tape at the longest inertia
        {96000.0f, 20.0f, 1416.0f},  // the default inertia at a high rate
        {64000.0f, 100.0f, 2500.0f},
        {48000.0f, 500.0f, 30.0f}, // a short delay: nothing to stall on
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(::testing::Message() << r.rate << " Hz, " << r.smoothingMs << " ms smoothing, "
                                          << r.delayMs << " ms");
        HeadOverStore h(DelayRead::kCubic, r.rate, r.delayMs + 100.0f);
        // What the head makes of the time: within a rounding step of a whole number of samples.
        const float delaySamples = r.delayMs * (r.rate * 0.001f);
        const auto whole = static_cast<unsigned long>(std::lround(delaySamples));
        // Twenty time constants: far beyond where the glide is audible.
        const auto settle = static_cast<unsigned long>(20.0f * r.smoothingMs * 0.001f * r.rate) / 64 * 64;
        const auto echo = settle + whole + 65;
        const auto y = h.run(impulse(echo + 256, settle), TestParameter::constant(r.delayMs),
                             TestParameter::constant(r.smoothingMs));
        EXPECT_EQ(h.head->ramper->getChannelData(0).value, delaySamples);
        EXPECT_EQ(peakIndex(y), echo);
        EXPECT_NEAR(y[echo], 1.0f, 0.01f);
    }
}

TEST(DelayRead, FractionalDelaysReproduceACubicOrARamp)
{
    // Four-point cubic interpolation is exact on a cubic, linear interpolation on a ramp.
    const unsigned long length = 3000;
    std::vector<float> cubic(length), line(length);
    auto cubicAt = [](double t) { return 1e-9 * (t - 1500.0) * (t - 700.0) * (t - 2500.0) / 1000.0; };
    for (unsigned long i = 0; i < length; ++i)
    {
        cubic[i] = static_cast<float>(cubicAt(static_cast<double>(i)));
        line[i] = static_cast<float>(i) * 0.001f;
    }
    for (double delay : {100.25, 333.7, 64.5})
    {
        SCOPED_TRACE(delay);
        HeadOverStore c(DelayRead::kCubic, 1000.0f, 3000.0f);
        HeadOverStore l(DelayRead::kLinear, 1000.0f, 3000.0f);
        const auto yc = c.run(cubic, TestParameter::constant(static_cast<float>(delay)));
        const auto yl = l.run(line, TestParameter::constant(static_cast<float>(delay)));
        for (unsigned long i = 1200; i < length; ++i)
        {
            ASSERT_NEAR(yc[i], cubicAt(i - delay - 65.0), 2e-6) << i;
            ASSERT_NEAR(yl[i], (i - delay - 64.0) * 0.001, 2e-6) << i;
        }
    }
}

TEST(DelayRead, SineStaysIdenticalAcrossThousandsOfWraps)
{
    // A store of 10 ms (704 samples) wraps every 11 chunks; 5 ms is exactly 320 samples here.
    const auto x = sine(1234.5, kExactRate, 64 * 4000, 0.8);
    for (std::int32_t mode : {DelayRead::kCubic, DelayRead::kLinear, DelayRead::kCrossfade})
        for (unsigned long chunk : {64ul, 50ul})
        {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", chunk " << chunk);
            HeadOverStore h(mode, kExactRate, 10.0f);
            const auto y = h.run(x, TestParameter::constant(5.0f), TestParameter::constant(0.0f), chunk);
            const unsigned long lag = 320 + (mode == DelayRead::kCubic ? 65 : 64);
            const unsigned long settled = mode == DelayRead::kCrossfade ? 2000 : lag;
            for (unsigned long i = settled; i < x.size(); ++i)
                ASSERT_EQ(y[i], x[i - lag]) << i;
        }
}

TEST(DelayRead, DefaultSmoothingGlidesAndZeroJumps)
{
    const float rate = 48000.0f, ms = 20.0f;
    const float target = ms * (rate * 0.001f);
    HeadOverStore glide(DelayRead::kCubic, rate, 100.0f);
    glide.run(std::vector<float>(64, 0.0f), TestParameter::constant(ms), TestParameter::unset());
    const double alpha = 1000.0 / (50.0 * rate);
    EXPECT_NEAR(glide.head->ramper->getChannelData(0).value, target * (1.0 - std::pow(1.0 - alpha, 64.0)),
                1e-3);

    HeadOverStore jump(DelayRead::kCubic, rate, 100.0f);
    jump.run(std::vector<float>(64, 0.0f), TestParameter::constant(ms), TestParameter::constant(0.0f));
    EXPECT_EQ(jump.head->ramper->getChannelData(0).value, target);
}

TEST(DelayRead, CrossfadeKeepsDcAndTakesANewDelayAtTheEndOfThePeriod)
{
    // Ramp input: the output shows the delay in use. 7.5 ms crossfades (480 samples) at 64 kHz.
    const unsigned long length = 3000;
    const auto x = ramp(length, 0.0f, 1.0f);
    std::vector<float> delayMs(length, 2.0f);              // 128 samples
    std::fill(delayMs.begin() + 700, delayMs.end(), 4.0f); // 256 samples, during the third period
    HeadOverStore h(DelayRead::kCrossfade, kExactRate, 100.0f);
    const auto y = h.run(x, TestParameter::shared(delayMs), TestParameter::constant(7.5f));
    auto expect = [&](unsigned long from, unsigned long to, float delay)
    {
        for (unsigned long i = from; i < to; ++i)
            ASSERT_EQ(y[i], std::max(0.0f, x[i] - 64.0f - delay)) << i;
    };
    expect(0, 64, 0.0f);       // first period after construction: both heads at 0
    expect(544, 1024, 128.0f); // after the first crossfade; the change at 700 waits for 1024
    expect(1504, length, 256.0f);
    for (unsigned long i = 64; i < 544; ++i) // crossfading between the two ramps
        ASSERT_TRUE(y[i] <= x[i] - 64.0f + 1e-3f && y[i] >= x[i] - 64.0f - 128.0f - 1e-3f) << i;

    HeadOverStore dc(DelayRead::kCrossfade, kExactRate, 100.0f);
    std::vector<float> changing(length, 2.0f);
    for (unsigned long i = 0; i < length; i += 300)
        std::fill(changing.begin() + i, changing.begin() + std::min(length, i + 150), 3.0f);
    const auto flat = dc.run(std::vector<float>(length, 0.5f), TestParameter::shared(changing),
                             TestParameter::constant(1.0f));
    for (unsigned long i = 400; i < length; ++i)
        ASSERT_NEAR(flat[i], 0.5f, 1e-6f) << i;
    EXPECT_EQ(dc.head->crossfadeLength, 64u);

    HeadOverStore fast(DelayRead::kCrossfade, kExactRate, 100.0f);
    fast.run(std::vector<float>(128, 0.0f), TestParameter::constant(2.0f), TestParameter::unset());
    EXPECT_EQ(fast.head->crossfadeLength, 4u); // a smoothing time of 0 (unset) gives 4 samples
}

TEST(DelayRead, NonFiniteDelaysNeverReadOutsideTheStore)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (std::int32_t mode : {DelayRead::kCubic, DelayRead::kLinear, DelayRead::kCrossfade})
        for (float d : {nan, inf, -inf, 1.0e30f, -5.0f})
        {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", delay " << d);
            HeadOverStore h(mode, 48000.0f, 20.0f);
            const auto y =
                h.run(uniformNoise(1000, 2), TestParameter::constant(d), TestParameter::constant(1.0f));
            for (float v : y)
                ASSERT_TRUE(std::isfinite(v));
            // Finite delays again read normally.
            const auto z =
                h.run(impulse(2000, 0), TestParameter::constant(1.0f), TestParameter::constant(0.0f));
            for (float v : z)
                ASSERT_TRUE(std::isfinite(v));
        }
}

TEST(DelayRead, NoSamplesLeaveThePositionsAlone)
{
    HeadOverStore h(DelayRead::kCubic, 48000.0f, 20.0f);
    h.run(std::vector<float>(100, 1.0f), TestParameter::constant(2.0f));
    const auto position = h.head->readPosition;
    DelayReadData data;
    float out = 0.0f;
    data.bus.buffer = &out;
    data.source = &h.store;
    h.head->processBlock(data, 0, {0, 0});
    EXPECT_EQ(h.head->readPosition, position);
}

namespace
{
// A line whose feedback path halves the signal, to see the hook in the loop.
class HalvingLine : public DelayLine
{
public:
    void preFeedbackProcess(float* buffer, unsigned long n, unsigned long channel) override
    {
        ++calls;
        lastChannel = channel;
        for (unsigned long i = 0; i < n; ++i)
            buffer[i] *= 0.5f;
    }
    int calls = 0;
    unsigned long lastChannel = 0;
};

std::shared_ptr<HalvingLine> makeLine(unsigned long channels, std::int32_t mode)
{
    auto line = std::make_shared<HalvingLine>();
    line->maxDelayMs = 100.0f;
    for (unsigned long c = 0; c < channels; ++c)
        line->addChannel(mode);
    return line;
}
} // namespace

TEST(DelayLine, WritesInputPlusFedBackSignalThroughTheHook)
{
    auto line = makeLine(2, DelayRead::kCubic);
    BlockTestKit kit(line, 2, kExactRate);
    TestAudio audio(2, 2000);
    audio.data[0][0] = 1.0f;
    audio.data[1][0] = 1.0f;
    // Per-channel delays: each head reads its own channel's values.
    auto delays = TestParameter::perChannel({std::vector<float>(2000, 2.0f), std::vector<float>(2000, 3.0f)});
    auto smoothing = TestParameter::constant(0.0f);
    auto feedback = TestParameter::constant(0.8f);
    for (unsigned long p = 0; p < 2000; p += 64)
    {
        const unsigned long n = std::min(64ul, 2000 - p);
        DelayLineData data;
        data.bus = audio.bus(p);
        delays.bind(data.delayTime, p);
        smoothing.bind(data.smoothingTime);
        feedback.bind(data.feedback);
        kit.runBlock(n, [&] { line->processBlock(data, n, {0, 1}); });
    }
    EXPECT_EQ(kit.overBorrows(), 0u);
    EXPECT_EQ(line->calls, 2 * 32);
    // Channel 0: 128 + 65; channel 1: 192 + 65; each echo x 0.5 x 0.8.
    EXPECT_EQ(audio.data[0][193], 1.0f);
    EXPECT_NEAR(audio.data[0][386], 0.4f, 1e-6f);
    EXPECT_NEAR(audio.data[0][579], 0.16f, 1e-6f);
    EXPECT_EQ(audio.data[1][257], 1.0f);
    EXPECT_NEAR(audio.data[1][514], 0.4f, 1e-6f);

    line->clear(); // empties the stores (lazily), keeps the positions
    for (const auto& store : line->writes)
        for (unsigned long i = 0; i < store->control.storage.size; ++i)
            ASSERT_EQ(store->visibleSample(static_cast<std::int64_t>(i)), 0.0f);
}

TEST(DelayLine, WithoutFeedbackItWritesTheInputOrRecirculates)
{
    for (bool recirculate : {false, true})
    {
        auto line = makeLine(1, DelayRead::kLinear);
        line->recirculate = recirculate;
        BlockTestKit kit(line, 1, kExactRate);
        std::vector<float> x = impulse(1000, 0);
        for (unsigned long p = 0; p < 1000; p += 50)
        {
            DelayLineData data;
            data.bus.buffer = x.data() + p;
            TestParameter::constant(1.0f).bind(data.delayTime);
            TestParameter::constant(0.0f).bind(data.smoothingTime);
            kit.runBlock(50, [&] { line->processBlock(data, 50, {0, 0}); });
        }
        // 64 + 64 samples: a plain delay, or a loop that keeps what it read (silence here).
        EXPECT_EQ(x[128], recirculate ? 0.0f : 1.0f);
        EXPECT_EQ(x[256], 0.0f);
    }
}

namespace
{
ExtremeInputCase lineCase(std::string name, std::int32_t mode)
{
    return {std::move(name), [mode] { return makeLine(2, mode); },
            [](ProcessBlock& b, BlockBus& bus, unsigned long n)
            {
                auto& line = static_cast<DelayLine&>(b);
                for (unsigned long p = 0; p < n; p += 64)
                {
                    DelayLineData data;
                    data.bus = bus;
                    data.bus.offset += p;
                    TestParameter::constant(3.0f).bind(data.delayTime);
                    TestParameter::constant(10.0f).bind(data.smoothingTime);
                    TestParameter::constant(0.7f).bind(data.feedback);
                    line.processBlock(data, std::min(64ul, n - p), {0, 1});
                }
            }};
}
} // namespace

// The read head and store are exercised through the line, in each reading mode.
VELTO_EXTREME_INPUT_CASE({lineCase("DelayLine cubic", DelayRead::kCubic)});
VELTO_EXTREME_INPUT_CASE({lineCase("DelayLine crossfade", DelayRead::kCrossfade)});
VELTO_EXTREME_INPUT_CASE({lineCase("DelayLine linear", DelayRead::kLinear)});

// Two heads moved on over stores of zeros as a pair, chunk by chunk or a block of chunks in one call, end, to
// the bit, where each ends when moved alone: both gliding (their smoothers side by side), arriving inside a
// block (a chunk that starts arrived passes), one arrived beside one gliding, a smoothing time of 0, delays
// per sample, a NaN delay and the cross-fading heads (these last each on their own).
TEST(DelayRead, ZeroSkipPairMovesEachHeadAsAlone)
{
    const unsigned long length = 1280;
    std::vector<float> moving(length), withNaN(length, 7.0f);
    for (unsigned long i = 0; i < length; ++i)
        moving[i] = 3.0f + 0.002f * static_cast<float>(i);
    withNaN[300] = std::numeric_limits<float>::quiet_NaN();
    struct Side
    {
        TestParameter delay, smoothing;
    };
    const struct
    {
        const char* name;
        std::int32_t mode;
        Side a, b;
    } cases[] = {
        {"both gliding", DelayRead::kCubic, {TestParameter::constant(7.0f), TestParameter::constant(2.0f)},
         {TestParameter::constant(4.5f), TestParameter::constant(3.0f)}},
        {"arriving inside a block", DelayRead::kCubic, {TestParameter::constant(7.0f), TestParameter::constant(0.1f)},
         {TestParameter::constant(4.5f), TestParameter::constant(0.15f)}},
        {"linear heads gliding", DelayRead::kLinear, {TestParameter::constant(7.0f), TestParameter::unset()},
         {TestParameter::constant(4.5f), TestParameter::constant(3.0f)}},
        {"one arrived", DelayRead::kCubic, {TestParameter::constant(0.0f), TestParameter::constant(2.0f)},
         {TestParameter::constant(4.5f), TestParameter::constant(3.0f)}},
        {"smoothing off", DelayRead::kCubic, {TestParameter::constant(7.0f), TestParameter::constant(0.0f)},
         {TestParameter::constant(4.5f), TestParameter::constant(3.0f)}},
        {"delays per sample", DelayRead::kCubic, {TestParameter::shared(moving), TestParameter::constant(2.0f)},
         {TestParameter::constant(4.5f), TestParameter::constant(3.0f)}},
        {"a NaN delay", DelayRead::kCubic, {TestParameter::shared(withNaN), TestParameter::constant(2.0f)},
         {TestParameter::constant(4.5f), TestParameter::constant(3.0f)}},
        {"a NaN delay throughout", DelayRead::kCubic,
         {TestParameter::constant(std::numeric_limits<float>::quiet_NaN()), TestParameter::constant(2.0f)},
         {TestParameter::constant(4.5f), TestParameter::constant(3.0f)}},
        {"cross-fading", DelayRead::kCrossfade, {TestParameter::constant(7.0f), TestParameter::constant(2.0f)},
         {TestParameter::constant(4.5f), TestParameter::constant(3.0f)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeadOverStore aloneA(c.mode, kExactRate, 20.0f), aloneB(c.mode, kExactRate, 20.0f);
        HeadOverStore pairA(c.mode, kExactRate, 20.0f), pairB(c.mode, kExactRate, 20.0f);
        // Moved a block of four chunks at a time, in one call where the heads take it.
        HeadOverStore blockA(c.mode, kExactRate, 20.0f), blockB(c.mode, kExactRate, 20.0f);
        TestParameter delays[2] = {c.a.delay, c.b.delay}, smoothings[2] = {c.a.smoothing, c.b.smoothing};
        const auto moveBlock = [&](unsigned long from)
        {
            DelayReadData data[2];
            for (int k = 0; k < 2; ++k)
            {
                delays[k].bind(data[k].delayTime, from);
                smoothings[k].bind(data[k].smoothingTime, from);
                data[k].source = k == 0 ? &blockA.store : &blockB.store;
            }
            if (DelayRead::skipZerosPairInChunks(*blockA.head, data[0], *blockB.head, data[1], 256, 64)) return;
            for (unsigned long p = from; p < from + 256; p += 64)
            {
                for (int k = 0; k < 2; ++k)
                {
                    delays[k].bind(data[k].delayTime, p);
                    smoothings[k].bind(data[k].smoothingTime, p);
                }
                DelayRead::skipZerosPair(*blockA.head, data[0], *blockB.head, data[1], 64);
            }
        };
        bool glided = false;
        for (unsigned long p = 0; p < length; p += 64)
        {
            if (p % 256 == 0)
            {
                const auto allocations = blockA.kit.runBlockCountingAllocations(
                    256, [&] { blockB.kit.runBlock(256, [&] { moveBlock(p); }); });
                EXPECT_EQ(allocations, 0u);
            }
            DelayReadData data[4];
            HeadOverStore* rigs[4] = {&aloneA, &aloneB, &pairA, &pairB};
            for (int k = 0; k < 4; ++k)
            {
                delays[k % 2].bind(data[k].delayTime, p);
                smoothings[k % 2].bind(data[k].smoothingTime, p);
                data[k].source = &rigs[k]->store;
            }
            aloneA.kit.runBlock(64, [&] { aloneA.head->skipZeros(data[0], 64, {0, 0}); });
            aloneB.kit.runBlock(64, [&] { aloneB.head->skipZeros(data[1], 64, {0, 0}); });
            const auto skipPair = [&] { DelayRead::skipZerosPair(*pairA.head, data[2], *pairB.head, data[3], 64); };
            const auto allocations =
                pairA.kit.runBlockCountingAllocations(64, [&] { pairB.kit.runBlock(64, skipPair); });
            EXPECT_EQ(allocations, 0u);
            for (const auto& [pair, alone] : {std::pair{&pairA, &aloneA}, std::pair{&pairB, &aloneB}})
            {
                const auto& got = pair->head->ramper->getChannelData(0);
                const auto& want = alone->head->ramper->getChannelData(0);
                ASSERT_EQ(std::bit_cast<std::uint64_t>(got.smoothed), std::bit_cast<std::uint64_t>(want.smoothed)) << p;
                ASSERT_EQ(std::bit_cast<std::uint32_t>(got.value), std::bit_cast<std::uint32_t>(want.value)) << p;
                ASSERT_EQ(got.heldStill, want.heldStill) << p;
                ASSERT_EQ(pair->head->heldStill(), alone->head->heldStill()) << p;
                ASSERT_EQ(pair->head->readPosition, alone->head->readPosition) << p;
                ASSERT_EQ(pair->head->headDelays[0], alone->head->headDelays[0]) << p;
                ASSERT_EQ(pair->head->crossfadePosition, alone->head->crossfadePosition) << p;
                glided = glided || (std::isfinite(want.smoothed) && want.smoothed != 0.0 && !want.heldStill);
            }
            if ((p + 64) % 256 != 0) continue;
            for (const auto& [block, alone] : {std::pair{&blockA, &aloneA}, std::pair{&blockB, &aloneB}})
            {
                const auto& got = block->head->ramper->getChannelData(0);
                const auto& want = alone->head->ramper->getChannelData(0);
                ASSERT_EQ(std::bit_cast<std::uint64_t>(got.smoothed), std::bit_cast<std::uint64_t>(want.smoothed)) << p;
                ASSERT_EQ(std::bit_cast<std::uint32_t>(got.value), std::bit_cast<std::uint32_t>(want.value)) << p;
                ASSERT_EQ(got.heldStill, want.heldStill) << p;
                ASSERT_EQ(block->head->heldStill(), alone->head->heldStill()) << p;
                ASSERT_EQ(block->head->readPosition, alone->head->readPosition) << p;
            }
        }
        EXPECT_TRUE(glided) << "a head moved";
        // What the heads read afterwards from a store with something in it is alike too.
        std::vector<float> x(256, 0.25f), gotA(64), wantA(64);
        for (auto* rig : {&aloneA, &pairA})
            rig->store.write(x.data(), x.size());
        DelayReadData read[2];
        read[0].bus.buffer = wantA.data();
        read[1].bus.buffer = gotA.data();
        for (int k = 0; k < 2; ++k)
        {
            delays[0].bind(read[k].delayTime, 0);
            smoothings[0].bind(read[k].smoothingTime, 0);
        }
        read[0].source = &aloneA.store;
        read[1].source = &pairA.store;
        aloneA.kit.runBlock(64, [&] { aloneA.head->processBlock(read[0], 64, {0, 0}); });
        pairA.kit.runBlock(64, [&] { pairA.head->processBlock(read[1], 64, {0, 0}); });
        for (unsigned long i = 0; i < 64; ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(gotA[i]), std::bit_cast<std::uint32_t>(wantA[i])) << i;
    }
}

// Two heads read as a pair play, to the bit, what each plays alone over its own store, and stay where it stays:
// moving delays in every mode (only the cubic heads' smoothers pair up, the others read alone), one delay held
// beside a moving one, a delay that jumps past the smoothing, smoothing times per sample, a NaN delay, and a
// store cleared (its stale samples zeroed as they come in reach).
TEST(DelayRead, PairReadsWhatEachHeadReadsAlone)
{
    const unsigned long length = 1280;
    const auto sweep = [length](float from, float to, float wobble)
    {
        std::vector<float> d(length);
        for (unsigned long i = 0; i < length; ++i)
            d[i] = from + (to - from) * static_cast<float>(i) / static_cast<float>(length) +
                   wobble * std::sin(0.01f * static_cast<float>(i));
        return d;
    };
    auto jump = sweep(5.0f, 5.0f, 0.0f);
    std::fill(jump.begin() + 500, jump.end(), 9.0f);
    auto withNaN = sweep(3.0f, 6.0f, 0.5f);
    withNaN[300] = std::numeric_limits<float>::quiet_NaN();
    struct Side
    {
        TestParameter delay, smoothing;
    };
    const struct
    {
        const char* name;
        std::int32_t mode;
        Side a, b;
        bool clearAt640 = false;
    } cases[] = {
        {"cubic, both moving", DelayRead::kCubic, {TestParameter::shared(sweep(3.0f, 8.0f, 0.3f)), TestParameter::constant(50.0f)},
         {TestParameter::shared(sweep(6.0f, 2.5f, 0.7f)), TestParameter::constant(20.0f)}},
        {"cubic, one held", DelayRead::kCubic, {TestParameter::constant(4.0f), TestParameter::constant(50.0f)},
         {TestParameter::shared(sweep(6.0f, 2.5f, 0.7f)), TestParameter::constant(50.0f)}},
        {"cubic, a jump", DelayRead::kCubic, {TestParameter::shared(jump), TestParameter::constant(5.0f)},
         {TestParameter::shared(sweep(3.0f, 4.0f, 0.1f)), TestParameter::unset()}},
        {"cubic, smoothing per sample", DelayRead::kCubic,
         {TestParameter::shared(sweep(3.0f, 8.0f, 0.3f)), TestParameter::shared(sweep(10.0f, 40.0f, 0.0f))},
         {TestParameter::shared(sweep(6.0f, 2.5f, 0.7f)), TestParameter::constant(20.0f)}},
        {"cubic, a NaN delay", DelayRead::kCubic, {TestParameter::shared(withNaN), TestParameter::constant(50.0f)},
         {TestParameter::shared(sweep(6.0f, 2.5f, 0.7f)), TestParameter::constant(20.0f)}},
        {"cubic, cleared", DelayRead::kCubic, {TestParameter::shared(sweep(3.0f, 8.0f, 0.3f)), TestParameter::constant(50.0f)},
         {TestParameter::shared(sweep(6.0f, 2.5f, 0.7f)), TestParameter::constant(20.0f)}, true},
        {"linear", DelayRead::kLinear, {TestParameter::shared(sweep(3.0f, 8.0f, 0.3f)), TestParameter::constant(50.0f)},
         {TestParameter::shared(sweep(6.0f, 2.5f, 0.7f)), TestParameter::constant(20.0f)}},
        {"crossfade", DelayRead::kCrossfade, {TestParameter::shared(sweep(3.0f, 8.0f, 0.3f)), TestParameter::constant(5.0f)},
         {TestParameter::shared(sweep(6.0f, 2.5f, 0.7f)), TestParameter::constant(2.0f)}},
    };
    std::vector<float> xa(length), xb(length);
    for (unsigned long i = 0; i < length; ++i)
    {
        xa[i] = std::sin(0.05f * static_cast<float>(i)) + 0.001f * static_cast<float>(i % 7);
        xb[i] = std::cos(0.031f * static_cast<float>(i)) * 0.5f;
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeadOverStore aloneA(c.mode, kExactRate, 20.0f), aloneB(c.mode, kExactRate, 20.0f);
        HeadOverStore pairA(c.mode, kExactRate, 20.0f), pairB(c.mode, kExactRate, 20.0f);
        std::vector<float> wantA(length), wantB(length), gotA(length), gotB(length);
        TestParameter delays[2] = {c.a.delay, c.b.delay}, smoothings[2] = {c.a.smoothing, c.b.smoothing};
        for (unsigned long p = 0; p < length; p += 64)
        {
            if (c.clearAt640 && p == 640)
                for (auto* rig : {&aloneA, &aloneB, &pairA, &pairB})
                    rig->store.clear();
            DelayReadData data[4];
            HeadOverStore* rigs[4] = {&aloneA, &aloneB, &pairA, &pairB};
            float* outs[4] = {wantA.data() + p, wantB.data() + p, gotA.data() + p, gotB.data() + p};
            for (int k = 0; k < 4; ++k)
            {
                data[k].bus.buffer = outs[k];
                delays[k % 2].bind(data[k].delayTime, p);
                smoothings[k % 2].bind(data[k].smoothingTime, p);
                data[k].source = &rigs[k]->store;
            }
            aloneA.kit.runBlock(64, [&] { aloneA.head->processBlock(data[0], 64, {0, 0}); });
            aloneB.kit.runBlock(64, [&] { aloneB.head->processBlock(data[1], 64, {0, 0}); });
            const auto allocations = pairA.kit.runBlockCountingAllocations(
                64, [&] { pairB.kit.runBlock(64, [&] { DelayRead::processPair(*pairA.head, data[2], *pairB.head, data[3], 64); }); });
            EXPECT_EQ(allocations, 0u);
            for (auto* rig : {&aloneA, &pairA})
                rig->store.write(xa.data() + p, 64);
            for (auto* rig : {&aloneB, &pairB})
                rig->store.write(xb.data() + p, 64);
            EXPECT_EQ(pairA.head->heldStill(), aloneA.head->heldStill()) << p;
            EXPECT_EQ(pairB.head->heldStill(), aloneB.head->heldStill()) << p;
            EXPECT_EQ(pairA.head->readPosition, aloneA.head->readPosition);
            EXPECT_EQ(pairB.head->readPosition, aloneB.head->readPosition);
        }
        EXPECT_EQ(pairA.kit.overBorrows() + pairB.kit.overBorrows(), 0u);
        for (unsigned long i = 0; i < length; ++i)
        {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(gotA[i]), std::bit_cast<std::uint32_t>(wantA[i])) << "a at " << i;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(gotB[i]), std::bit_cast<std::uint32_t>(wantB[i])) << "b at " << i;
        }
        EXPECT_GT(std::fabs(gotA[length - 1]) + std::fabs(gotB[length - 1]), 0.0f) << "the heads read signal";
    }
}

// Two heads held still read again as a pair play, to the bit, what each plays reading again alone, and move
// on as it moves on; where either cannot read in one run of its store (its taps wrap, it no longer holds, its
// store was cleared), the pair reads nothing and moves nothing, and each alone does the rest.
TEST(DelayRead, HeldPairReadsAgainWhatEachReadsAgainAlone)
{
    const struct
    {
        const char* name;
        float storeMs;            // both stores
        float delayA, delayB;     // ms, held
        bool linearAt640 = false; // head b goes linear (no longer reads held still) from sample 640
        bool clearAt640 = false;  // store a is cleared at sample 640
    } cases[] = {
        {"long stores", 200.0f, 3.3f, 7.71f},
        {"short stores, the taps wrapping now and then", 3.0f, 1.37f, 0.9f},
        {"one head going linear", 200.0f, 3.3f, 7.71f, true},
        {"one store cleared", 200.0f, 3.3f, 7.71f, false, true},
    };
    const unsigned long length = 2560;
    const std::vector<float> xa = uniformNoise(length, 61), xb = uniformNoise(length, 62);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeadOverStore aloneA(DelayRead::kCubic, kExactRate, c.storeMs),
            aloneB(DelayRead::kCubic, kExactRate, c.storeMs);
        HeadOverStore pairA(DelayRead::kCubic, kExactRate, c.storeMs),
            pairB(DelayRead::kCubic, kExactRate, c.storeMs);
        std::vector<float> want[2] = {std::vector<float>(length), std::vector<float>(length)};
        std::vector<float> got[2] = {std::vector<float>(length), std::vector<float>(length)};
        unsigned long pairs = 0, refused = 0;
        for (unsigned long p = 0; p < length; p += 64)
        {
            if (p == 640)
            {
                if (c.linearAt640)
                    aloneB.head->interpolationMode = pairB.head->interpolationMode = DelayRead::kLinear;
                if (c.clearAt640) aloneA.store.clear(), pairA.store.clear();
            }
            // What an owner does: a held head reads again, any other reads as processBlock reads.
            const auto readAlone = [p](HeadOverStore& rig, float delayMs, float* out)
            {
                if (rig.head->readHeldAgain(out, 64)) return;
                DelayReadData data;
                data.bus.buffer = out;
                data.delayTime.value = delayMs;
                data.delayTime.isSet = true;
                data.smoothingTime.value = 0.0f;
                data.smoothingTime.isSet = true;
                data.source = &rig.store;
                rig.kit.runBlock(64, [&] { rig.head->processBlock(data, 64, {0, 0}); });
            };
            readAlone(aloneA, c.delayA, want[0].data() + p);
            readAlone(aloneB, c.delayB, want[1].data() + p);
            const std::uint64_t positions[2] = {pairA.head->readPosition, pairB.head->readPosition};
            if (DelayRead::readHeldAgainPair(*pairA.head, got[0].data() + p, *pairB.head, got[1].data() + p,
                                             64))
            {
                ++pairs;
            }
            else
            {
                ++refused;
                EXPECT_EQ(pairA.head->readPosition, positions[0]) << p;
                EXPECT_EQ(pairB.head->readPosition, positions[1]) << p;
                readAlone(pairA, c.delayA, got[0].data() + p);
                readAlone(pairB, c.delayB, got[1].data() + p);
            }
            for (auto* rig : {&aloneA, &pairA})
                rig->store.write(xa.data() + p, 64);
            for (auto* rig : {&aloneB, &pairB})
                rig->store.write(xb.data() + p, 64);
            EXPECT_EQ(pairA.head->readPosition, aloneA.head->readPosition) << p;
            EXPECT_EQ(pairB.head->readPosition, aloneB.head->readPosition) << p;
            EXPECT_EQ(pairA.head->heldStill(), aloneA.head->heldStill()) << p;
            EXPECT_EQ(pairB.head->heldStill(), aloneB.head->heldStill()) << p;
        }
        for (int h = 0; h < 2; ++h)
            for (unsigned long i = 0; i < length; ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(got[h][i]), std::bit_cast<std::uint32_t>(want[h][i]))
                    << "head " << h << " at " << i;
        EXPECT_GT(pairs, 0u) << "the heads read as a pair";
        EXPECT_GT(refused, 0u) << "the first chunk, before either holds";
        EXPECT_GT(std::fabs(got[0][length - 1]) + std::fabs(got[1][length - 1]), 0.0f)
            << "the heads read signal";
    }
}
