#include "effect/engine/VeltoDSPCore.h"

#include "dsp/blocks/DelayData.h"
#include "dsp/blocks/DryWetData.h"
#include "dsp/blocks/GainData.h"
#include "dsp/blocks/LimiterData.h"
#include "dsp/blocks/SpectrogramData.h"
#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/ProcessBlockContainer.h"
#include "dsp/framework/WorkArrayBuf.h"
#include "dsp/modulation/ModulationManager.h"
#include "dsp/vector/Vec.h"
#include "effect/engine/VeltoParamEnum.h"
#include "effect/engine/VeltoParameterList.h"
#include "effect/engine/VeltoProperties.h"
#include "effect/engine/VeltoRandomManager.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
Nullable<unsigned long> at(unsigned long index)
{
    return Nullable<unsigned long>(index);
}

// Discrete settings arrive as plain values: halves round away from zero.
long rounded(float value)
{
    return std::lround(value);
}

// The slot layout shared by every source: seven consecutive parameters from the slot's first index.
ModulationNodeParameters slotAt(unsigned long first)
{
    ModulationNodeParameters p;
    p.amount = at(first);
    p.curve = at(first + 1);
    p.polarity = at(first + 2);
    p.stereo = at(first + 3);
    p.multiplier = at(first + 4);
    p.visualizer = at(first + 5);
    p.destination = at(first + 6);
    return p; // no source choice: a node keeps the modulator it is built with
}

LfoModulatorParameters lfoAt(unsigned long first)
{
    LfoModulatorParameters p;
    p.visualizer = at(first);
    p.freeRate = at(first + 1);
    p.syncRate = at(first + 2);
    p.curve = at(first + 3);
    p.phase = at(first + 4);
    p.timeOffset = at(first + 5);
    p.smooth = at(first + 6);
    p.waveform = at(first + 7);
    p.syncMode = at(first + 8);
    p.noTriplets = at(first + 9);
    return p;
}

EnvelopeFollowerModulatorParameters followerAt(unsigned long first)
{
    EnvelopeFollowerModulatorParameters p;
    p.visualizer = at(first);
    p.gain = at(first + 1);
    p.curve = at(first + 2);
    p.attack = at(first + 3);
    p.release = at(first + 4);
    return p;
}

// The item of the feedback chain that each effect switch turns on and off.
int chainItemFor(unsigned long index)
{
    switch (index)
    {
    case DistortionState:
        return FeedbackProcessBlock::kDistortion;
    case DustState:
        return FeedbackProcessBlock::kDust;
    case FeedbackGateState:
        return FeedbackProcessBlock::kGate;
    case BitcrushState:
        return FeedbackProcessBlock::kBitcrush;
    case ShifterFrequencyState:
        return FeedbackProcessBlock::kFrequencyShifter;
    case PitchShifterState:
        return FeedbackProcessBlock::kPitchShifter;
    case RingModulatorState:
        return FeedbackProcessBlock::kRingModulator;
    case FeedbackDelayState:
        return FeedbackProcessBlock::kFeedbackDelay;
    case FeedbackUtilityState:
        return FeedbackProcessBlock::kUtility;
    case HighPassState:
        return FeedbackProcessBlock::kHighPass;
    case LowPassState:
        return FeedbackProcessBlock::kLowPass;
    case BandPassState:
        return FeedbackProcessBlock::kBandPass;
    case PeakFilterState:
        return FeedbackProcessBlock::kPeakFilter;
    default:
        return -1;
    }
}
} // namespace

