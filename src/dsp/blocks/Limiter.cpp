#include "dsp/blocks/Limiter.h"

#include "dsp/blocks/BlockValues.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace Korvel::DSP
{
namespace
{
constexpr float kLowest = std::numeric_limits<float>::lowest();
// A reduction (dB) smaller than this multiplies by exactly 1.
constexpr float kRecovered = 1e-20f;
static_assert(BlockValues::kDecibelsToExponent == 0.115129254758358f, "Vec::limit scales by this factor");
} // namespace

Limiter::Limiter()
    : peakAnalyser(std::make_shared<PeakAnalyser>()), gain(std::make_shared<Gain>()),
      delay(std::make_shared<SimpleDelay>(5000)),
      firFilter(std::make_shared<FIRFilter>(FIRFilter::Rectangular)),
      windowState(std::make_unique<AccelerateWindowState>())
{
    addProcessBlock(peakAnalyser);
    addProcessBlock(gain);
    addProcessBlock(delay);
    addProcessBlock(firFilter);
}

Limiter::~Limiter() = default;

void Limiter::init(unsigned long channels, float rate)
{
    ProcessBlock::init(channels, rate);
    firFilter->init(1, rate);
    stepKnown = false;
    constantStepKnown = false;
    glideRun.held = false;
}

bool Limiter::leavesQuietSamplesOtherwise(const LimiterData& data, float& bound)
{
    // Nothing to recover from, nothing to look ahead through, and a sample clearly below the ceiling:
    // its reduction clips to 0 dB, its gain is exp(0) = 1 and the ceiling clips nothing, so it comes out
    // as it went in. The margin (about 0.009 dB) keeps the decision clear of the rounding of log10 and of
    // the ceiling itself.
    if (!gainIsUnity() || std::min(data.lookahead, kMaxLookahead) > 0 || !data.threshold.isConstant())
        return false;
    const float t = data.threshold.value;
    if (t == kLowest) return false;
    bound = levelsFor(t).quiet;
    return true;
}

inline bool Limiter::isIdle(LimiterData& data, unsigned long n, Range<unsigned long> channels)
{
    // Every sample quiet: the block would come out as it went in.
    float bound = 0.0f;
    if (!leavesQuietSamples(data, bound)) return false;
    // A stereo bus (the usual one) in one pass over both channels.
    if (channels.first == 0 && channels.last == 1 && !channels.reversed)
    {
        const float* left = data.bus.channelData(0);
        const float* right = data.bus.channelData(1);
        if (left != nullptr && right != nullptr) return !Vec::anyMagnitudeAbovePair(left, right, bound, n);
    }
    for (unsigned long c : channels)
    {
        const float* x = data.bus.channelData(c);
        if (x != nullptr && Vec::anyMagnitudeAbove(x, bound, n)) return false; // NaN is not below
    }
    return true;
}

inline float Limiter::releaseStep(float releaseMs)
{
    // Once per release and rate, not a call (and a fill) per block; the glide's powers with it.
    if (!stepKnown || std::bit_cast<std::uint32_t>(releaseMs) != stepRelease)
    {
        BlockParameter<Requirement::Mandatory> release;
        release.value = releaseMs;
        release.isSet = true;
        getIncrementFor(release, &releaseIncrement, 0, 1);
        glide = Vec::LimiterGlide(releaseIncrement);
        stepRelease = std::bit_cast<std::uint32_t>(releaseMs);
        stepKnown = true;
    }
    return releaseIncrement;
}

inline const Limiter::Levels& Limiter::levelsFor(float threshold)
{
    // A power of ten per block only for another threshold.
    if (std::bit_cast<std::uint32_t>(threshold) != levelsThreshold || !levelsKnown)
    {
        const float level = Vec::exp10(threshold / 20.0f);
        levels.ceiling = threshold == kLowest ? 0.0f : level;
        levels.quiet = level * (1.0f - 1.0f / 1024.0f);
        levelsThreshold = std::bit_cast<std::uint32_t>(threshold);
        levelsKnown = true;
    }
    return levels;
}

inline bool Limiter::gainIsUnity() const
{
    // The release glides towards 0 dB and is cut off only where its steps get lost (below 1e-20 dB, some
    // five seconds after a 3 dB reduction), every block until then taking the whole path. Once the state's
    // gain factor is exactly 1, so is that of every step of the glide between it and 0 dB, and a block below
    // the ceiling comes out as it went in: the release has ended. Worked out as the gain stage works it out.
    if (gainState == 0.0f) return true;
    float factor = gainState * BlockValues::kDecibelsToExponent;
    if (!(std::fabs(factor) < 0x1p-26f)) return false;
    Vec::exp(&factor, &factor, 1);
    return factor == 1.0f;
}

void Limiter::processBlock(LimiterData& data, unsigned long n, Range<unsigned long>)
{
    // The default channel range of the bus (getDefaultChannelRange's), without a call: this and the two checks
    // below are what a block costs that the limiter leaves alone, or releases in one pass.
    const Range<unsigned long> channels{0, data.bus.channelBuffers == nullptr ? 0 : numChannels - 1, false};
    if (isIdle(data, n, channels))
    {
        passedUnchanged();
        return;
    }
    if (!limitInOnePass(data, n, channels))
    {
        glideRun.held = false;
        limitInPasses(data, n);
    }
}

[[gnu::noinline]] void Limiter::limitInPasses(LimiterData& data, unsigned long n)
{
    const unsigned long lookahead = std::min(data.lookahead, kMaxLookahead);

    // Level: the loudest channel's peak in dB; silence reads as the lowest float.
    WorkBuf<float> level(this);
    float* a = level.data();
    PeakAnalyserData peak;
    peak.input = data.bus;
    peak.output.buffer = a;
    peakAnalyser->processBlock(peak, n, peakAnalyser->getDefaultChannelRange(peak));
    BlockValues::peaksToDecibels(a, n);

    // Gain computer: the (never positive) gain in dB that brings each peak down to the threshold.
    WorkBuf<float> reduction(this);
    float* b = reduction.data();
    // The threshold is limiter-wide: entry 0 of per-channel buffers, else the shared buffer.
    if (const float* threshold = data.threshold.channelData(0))
        Vec::subtract(threshold, a, b, n);
    else
        Vec::scaleOffset(a, -1.0f, data.threshold.value, b, n);
    Vec::clip(b, kLowest, 0.0f, b, n);

    if (lookahead > 0)
    {
        // The largest attenuation among the 4L values before each new one, then an L-tap mean.
        const unsigned long span = 4 * lookahead;
        float* line = windowState->values;
        Vec::scale(b, -1.0f, line + span, n);
        Vec::slidingWindowMaximum(line, b, n, span);
        Vec::copy(line + n, line, span);
        Vec::scale(b, -1.0f, b, n);
        FIRFilterData smooth;
        smooth.bus.buffer = b;
        smooth.length = lookahead;
        firFilter->processBlock(smooth, n, {0, 0, false});
    }

    // Release: reductions are followed at once, recoveries glide.
    {
        WorkBuf<float> increments(this);
        float* c = increments.data();
        getIncrementFor(data.release, c, 0, n);
        float g = gainState;
        for (unsigned long k = 0; k < n; ++k)
        {
            if (b[k] > g) b[k] = g + (b[k] - g) * c[k];
            g = b[k];
        }
        // The glide never reaches 0 dB itself: its last steps underflow (flushed to zero, it halts at
        // about -6e-35 dB), which left the limiter, and the engine's silent-block skip behind it, never
        // idle again. This close to 0 dB the gain is exactly 1, so the recovery has ended.
        gainState = g > -kRecovered ? 0.0f : g;
    }

    if (lookahead > 0)
    {
        SimpleDelayData delayed;
        delayed.bus = data.bus;
        delayed.delaySamples = lookahead;
        delay->processBlock(delayed, n, delay->getDefaultChannelRange(delayed));
    }

    GainData gained;
    gained.bus = data.bus;
    gained.gain.buffer = b;
    gained.gain.isSet = true;
    gain->processBlock(gained, n, gain->getDefaultChannelRange(gained));

    applyCeiling(data, n);
}

inline bool Limiter::limitInOnePass(LimiterData& data, unsigned long n, Range<unsigned long> channelRange)
{
    // The common case, a constant threshold and release without look-ahead, in one pass of the vector layer with
    // the arithmetic of the passes below but for the rounding of the release's glide; they stay the path of
    // everything else.
    if (std::min(data.lookahead, kMaxLookahead) > 0 || !data.threshold.isConstant() || !data.release.isConstant())
        return false;
    float* channels[Vec::kMaxLimiterChannels];
    Vec::Size count = 0;
    for (unsigned long c : channelRange)
    {
        float* x = data.bus.channelData(c);
        if (x == nullptr || count == Vec::kMaxLimiterChannels) return false;
        channels[count++] = x;
    }
    if (count == 0) return false;

    // The glide back from a reduction in closed form: limit's steps, each waiting on the one before, and its
    // exponential per vector held a release (some 1.5 s after an over) at more than the cost of noise.
    const float g = Vec::limitGrouped(channels, count, constantStep(data), gainState, n, &glideRun);
    gainState = g > -kRecovered ? 0.0f : g;
    return true;
}

void Limiter::makeConstantStep(const LimiterData& data)
{
    const float t = data.threshold.value;
    Vec::LimiterStep step;
    step.threshold = t;
    const Levels& level = levelsFor(t);
    step.ceiling = level.ceiling;
    // Peaks below isIdle's bound are not reduced; a subnormal bound is too coarse for its margin.
    if (t != kLowest && level.quiet >= std::numeric_limits<float>::min()) step.quiet = level.quiet;
    step.increment = releaseStep(data.release.value);
    step.glide = &glide;
    constantStepMade = step;
    constantThreshold = std::bit_cast<std::uint32_t>(t);
    constantRelease = std::bit_cast<std::uint32_t>(data.release.value);
    constantStepKnown = true;
}

unsigned long Limiter::releaseAdding(LimiterData& data, const float* dry0, float* out0, const float* dry1,
                                     float* out1, unsigned long n, bool keepWet)
{
    // Where processBlock takes the block in one pass: a gain still recovering (its factor not yet back at 1, so
    // the block is not left alone), no look-ahead, a constant threshold and release, a stereo bus.
    if (gainState == 0.0f || std::min(data.lookahead, kMaxLookahead) > 0 || !data.threshold.isConstant() ||
        !data.release.isConstant() || numChannels != 2 || data.bus.channelBuffers == nullptr)
        return 0;
    float* wet0 = data.bus.channelData(0);
    float* wet1 = data.bus.channelData(1);
    if (wet0 == nullptr || wet1 == nullptr || gainIsUnity()) return 0;
    const Vec::LimiterStep& step = constantStep(data);
    float g = gainState;
    const unsigned long added =
        Vec::limitGroupedAddPair(wet0, dry0, out0, wet1, dry1, out1, step, g, n, glideRun, keepWet);
    if (added == 0) return 0;
    // The rest as the one pass goes on with it: the glide's state in full, not rounded to rest in between.
    if (added < n)
    {
        float* rest[2] = {wet0 + added, wet1 + added};
        g = Vec::limitGrouped(rest, 2, step, g, n - added, &glideRun);
    }
    gainState = g > -kRecovered ? 0.0f : g;
    return added;
}

void Limiter::applyCeiling(LimiterData& data, unsigned long n)
{
    const Range<unsigned long> channels = getDefaultChannelRange(data);
    if (const float* threshold = data.threshold.channelData(0))
    {
        WorkBuf<float> ceiling(this);
        float* d = ceiling.data();
        Vec::scale(threshold, BlockValues::kDecibelsToExponent, d, n);
        Vec::exp(d, d, n);
        for (unsigned long c : channels)
        {
            float* x = data.bus.channelData(c);
            Vec::minimum(x, d, x, n);
        }
        Vec::scale(d, -1.0f, d, n);
        for (unsigned long c : channels)
        {
            float* x = data.bus.channelData(c);
            Vec::maximum(x, d, x, n);
        }
        return;
    }
    const float t = data.threshold.value;
    const float limit = levelsFor(t).ceiling;
    for (unsigned long c : channels)
    {
        float* x = data.bus.channelData(c);
        Vec::clip(x, -limit, limit, x, n);
    }
}
} // namespace Korvel::DSP
