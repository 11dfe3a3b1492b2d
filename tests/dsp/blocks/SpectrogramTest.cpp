#include "dsp/blocks/Spectrogram.h"

#include "support/AllocationGuard.h"
#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
struct SpectrogramRig
{
    explicit SpectrogramRig(float rate, bool editor = true)
        : spectrogram(std::make_shared<Spectrogram>()), kit(spectrogram, 2, rate), rate(rate)
    {
        spectrogram->setSumChannels(true);
        spectrogram->setHasUI(editor);
    }

    // Feeds `signal` into both channels in blocks of `block` samples.
    void feed(const std::vector<float>& signal, unsigned long block)
    {
        for (unsigned long p = 0; p < signal.size(); p += block)
        {
            const unsigned long n = std::min(block, signal.size() - p);
            TestAudio audio(2);
            audio.set(0, {signal.begin() + static_cast<long>(p), signal.begin() + static_cast<long>(p + n)});
            audio.set(1, std::vector<float>(n, 0.0f));
            SpectrogramData data;
            data.bus = audio.bus();
            kit.runBlock(n, [&] { spectrogram->processBlock(data, n, {0, 1, false}); });
        }
    }

    // What a display reads: the newest window analysed first.
    std::vector<float> magnitudes() const
    {
        const auto& out = spectrogram->getOutput();
        out.update();
        std::vector<float> m(*out.count);
        std::copy_n(out.magnitudes, m.size(), m.begin());
        return m;
    }

    unsigned long peakBin() const
    {
        const auto& out = spectrogram->getOutput();
        out.update();
        return static_cast<unsigned long>(std::max_element(out.magnitudes, out.magnitudes + *out.count) -
                                          out.magnitudes);
    }

    std::shared_ptr<Spectrogram> spectrogram;
    BlockTestKit kit;
    float rate;
};
} // namespace

TEST(Spectrogram, AnalysesOnlyWhileAnEditorIsShown)
{
    SpectrogramRig rig(44100.0f, false);
    rig.feed(sine(1000.0, 44100.0, 8192), 512);
    EXPECT_EQ(rig.magnitudes(), std::vector<float>(2048, 0.0f));

    // The ring did not advance meanwhile: the first analysis still needs a whole interval.
    rig.spectrogram->setHasUI(true);
    rig.feed(sine(1000.0, 44100.0, 2645), 2645);
    EXPECT_EQ(rig.magnitudes(), std::vector<float>(2048, 0.0f));
    rig.feed(sine(1000.0, 44100.0, 1), 1);
    EXPECT_NE(rig.magnitudes(), std::vector<float>(2048, 0.0f));

    // Closing the editor keeps the last spectrum.
    const auto last = rig.magnitudes();
    rig.spectrogram->setHasUI(false);
    rig.feed(std::vector<float>(8192, 0.0f), 512);
    EXPECT_EQ(rig.magnitudes(), last);
}

TEST(Spectrogram, IntervalSizesAndBinFrequencies)
{
    EXPECT_EQ(SpectrogramRig(44100.0f).spectrogram->getIntervalSamples(), 2646u);
    EXPECT_EQ(SpectrogramRig(96000.0f).spectrogram->getIntervalSamples(), 5760u);

    SpectrogramRig rig(48000.0f);
    EXPECT_EQ(rig.spectrogram->getIntervalSamples(), 2880u);
    EXPECT_EQ(rig.spectrogram->getFftSize(), 4096u);
    EXPECT_EQ(*rig.spectrogram->getOutput().count, 2048u);
    rig.feed(std::vector<float>(2880, 0.0f), 2880);
    rig.spectrogram->getOutput().update();
    const float* f = rig.spectrogram->getOutput().frequencies;
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_FLOAT_EQ(f[1], 11.71875f);
    EXPECT_NEAR(f[2047], 23988.28f, 0.01f);

    // A new rate takes effect at the next analysis.
    rig.kit.prepare(2, 44100.0f);
    EXPECT_EQ(rig.spectrogram->getIntervalSamples(), 2646u);
    rig.feed(std::vector<float>(2646, 0.0f), 2646);
    rig.spectrogram->getOutput().update();
    EXPECT_FLOAT_EQ(f[1], 44100.0f / 4096.0f);
}

TEST(Spectrogram, FirstAnalysisFallsInTheSixthBlockAt44100)
{
    SpectrogramRig rig(44100.0f);
    const auto x = sine(1000.0, 44100.0, 512 * 11);
    for (int block = 0; block < 11; ++block)
    {
        rig.feed({x.begin() + block * 512, x.begin() + (block + 1) * 512}, 512);
        const bool analysed = rig.magnitudes() != std::vector<float>(2048, 0.0f);
        EXPECT_EQ(analysed, block >= 5) << "after block " << block + 1;
    }
}