VeltoDSPCore::VeltoDSPCore()
    : DSPCore(std::make_shared<VeltoParameterList>(), VeltoProperties()),
      inputFilterTypes{BiquadFilterType::HighPass, BiquadFilterType::LowPass},
      inputGain(std::make_shared<Gain>()),
      inputFilters(std::make_shared<FilterGroup>(inputFilterTypes, FilterGroup::Series)),
      feedbackChain(std::make_shared<FeedbackProcessBlock>()), spectrograms{std::make_shared<Spectrogram>(),
                                                                            std::make_shared<Spectrogram>()},
      delay(std::make_shared<Delay>()), dryWet(std::make_shared<DSP::DryWet>()),
      limiter(std::make_shared<Limiter>()), records(feedbackChain.get())
{
    dryWet->fullLevelAtCentre = true;
    dryWet->applyExponent = true;
    dryWet->exponent = 1.5f;

    setRandomManager(std::make_unique<VeltoRandomManager>(parameterList, this));
    wireModulation();

    for (auto& spectrogram : spectrograms)
        spectrogram->setSumChannels(true);

    addProcessBlock(inputGain);
    addProcessBlock(inputFilters);
    addProcessBlock(delay);
    delay->addProcessBlock(feedbackChain);
    addProcessBlock(dryWet);
    addProcessBlock(limiter);
    for (auto& spectrogram : spectrograms)
        addProcessBlock(spectrogram);
    addParameterListUser(feedbackChain.get());
    // The feedback gate's display is reported with the modulators'.
    getModulationManager()->addDisplay(feedbackChain->gateBlock.get());

    // A slot without a value to read is a programming error, found here rather than in the first block.
    for (EffectParameter* value :
         {&values.inputGain, &values.highPassFrequency, &values.highPassResonance, &values.lowPassFrequency,
          &values.lowPassResonance, &values.freeTime, &values.syncTime, &values.timeOffset, &values.feedback,
          &values.pingPongStereo, &values.inertia, &values.freeze, &values.kill, &values.dryWet})
        value->resolveFor(*this);

    // Both input filters take no gain; their records' buses are filled by the group.
    inputFilterData.filterData.resize(inputFilterTypes.size());
    for (auto& record : inputFilterData.filterData)
    {
        record.gain.value = 0.0f;
        record.gain.isSet = true;
    }
}

VeltoDSPCore::~VeltoDSPCore() = default;

VeltoDSPCore::Values::Values()
    : inputGain(InputGain),
      highPassFrequency(InputHighPassFrequency),
      highPassResonance(InputHighPassResonance),
      lowPassFrequency(InputLowPassFrequency),
      lowPassResonance(InputLowPassResonance),
      freeTime(FreeTime),
      syncTime(SyncTime),
      timeOffset(TimeOffset),
      feedback(Feedback),
      pingPongStereo(PingPongStereo),
      inertia(Inertia),
      freeze(Freeze),
      kill(Kill),
      dryWet(VeltoParamEnum::DryWet)
{
}

void VeltoDSPCore::wireModulation()
{
    ModulationManager* manager = getModulationManager(); // the core's first child from here on
    auto addGroup = [manager](const std::shared_ptr<Modulator>& modulator, Nodes& nodes,
                              std::array<unsigned long, 4> slots)
    {
        manager->addModulator(modulator);
        for (std::size_t s = 0; s < nodes.size(); ++s)
        {
            nodes[s] = std::make_shared<ModulationNode>(slotAt(slots[s]));
            manager->addModulationNode(nodes[s], modulator, false);
        }
    };

    macro1 = std::make_shared<MacroModulator>("Macro 1", at(Macro1));
    addGroup(macro1, macro1Nodes, {67, 74, 81, 88});
    macro2 = std::make_shared<MacroModulator>("Macro 2", at(Macro2));
    addGroup(macro2, macro2Nodes, {96, 103, 110, 117});
    lfo1 = std::make_shared<LfoModulator>("LFO", lfoAt(124));
    addGroup(lfo1, lfo1Nodes, {134, 141, 148, 155});
    lfo2 = std::make_shared<LfoModulator>("LFO", lfoAt(162));
    addGroup(lfo2, lfo2Nodes, {172, 179, 186, 193});
    lfo3 = std::make_shared<LfoModulator>("LFO", lfoAt(200));
    addGroup(lfo3, lfo3Nodes, {210, 217, 224, 231});
    envelopeFollower1 = std::make_shared<EnvelopeFollowerModulator>("Envelope Follower", followerAt(238));
    addGroup(envelopeFollower1, envelopeFollower1Nodes, {243, 250, 257, 264});
    envelopeFollower2 = std::make_shared<EnvelopeFollowerModulator>("Envelope Follower", followerAt(271));
    addGroup(envelopeFollower2, envelopeFollower2Nodes, {276, 283, 290, 297});
    gateModulator = std::make_shared<GateModulator>("Gate", at(GateModulatorVisualizer),
                                                    at(GateModulatorFlip), at(GateModulatorAttack),
                                                    at(GateModulatorRelease), at(GateModulatorThreshold));
    addGroup(gateModulator, gateModulatorNodes, {309, 316, 323, 330});
    // Once for all 32 nodes: a sort per node added worked the order out 32 times over.
    manager->sortModulators();
}

