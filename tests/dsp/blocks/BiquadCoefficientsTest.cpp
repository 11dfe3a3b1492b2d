/*
 * Checks biquad designs through the magnitudes and coefficients they produce. Most tests design a
 * set through designed() and then either read its response or compare its coefficients with
 * expected ones. Because the response query multiplies into the caller's array, every array handed
 * to it starts at 1. Further tests pin down when a design is reused: a coefficient overwritten by
 * hand survives a call that reuses the design and disappears when a new one is computed.
 */
#include "dsp/blocks/BiquadCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace Korvel::DSP;

namespace
{
float magnitudeAt(BiquadCoefficients& set, float frequency)
{
    // The query multiplies the response into what is already there, so 1 yields the plain
    // magnitude.
    float m = 1.0f;
    set.magnitudesForFrequencies(&frequency, &m, 1);
    return m;
}

float decibels(float m)
{
    return 20.0f * std::log10(m);
}

// Returns the same set, so a call can stand directly as an argument. The set keeps its earlier
// design, which matters when it is passed in again.
BiquadCoefficients& designed(BiquadCoefficients& set, BiquadFilterType type, float f, float r, float g,
                             double rate = 44100.0)
{
    set.calculateParams(BiquadData(f, r, g, type, rate));
    return set;
}
} // namespace

TEST(BiquadCoefficients, LowPassAtOneKilohertzMatchesTheDesign)
{
    BiquadCoefficients set;
    designed(set, LowPass, 1000.0f, -3.0f, 0.0f);
    EXPECT_NEAR(set.a1, -1.79929, 1e-5);
    EXPECT_NEAR(set.a2, 0.81771, 1e-5);
    EXPECT_NEAR(set.b0, 0.0046045, 1e-7);
    // Exact equality, not a tolerance: the two must hold the same double.
    EXPECT_EQ(set.b2, set.b0);
    EXPECT_NEAR(set.b1, 0.0092090, 1e-7);
    // The resonance in dB is the gain at the corner: -3 dB gives Q = 10^(-3/20), about 0.708, and
    // converting that back gives -3 dB.
    EXPECT_NEAR(decibels(magnitudeAt(set, 1000.0f)), -3.000f, 1e-3f);
    EXPECT_NEAR(decibels(magnitudeAt(set, 5000.0f)), -28.69f, 0.01f);
}