TEST(Spectrogram, SinesLandInTheirBinsAtTheCalibratedLevel)
{
    {
        SpectrogramRig rig(44100.0f);
        rig.feed(sine(1000.0, 44100.0, 2 * 2646), 512);
        EXPECT_EQ(rig.peakBin(), 93u); // 93 * 44100 / 4096 = 1001.3 Hz
    }
    {
        // A unit sine centred on bin 100: the Hann window's 0.8165 mean and the 1.42 dB offset.
        SpectrogramRig rig(48000.0f);
        rig.feed(sine(100.0 * 48000.0 / 4096.0, 48000.0, 2 * 2880), 2880);
        EXPECT_EQ(rig.peakBin(), 100u);
        EXPECT_NEAR(rig.magnitudes()[100], 20.0 * std::log10(0.8165) + 1.42, 1e-3);
        EXPECT_NEAR(rig.magnitudes()[100], -0.34f, 0.01f);
    }
}

TEST(Spectrogram, SilenceReadsTheLowestFloat)
{
    SpectrogramRig rig(48000.0f);
    rig.feed(std::vector<float>(2880, 0.0f), 512);
    for (float m : rig.magnitudes())
        ASSERT_EQ(m, std::numeric_limits<float>::lowest());
}

TEST(Spectrogram, AnalysisPathDoesNotAllocate)
{
    SpectrogramRig rig(48000.0f);
    TestAudio audio(2);
    // Bin-centred, so the repeated block joins seamlessly.
    audio.set(0, sine(40.0 * 48000.0 / 4096.0, 48000.0, kPoolBufferSize));
    SpectrogramData data;
    data.bus = audio.bus();
    // Several windows per run, the first one included, each analysed as a display reads it.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(rig.kit.runBlockCountingAllocations(
                      kPoolBufferSize,
                      [&] {
                          rig.spectrogram->processBlock(data, kPoolBufferSize, {0, 1, false});
                      }),
                  0u);
        AllocationGuard guard;
        EXPECT_TRUE(rig.spectrogram->analyseNewest());
        EXPECT_EQ(guard.count(), 0u) << "the display's analysis";
    }
    EXPECT_EQ(rig.peakBin(), 40u);
}

TEST(Spectrogram, AnalysesOneChannelUnlessSumming)
{
    SpectrogramRig rig(48000.0f);
    rig.spectrogram->setSumChannels(false);
    rig.spectrogram->setChannel(1);
    TestAudio audio(2);
    audio.set(0, sine(1000.0, 48000.0, 2880));
    SpectrogramData data;
    data.bus = audio.bus();
    rig.kit.runBlock(2880, [&] { rig.spectrogram->processBlock(data, 2880, {0, 1, false}); });
    for (float m : rig.magnitudes())
        ASSERT_EQ(m, std::numeric_limits<float>::lowest()) << "channel 1 is silent";
}

// The audio thread only hands windows over; the display's read analyses the newest one, once.
TEST(Spectrogram, TheReadAnalysesOnlyTheNewestWindow)
{
    SpectrogramRig rig(48000.0f);
    const auto& out = rig.spectrogram->getOutput();
    const double bin = 48000.0 / 4096.0;
    // Two whole windows apart: the first peaks in bin 40, the second in bin 200.
    rig.feed(sine(40.0 * bin, 48000.0, 2 * 2880), 512);
    EXPECT_TRUE(std::all_of(out.magnitudes, out.magnitudes + 2048, [](float m) { return m == 0.0f; }))
        << "processing alone analyses nothing";
    rig.feed(sine(200.0 * bin, 48000.0, 2 * 2880), 512);
    EXPECT_TRUE(rig.spectrogram->analyseNewest());
    EXPECT_EQ(std::max_element(out.magnitudes, out.magnitudes + 2048) - out.magnitudes, 200);
    const std::vector<float> shown(out.magnitudes, out.magnitudes + 2048);

    // Nothing new: no analysis, the spectrum stays.
    EXPECT_FALSE(rig.spectrogram->analyseNewest());
    rig.feed(sine(200.0 * bin, 48000.0, 2879), 2879);
    EXPECT_FALSE(rig.spectrogram->analyseNewest()) << "the interval is not complete";
    EXPECT_EQ(rig.magnitudes(), shown);
    rig.feed(sine(200.0 * bin, 48000.0, 1), 1);
    EXPECT_TRUE(rig.spectrogram->analyseNewest());
}