void VeltoDSPCore::connectFilter(EffectParameter& frequency, EffectParameter& resonance,
                                 BlockParameterBase& frequencyInput, BlockParameterBase& resonanceInput)
{
    // A filter follows buffers every update interval only when both are buffers: a constant beside a buffer
    // is handed over as one (a buffer asked for as one is the same buffer).
    resonance.read(*this, resonanceInput);
    if (resonanceInput.isConstant())
        frequency.read(*this, frequencyInput);
    else
        frequency.readAsBuffer(*this, frequencyInput);
    if (resonanceInput.isConstant() && !frequencyInput.isConstant()) resonance.readAsBuffer(*this, resonanceInput);
}

void VeltoDSPCore::preProcess(unsigned long n)
{
    // A channel of +0 (silence, to the bit) has nothing to clean; one whose first sample is not +0 (most
    // blocks that play something) is read for a sample that is not finite, and cleaned only if it holds one.
    // Only read, most blocks: a block with nothing to clean writes nothing.
    if (inputSilenceKnown)
    {
        // playAtRest looked: +0 throughout, nothing to clean.
        inputSilenceKnown = false;
        inputSilent = true;
        DSPCore::preProcess(n);
        return;
    }
    inputSilent = false;
    if (!inputBuses.empty() && n > 0)
    {
        const auto& input = inputBuses[0];
        const auto silent = [n](const float* x)
        { return std::bit_cast<std::uint32_t>(x[0]) == 0 && Vec::allPositiveZero(x, n); };
        const auto clean = [n](float* x)
        {
            if (!Vec::allFinite(x, n)) Vec::zeroNonFinite(x, x, n);
        };
        // A stereo input (the usual one) in straight steps, both channels read in one call when both hold
        // something, each on its own only when the two hold a sample to clean.
        if (input.count == 2 && numChannels == 2 && input.channels[0] != nullptr && input.channels[1] != nullptr)
        {
            float* left = input.channels[0] + blockBufferOffset;
            float* right = input.channels[1] + blockBufferOffset;
            // Silence on both (a silent input) in one pass over the two.
            if (std::bit_cast<std::uint32_t>(left[0]) == 0 && std::bit_cast<std::uint32_t>(right[0]) == 0 &&
                Vec::allPositiveZeroPair(left, right, n))
            {
                inputSilent = true;
                DSPCore::preProcess(n);
                return;
            }
            const bool leftSilent = silent(left);
            const bool rightSilent = silent(right);
            inputSilent = leftSilent && rightSilent;
            if (!leftSilent && !rightSilent)
            {
                if (!Vec::allFinitePair(left, right, n))
                {
                    clean(left);
                    clean(right);
                }
            }
            else if (!leftSilent)
                clean(left);
            else if (!rightSilent)
                clean(right);
        }
        else
        {
            inputSilent = input.count >= numChannels;
            float* waiting = nullptr; // a channel to read with the next one
            for (unsigned long c = 0; c < input.count; ++c)
            {
                float* x = input.channels[c];
                if (x == nullptr)
                {
                    inputSilent = false;
                    continue;
                }
                x += blockBufferOffset;
                if (silent(x)) continue;
                inputSilent = false;
                if (waiting == nullptr)
                {
                    waiting = x;
                    continue;
                }
                if (!Vec::allFinitePair(waiting, x, n))
                {
                    clean(waiting);
                    clean(x);
                }
                waiting = nullptr;
            }
            if (waiting != nullptr) clean(waiting);
        }
    }
    DSPCore::preProcess(n);
}