TEST(BiquadCoefficients, EveryTypeAtItsCharacteristicFrequencies)
{
    const float fc = 1000.0f;
    const float resonance = 6.0f;
    // 6 dB gives a Q of about 1.995, and the 12 dB gain below gives V of about 3.981, so a cut by
    // the same amount expects about 0.251.
    const float q = std::pow(10.0f, resonance / 20.0f);
    const float v = std::pow(10.0f, 12.0f / 20.0f);
    struct Row
    {
        const char* name;
        BiquadFilterType type;
        float gain;
        std::vector<float> frequencies;
        float expected;
        float tolerance;
    };
    // The shelf rows probe just inside the ends of the band, at 0.01 Hz and at 22049 Hz, 1 Hz
    // below the Nyquist frequency of the default 44100 Hz rate. The unknown type has a tolerance
    // of 0, so its magnitude must be exactly 0.
    const Row rows[] = {
        {"low-pass at the corner is Q", LowPass, 0.0f, {fc}, q, 1e-4f},
        {"high-pass at the corner is Q", HighPass, 0.0f, {fc}, q, 1e-4f},
        {"band-pass peaks at 1", BandPass, 0.0f, {fc}, 1.0f, 1e-5f},
        {"notch is 0 at the centre", Notch, 0.0f, {fc}, 0.0f, 1e-5f},
        {"peak boost is V at the centre", Peak, 12.0f, {fc}, v, 1e-4f},
        {"peak cut is 1/V at the centre", Peak, -12.0f, {fc}, 1.0f / v, 1e-5f},
        {"low shelf boost reaches V at DC", LowShelf, 12.0f, {0.01f}, v, 1e-4f},
        {"low shelf cut reaches 1/V at DC", LowShelf, -12.0f, {0.01f}, 1.0f / v, 1e-5f},
        {"high shelf boost reaches V near Nyquist", HighShelf, 12.0f, {22049.0f}, v, 1e-4f},
        {"high shelf cut reaches 1/V near Nyquist", HighShelf, -12.0f, {22049.0f}, 1.0f / v, 1e-5f},
        {"all-pass is 1 everywhere", AllPass, 0.0f, {20.0f, 100.0f, fc, 5000.0f, 20000.0f}, 1.0f, 1e-5f},
        {"peak with gain 0 is flat", Peak, 0.0f, {20.0f, 100.0f, fc, 5000.0f, 20000.0f}, 1.0f, 1e-5f},
        {"low shelf with gain 0 is flat",
         LowShelf,
         0.0f,
         {20.0f, 100.0f, fc, 5000.0f, 20000.0f},
         1.0f,
         1e-5f},
        {"high shelf with gain 0 is flat",
         HighShelf,
         0.0f,
         {20.0f, 100.0f, fc, 5000.0f, 20000.0f},
         1.0f,
         1e-5f},
        {"an unknown type is silent",
         static_cast<BiquadFilterType>(9),
         0.0f,
         {20.0f, fc, 20000.0f},
         0.0f,
         0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Repeating a row at other resonances shows that its expected value does not depend on Q.
        // The low-pass and high-pass rows run only at 6 dB, because at -3 dB their corner would
        // read about 0.708 instead of 1.995.
        for (float r : {resonance, -3.0f, 12.0f})
        {
            // Only the Q-dependent rows need the design resonance; the others hold for any.
            const bool qDependent = row.type == LowPass || row.type == HighPass;
            if (qDependent && r != resonance) continue;
            BiquadCoefficients set;
            designed(set, row.type, fc, r, row.gain);
            std::vector<float> magnitudes(row.frequencies.size(), 1.0f);
            set.magnitudesForFrequencies(row.frequencies.data(), magnitudes.data(), magnitudes.size());
            for (std::size_t i = 0; i < magnitudes.size(); ++i)
                EXPECT_NEAR(magnitudes[i], row.expected, row.tolerance)
                    << "at " << row.frequencies[i] << " Hz, resonance " << r;
        }
    }
}

TEST(BiquadCoefficients, ANaNGainCutsAndTheDesignOnlyRunsForNewSettings)
{
    BiquadCoefficients nan;
    designed(nan, Peak, 1000.0f, 0.0f, std::nanf(""));
    // V is NaN either way; only the cut branch puts V into a2 (the boost's a2 would stay finite).
    EXPECT_TRUE(std::isnan(nan.a2));

    BiquadCoefficients set;
    designed(set, LowPass, 1000.0f, 0.0f, 0.0f);
    set.b0 = 42.0; // a redesign would overwrite it
    // Identical settings must leave the planted 42 alone, while the 1 Hz step further down must
    // replace it.
    designed(set, LowPass, 1000.0f, 0.0f, 0.0f);
    EXPECT_EQ(set.b0, 42.0);
    designed(set, LowPass, 1001.0f, 0.0f, 0.0f);
    EXPECT_NE(set.b0, 42.0);
    // After a design, the requested settings and those the coefficients were computed for agree.
    EXPECT_EQ(set.current.frequency, 1001.0f);
    EXPECT_EQ(set.computed.frequency, 1001.0f);
}

TEST(BiquadCoefficients, EachDesignOfASequenceIsWhatAFreshSetDesigns)
{
    // A set keeps parts of its last design that one setting does not move; whatever moves, and whatever
    // another set that matches hands over, the coefficients must be those of a fresh design, to the bit.
    const float nan = std::nanf("");
    // Each row lists frequency, resonance, gain, type and rate. The first steps move one setting
    // at a time, so a part wrongly kept from the previous design shows up at the step that should
    // have renewed it. Later rows move several at once and bring in NaN, which compares unequal
    // even to itself.
    const BiquadData steps[] = {
        {1000.0f, -3.0f, 0.0f, LowPass, 48000.0},
        {1000.0f, 6.0f, 0.0f, LowPass, 48000.0},
        {2000.0f, 6.0f, 0.0f, LowPass, 48000.0},
        {2000.0f, 6.0f, 0.0f, LowPass, 44100.0},
        {2000.0f, 6.0f, 0.0f, HighPass, 44100.0},
        {2000.0f, 6.0f, 9.0f, Peak, 44100.0},
        {2000.0f, 6.0f, -9.0f, Peak, 44100.0},
        {2000.0f, -2.0f, -9.0f, LowShelf, 44100.0},
        {500.0f, -2.0f, 4.0f, HighShelf, 44100.0},
        {500.0f, -2.0f, 4.0f, BandPass, 44100.0},
        // Zeros of either sign design apart; each step differs from the one before by a setting that counts.
        {-0.0f, -2.0f, 4.0f, BandPass, 44100.0},
        {0.0f, 1.0f, 4.0f, BandPass, 44100.0},
        {0.0f, -0.0f, 4.0f, BandPass, 44100.0},
        {-0.0f, 0.0f, 4.0f, Notch, 44100.0},
        {nan, -0.0f, 4.0f, Notch, 44100.0},
        {300.0f, nan, 4.0f, AllPass, 44100.0},
        {300.0f, 1.0f, nan, HighShelf, 44100.0},
        {300.0f, 1.0f, 0.0f, static_cast<BiquadFilterType>(9), 44100.0},
        {300.0f, 1.0f, 0.0f, LowPass, 44100.0},
    };
    // Comparing bytes tells -0.0 from 0.0 and accepts a NaN with the same bits, where == would do
    // the opposite in both cases. Copying the five values out first keeps the other members out of
    // the comparison.
    const auto same = [](const BiquadCoefficients& a, const BiquadCoefficients& b)
    {
        const double x[5] = {a.b0, a.b1, a.b2, a.a1, a.a2};
        const double y[5] = {b.b0, b.b1, b.b2, b.a1, b.a2};
        return std::memcmp(x, y, sizeof(x)) == 0;
    };
    // These three live through all the steps and so carry state from one to the next, while the
    // reference set is built anew for each step.
    BiquadCoefficients walking, following, other;
    for (const BiquadData& step : steps)
    {
        SCOPED_TRACE(testing::Message() << step.frequency << " Hz, " << step.resonance << " dB, gain "
                                        << step.gain << ", type " << step.type << ", " << step.sampleRate);
        BiquadCoefficients fresh;
        fresh.calculateParams(step);
        walking.calculateParams(step);
        EXPECT_TRUE(same(walking, fresh));
        // Taking a matching set's design, or designing its own beside one that does not match.
        following.calculateParams(step, walking);
        EXPECT_TRUE(same(following, fresh));
        // This redesigns fresh at 123 Hz, a frequency no step uses, so it can never match and
        // other has to design for itself. It also means fresh no longer holds the reference, so
        // the next check uses walking, already compared with it above.
        other.calculateParams(step, designed(fresh, LowPass, 123.0f, 4.0f, 0.0f));
        EXPECT_TRUE(same(other, walking));
        // The mismatched set was designed at 44100 Hz, so in the 48000 Hz steps this would catch
        // its rate being taken over.
        EXPECT_EQ(other.sampleRate, step.sampleRate);
    }

    // The match is what calculateParams itself trusts: the matching set's coefficients are taken as they are.
    BiquadCoefficients source, taker;
    designed(source, LowPass, 700.0f, 1.0f, 0.0f);
    source.b0 = 42.0;
    // A design of its own would not give 42, so finding it shows that the value was copied from
    // source. At 701 Hz the settings no longer match, and the planted value must not come across.
    taker.calculateParams(BiquadData(700.0f, 1.0f, 0.0f, LowPass, 44100.0), source);
    EXPECT_EQ(taker.b0, 42.0);
    taker.calculateParams(BiquadData(701.0f, 1.0f, 0.0f, LowPass, 44100.0), source);
    EXPECT_NE(taker.b0, 42.0);
}

TEST(BiquadCoefficients, ResponsesAccumulateAndLongListsRunInChunks)
{
    BiquadCoefficients low;
    BiquadCoefficients high;
    designed(low, LowPass, 3000.0f, 0.0f, 0.0f, 48000.0);
    designed(high, HighPass, 300.0f, 0.0f, 0.0f, 48000.0);
    EXPECT_EQ(low.sampleRate, 48000.0);

    // More than one chunk, and not a whole number of them, so the last pass is a partial one. With
    // a chunk of 4096 the list has 5000 entries, and the indices 4095 and 4096 checked below lie
    // on either side of the boundary.
    const std::size_t count = BiquadCoefficients::kResponseChunk + 904;
    std::vector<float> frequencies(count);
    // Spreads the frequencies evenly from 10 Hz to just below 24000 Hz, the Nyquist frequency at
    // this rate.
    for (std::size_t i = 0; i < count; ++i)
        frequencies[i] = 10.0f + 23990.0f * static_cast<float>(i) / static_cast<float>(count);
    std::vector<float> cascade(count, 1.0f);
    low.magnitudesForFrequencies(frequencies.data(), cascade.data(), count);
    // The second call multiplies into the low-pass result, so the array ends up holding the
    // response of both filters in series.
    high.magnitudesForFrequencies(frequencies.data(), cascade.data(), count);
    // The reference asks for one frequency at a time, which never crosses a chunk boundary, so an
    // entry skipped or applied twice at a seam would differ from it.
    for (std::size_t i : {std::size_t{0}, std::size_t{1000}, std::size_t{4095}, std::size_t{4096}, count - 1})
        EXPECT_NEAR(cascade[i], magnitudeAt(low, frequencies[i]) * magnitudeAt(high, frequencies[i]), 1e-6f)
            << "at index " << i;
}