// A thread processes a bin-centred sine while this one reads: every analysis is of one whole window
// (a window mixing two hand-overs would break the sine's phase and lose level at the peak).
TEST(Spectrogram, ConcurrentReadsSeeWholeWindows)
{
    SpectrogramRig rig(48000.0f);
    const auto signal = sine(40.0 * 48000.0 / 4096.0, 48000.0, 400 * 256);
    // The ring full of the sine before the race starts; its first windows are taken away.
    constexpr std::size_t kFirst = 24 * 256;
    rig.feed({signal.begin(), signal.begin() + kFirst}, 256);
    rig.spectrogram->analyseNewest();
    std::atomic<bool> done{false};
    std::atomic<int> analyses{0};
    // The writer keeps going (the sine wraps seamlessly: a whole number of periods) until the reader has
    // analysed a good number of windows, so the race is real however the two threads are scheduled.
    std::thread audio(
        [&]
        {
            const auto start = std::chrono::steady_clock::now();
            std::size_t p = kFirst;
            for (std::size_t written = 0;
                 (written < signal.size() || analyses.load() < 20) &&
                 std::chrono::steady_clock::now() - start < std::chrono::seconds(30);
                 written += 256, p = (p + 256) % signal.size())
            {
                TestAudio block(2);
                block.set(0, {signal.begin() + static_cast<long>(p), signal.begin() + static_cast<long>(p + 256)});
                block.set(1, std::vector<float>(256, 0.0f));
                SpectrogramData data;
                data.bus = block.bus();
                rig.kit.runBlock(256, [&] { rig.spectrogram->processBlock(data, 256, {0, 1, false}); });
            }
            done.store(true);
        });
    const auto& out = rig.spectrogram->getOutput();
    const float expected = 20.0f * std::log10(0.8165f) + 1.42f;
    int torn = 0;
    while (!done.load())
    {
        if (!rig.spectrogram->analyseNewest()) continue;
        ++analyses;
        const bool whole = std::max_element(out.magnitudes, out.magnitudes + 2048) - out.magnitudes == 40 &&
                           std::abs(out.magnitudes[40] - expected) < 1e-3f;
        if (!whole) ++torn;
    }
    audio.join();
    EXPECT_GE(analyses.load(), 20);
    EXPECT_EQ(torn, 0) << "of " << analyses.load();
}

TEST(RingBuffer, CallsBackEveryIntervalAlsoWithinOneLongWrite)
{
    RingBuffer<float> ring(4096, 60.0f);
    ASSERT_EQ(ring.intervalSamples, 2646u);
    std::vector<unsigned long> consumed;
    std::vector<float> newest;
    ring.callback = [&](float* data, unsigned long writeIndex, unsigned long size, unsigned long since,
                        unsigned long used)
    {
        EXPECT_EQ(since, 2646u);
        consumed.push_back(used);
        newest.push_back(data[(writeIndex + size - 1) % size]);
    };
    std::vector<float> x(8192);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(i);
    ring.write(x.data(), x.size());
    EXPECT_EQ(consumed, (std::vector<unsigned long>{2646, 5292, 7938}));
    EXPECT_EQ(newest, (std::vector<float>{2645.0f, 5291.0f, 7937.0f}));

    // An interval longer than the ring (96 kHz) still keeps the newest samples in order.
    RingBuffer<float> wide(4096, 60.0f);
    wide.setSampleRate(96000.0f);
    std::vector<float> last;
    wide.callback =
        [&](float* data, unsigned long writeIndex, unsigned long size, unsigned long, unsigned long)
    {
        for (unsigned long i = 0; i < size; ++i)
            last.push_back(data[(writeIndex + i) % size]);
    };
    std::vector<float> y(6000);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = static_cast<float>(i);
    wide.write(y.data(), y.size());
    ASSERT_EQ(last.size(), 4096u);
    EXPECT_EQ(last.front(), 5760.0f - 4096.0f);
    EXPECT_EQ(last.back(), 5759.0f);
}

VELTO_EXTREME_INPUT_CASE({"Spectrogram",
                          []
                          {
                              auto s = std::make_shared<Spectrogram>();
                              s->setSumChannels(true);
                              s->setHasUI(true);
                              return s;
                          },
                          [](ProcessBlock& block, BlockBus& bus, unsigned long n)
                          {
                              SpectrogramData data;
                              data.bus = bus;
                              static_cast<Spectrogram&>(block).processBlock(data, n, {0, 1, false});
                          }});