void VeltoDSPCore::init(unsigned long channels, float rate)
{
    DSPCore::init(channels, rate);
    // Each channel's run on whole cache lines, as the pool's buffers lie.
    constexpr std::size_t kLine = 64 / sizeof(float);
    const std::size_t length = (getMaximumBlockSize() + kLine - 1) / kLine * kLine;
    wetSamples.assign(channels * length + kLine, 0.0f);
    float* first = wetSamples.data();
    first += (kLine - reinterpret_cast<std::uintptr_t>(first) / sizeof(float) % kLine) % kLine;
    wetChannels.resize(channels);
    for (std::size_t c = 0; c < channels; ++c)
        wetChannels[c] = first + c * length;
}

bool VeltoDSPCore::blockIsIdle()
{
    // Bit patterns (preProcess looked): an input of -0 takes the whole chain, so that every zero comes
    // out with its sign. Looked at first: a block that plays something stops here.
    if (!inputSilent || !silentBlocksSkipped || getHasUI() || !valuesAreSettled()) return false;
    if (limiter->getGainState() != 0.0f) return false;
    if (!delay->wroteZerosLately() || inputFiltersOn()) return false;
    return feedbackChain->isQuiet(Range<unsigned long>{0, numChannels - 1});
}

bool VeltoDSPCore::stillAtRest() const
{
    // Every value the chain, the limiter and the delay read is as in the resting block while no value has run
    // since (the count stays); the chain's slots and the input filters switch without one.
    return mayPlayAtRest && silentBlocksSkipped && !getHasUI() && valuesAreSettled() &&
           getValuesGeneration() == restingGeneration && connectedOffset == parameterBufferOffset &&
           connectedVoice == voiceIndex && !inputFiltersOn() && feedbackChain->slotsAreQuiet();
}

void VeltoDSPCore::connectRecords()
{
    if (recordsStillConnected()) return;
    values.inputGain.read(*this, records.gain.gain);
    values.freeTime.read(*this, records.echo.freeTime);
    values.syncTime.read(*this, records.echo.syncTime);
    values.timeOffset.read(*this, records.echo.timeOffset);
    values.feedback.read(*this, records.echo.feedback);
    values.pingPongStereo.read(*this, records.echo.pingPongStereo);
    values.inertia.read(*this, records.echo.inertia);
    values.freeze.read(*this, records.echo.freeze);
    values.kill.read(*this, records.echo.kill);
    values.dryWet.read(*this, records.mix.mix);
    gainLeavesInputUnchanged = inputGain->leavesUnchanged(records.gain);
    connectedGeneration = getValuesGeneration();
    connectedOffset = parameterBufferOffset;
    connectedVoice = voiceIndex;
    recordsConnected = true;
    echoAsLastCall = false;
}

namespace
{
// Audio thread, in a skipped block: zeros into the output. Skipped blocks have a silent input (+0 throughout, as
// preProcess found it): an output channel that is its input channel (a host processing in place) holds them
// already.
void playSilence(const BufferReferenceArray<float>& input, const BufferReferenceArray<float>& output,
                 unsigned long channels, unsigned long offset, unsigned long n)
{
    for (unsigned long c = 0; c < channels; ++c)
        if (float* out = output.channels[c]; out != nullptr && out != input.channels[c]) Vec::clear(out + offset, n);
}
} // namespace

inline unsigned long VeltoDSPCore::mixWhileQuiet(LimiterData& limit, DryWetData& mix, unsigned long n)
{
    // The usual block: a stereo wet signal the limiter leaves alone and a mix that adds it to the dry one.
    // One pass looks at the wet samples and adds them up to the first one the limiter would touch (mostly
    // none), instead of the limiter's look over the block and then the mix's.
    float bound = 0.0f;
    if (!limitAndMixInOnePass || numChannels != 2 || !dryWet->sumsAsTheyAre(mix) ||
        !limiter->leavesQuietSamples(limit, bound))
        return 0;
    float* out0 = mix.output.channelData(0);
    float* out1 = mix.output.channelData(1);
    const float* dry0 = mix.dry.channelData(0);
    const float* dry1 = mix.dry.channelData(1);
    if (out0 == nullptr || out1 == nullptr || dry0 == nullptr || dry1 == nullptr) return 0;
    // The wet copy is the core's own: apart from the host's buffers.
    const unsigned long mixed =
        Vec::addPairWhileAtMost(mix.wet.channelData(0), dry0, out0, mix.wet.channelData(1), dry1, out1, bound, n);
    if (mixed == n) limiter->passedUnchanged();
    return mixed;
}

inline unsigned long VeltoDSPCore::mixWhileReleasing(LimiterData& limit, DryWetData& mix, unsigned long n,
                                                     bool keepWet)
{
    // For some 1.7 s after an over the limiter glides every sample back (a decaying tail, a loud passage): its
    // pass adds the dry signal as it goes, instead of storing the wet for the mix's pass to read again.
    if (!limitAndMixInOnePass || numChannels != 2 || !dryWet->sumsAsTheyAre(mix)) return 0;
    float* out0 = mix.output.channelData(0);
    float* out1 = mix.output.channelData(1);
    const float* dry0 = mix.dry.channelData(0);
    const float* dry1 = mix.dry.channelData(1);
    if (out0 == nullptr || out1 == nullptr || dry0 == nullptr || dry1 == nullptr) return 0;
    // The wet copy is the core's own: apart from the host's buffers.
    return limiter->releaseAdding(limit, dry0, out0, dry1, out1, n, keepWet);
}

bool VeltoDSPCore::inputIsSilent(unsigned long n) const
{
    // As preProcess looks: the first samples, then the whole block.
    if (inputBuses.empty() || n == 0) return false;
    const auto& input = inputBuses[0];
    const unsigned long o = blockBufferOffset;
    if (input.count == 2 && numChannels == 2)
    {
        const float* left = input.channels[0];
        const float* right = input.channels[1];
        return left != nullptr && right != nullptr && std::bit_cast<std::uint32_t>(left[o]) == 0 &&
               std::bit_cast<std::uint32_t>(right[o]) == 0 && Vec::allPositiveZeroPair(left + o, right + o, n);
    }
    if (input.count < numChannels) return false;
    for (unsigned long c = 0; c < input.count; ++c)
    {
        const float* x = input.channels[c];
        if (x == nullptr || std::bit_cast<std::uint32_t>(x[o]) != 0 || !Vec::allPositiveZero(x + o, n)) return false;
    }
    return true;
}

bool VeltoDSPCore::playAtRest(unsigned long n)
{
    // Made before the core's calls around process, which have nothing to do (the core looked). Otherwise the
    // block takes process's look, whose skip of a silent block rests again.
    if (outputBuses.size() != 1 || !stillAtRest() || !inputIsSilent(n)) return false;
    inputSilenceKnown = true; // for preProcess, should the delay's settings have moved
    if (!delay->skipAgainAtRest(n, Range<unsigned long>{0, numChannels - 1, false})) return false;
    inputSilenceKnown = false;
    inputSilent = true;
    playSilence(inputBuses[0], outputBuses[0], numChannels, blockBufferOffset, n);
    ++skippedBlocks;
    return true;
}

void VeltoDSPCore::process(unsigned long n, unsigned long outputBus)
{
    const unsigned long o = blockBufferOffset;
    const auto& input = inputBuses[0];
    const Range<unsigned long> channels{0, numChannels - 1, false};
    // Silence in, nothing left ringing: zeros out. The gain, the mix and the limiter keep no state at
    // rest; the delay's heads (gliding or not) and stores move on. After such a block with the heads at rest,
    // as long as nothing changed, only their positions do: the next blocks are played by playAtRest.
    // The flag the check starts from is looked at here: a block that plays something makes no call.
    mayPlayAtRest = false;
    if (inputSilent && blockIsIdle())
    {
        connectRecords();
        DelayData& echo = records.echo;
        echo.feedbackProcess = &records.chain;
        if (delay->skipSilentBlock(echo, n, channels))
        {
            playSilence(input, outputBuses[outputBus], numChannels, o, n);
            ++skippedBlocks;
            mayPlayAtRest = delay->isResting();
            restingGeneration = getValuesGeneration();
            return;
        }
    }
    // The mix reads the dry signal where it came in, unless something reads it after the mix wrote the
    // output there (the spectrogram of a shown editor, a second output bus): then from a copy.
    const bool analysed = getHasUI(); // once: the editor may appear meanwhile
    std::optional<WorkArrayBuf<float>> dry;
    if (analysed || outputBuses.size() != 1) dry.emplace(this);
    BlockBus dryBus;
    if (dry)
    {
        dryBus.channelBuffers = dry->channels();
        for (unsigned long c = 0; c < numChannels; ++c)
            Vec::copy(input.channels[c] + o, dry->channel(c), n);
    }
    else
    {
        dryBus.channelBuffers = input.channels;
        dryBus.offset = o;
    }
    BlockBus wetBus;
    wetBus.channelBuffers = wetChannels.data();
    if (!recordsStillConnected()) connectRecords();

    // At unity gain with the input filters off (the usual case) the delay reads the dry signal where it
    // is: a wet copy would only hold the same samples. Otherwise the copy takes the gain and the filters.
    GainData& gain = records.gain;
    const bool filtered = inputFiltersOn(); // once: the switch may move meanwhile
    const bool inputAsItIs = !filtered && gainLeavesInputUnchanged;
    if (!inputAsItIs)
    {
        for (unsigned long c = 0; c < numChannels; ++c)
            Vec::copy(input.channels[c] + o, wetChannels[c], n);
        gain.bus = wetBus;
        inputGain->processBlock(gain, n, channels);
    }

    // Switched off, the filters pass the wet copy as it is and keep their state: nothing to read or run.
    if (filtered)
    {
        inputFilterData.bus = wetBus;
        connectFilter(values.highPassFrequency, values.highPassResonance,
                      inputFilterData.filterData[0].frequency, inputFilterData.filterData[0].resonance);
        connectFilter(values.lowPassFrequency, values.lowPassResonance, inputFilterData.filterData[1].frequency,
                      inputFilterData.filterData[1].resonance);
        inputFilters->processBlock(inputFilterData, n, inputFilters->getDefaultChannelRange(inputFilterData));
    }

    // The chain runs inside the delay, chunk by chunk, on what goes back into the loop.
    DelayData& echo = records.echo;
    echo.input = inputAsItIs ? dryBus : wetBus;
    echo.output = wetBus; // no mix: the delay writes only the delayed signal
    echo.outputApart = inputAsItIs; // the wet copy is otherwise the input too
    echo.feedbackProcess = &records.chain;
    if (connectionsKept) feedbackChain->setValuesGeneration(getValuesGeneration());
    // Vouched for only with connections kept: a core that reads every value every block is the reference.
    echo.valuesAsLastCall = connectionsKept && echoAsLastCall;
    delay->processBlock(echo, n, channels);
    echoAsLastCall = true;

    LimiterData& limit = records.limit;
    limit.bus = wetBus;
    DryWetData& mix = records.mix;
    mix.dry = dryBus;
    mix.wet = wetBus;
    mix.output.channelBuffers = outputBuses[outputBus].channels;
    mix.output.offset = o;
    // While the limiter glides back, its pass adds what it glides and it limits the rest of the block; else the
    // sums run up to the first sample it would touch.
    const unsigned long added = limiter->getGainState() != 0.0f ? mixWhileReleasing(limit, mix, n, analysed) : 0;
    if (const unsigned long mixed = added != 0 ? added : mixWhileQuiet(limit, mix, n); mixed < n)
    {
        // A louder sample: the limiter takes the block (those before it pass as they came), unless its glide
        // took the start of it. The mix takes the rest.
        if (added == 0) limiter->processBlock(limit, n, channels);
        mix.dry.offset += mixed;
        mix.wet.offset += mixed;
        mix.output.offset += mixed;
        dryWet->processBlock(mix, n - mixed, channels);
    }

    if (analysed)
    {
        SpectrogramData analysis;
        analysis.bus = dryBus;
        spectrograms[0]->processBlock(analysis, n, spectrograms[0]->getDefaultChannelRange(analysis));
        analysis.bus = wetBus;
        spectrograms[1]->processBlock(analysis, n, spectrograms[1]->getDefaultChannelRange(analysis));
    }
}

void VeltoDSPCore::parameterChanged(Nullable<unsigned long> id, float value)
{
    if (!id.has_value()) return;
    const long r = rounded(value);
    const bool on = r != 0;
    switch (*id)
    {
    case InputFilterState:
        for (const auto& filter : inputFilters->getFilters())
            filter->setEnabled(on);
        inputFiltersSwitchedOn.store(on, std::memory_order_relaxed);
        return;
    case SyncMode:
        delay->sync.store(on, std::memory_order_relaxed);
        return;
    case PingPongState:
        delay->pingPong.store(on, std::memory_order_relaxed);
        return;
    case PingPongMode:
        delay->pingPongMode.store(static_cast<std::int32_t>(r), std::memory_order_relaxed);
        return;
    case InterpolationMode:
    {
        // "Tape" reads with the cubic heads, "Crossfade" with the cross-fading ones.
        const std::int32_t mode = on ? DelayRead::kCubic : DelayRead::kCrossfade;
        delay->setInterpolationMode(mode);
        for (const auto& line : delay->getLines())
            for (const auto& head : line->reads)
                head->interpolationMode.store(mode, std::memory_order_relaxed);
        return;
    }
    case DistortionType:
        feedbackChain->distortionBlock->distortionType.store(static_cast<std::int32_t>(r),
                                                             std::memory_order_relaxed);
        return;
    case FeedbackDelaySyncMode:
        feedbackChain->delayBlock->getDelay()->sync.store(on, std::memory_order_relaxed);
        return;
    default:
        break;
    }
    // An effect switched off is cleared by the chain on the audio thread before it can run again.
    if (const int item = chainItemFor(*id); item >= 0) feedbackChain->items.at(item)->setEnabled(on);
}

void VeltoDSPCore::commitMemoryInUse()
{
    delay->commitStores();
    for (const auto& item : feedbackChain->items)
        if (item->isEnabled()) item->commitMemory();
}

std::uint32_t VeltoDSPCore::orderCodeFor(const StringArrayValues& values)
{
    constexpr std::uint32_t kSlotMask = (1u << FeedbackProcessBlock::bitsPerSlot) - 1u;
    std::uint32_t code = 0;
    std::size_t slot = 0;
    for (const auto& v : values)
    {
        if (slot == FeedbackProcessBlock::kSlotCount) break;
        if (!v.index.has_value()) continue;
        const auto item = static_cast<std::uint32_t>((*v.index + 1) & kSlotMask);
        code |= item << (FeedbackProcessBlock::bitsPerSlot * slot);
        ++slot;
    }
    return code;
}

void VeltoDSPCore::stringArrayParameterChanged(Nullable<unsigned long> id, StringArrayValues values)
{
    if (id != at(FeedbackEffects)) return;
    feedbackChain->orderCode.exchange(orderCodeFor(values));
}
