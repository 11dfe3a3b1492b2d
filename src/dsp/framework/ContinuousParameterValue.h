#pragma once

#include "dsp/framework/Buffer.h"
#include "dsp/framework/BufferPoolUser.h"
#include "dsp/framework/Nullable.h"
#include "dsp/framework/ParameterValue.h"
#include "dsp/framework/SharedBufferArray.h"
#include "dsp/framework/ValueRamper.h"
#include "dsp/framework/Visualizable.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace Korvel::DSP
{
// A ramped value: targets arrive from any thread, the audio thread ramps to them into `rampBuffer`.
// While modulated it borrows one buffer array from the pool (one per channel), which modulation nodes
// write into, and publishes the first sample of each channel for display.
class ContinuousParameterValue final : public ParameterValue, public Visualizable, public BufferPoolUser<float>
{
public:
    ContinuousParameterValue(Nullable<unsigned long> index, float defaultValue, float rampTime);
    ~ContinuousParameterValue() override;

    // Any thread.
    void setValue(float value) override;
    void setMonophonicModulation(float) override;
    float getRawValue() override;
    float getRampDuration() override;
    void startModulation(bool perChannel) override;
    void endModulation() override;

    // Audio thread, any number of times per block after process(): the ramp buffer, or the modulation
    // buffers filled from it once per block and voice.
    ValueContainer getValue(unsigned long voiceIndex) override;
    // The same without the virtual call, for callers that hold the value as this class. Most values are not
    // modulated: their road is a few loads, apart from the modulated one's register saves.
    ValueContainer getValueInline(unsigned long voiceIndex)
    {
        if (modulationBuffers != nullptr)
        {
            if (!handoutReady || lastVoiceIndex != voiceIndex) return getModulationValue(voiceIndex);
            // The value as the buffer holds it now, as getModulationValue() reads it.
            ValueContainer result = handout;
            result.value = handoutFirst[0];
            return result;
        }
        ValueContainer result;
        result.value = rampBuffer.data[0];
        if (!settledValuesAreConstants || !ramper.blockIsConstant) result.buffer = rampBuffer.data;
        return result;
    }
    // Audio thread: the same for a modulation node about to write the buffers. A channel is not filled
    // from the ramp first: the node either writes it whole from pendingSource() (then modulationWritten())
    // or fills it (fillPending()); a channel left alone is filled by the next getValue(). Nothing is
    // published until the node calls publishModulation() after writing; getValue() publishes only what
    // changed since.
    // Inline: a route's one call fetches, writes and publishes without a call for either end.
    ValueContainer getValueToModulate(unsigned long voiceIndex)
    {
        if (modulationBuffers == nullptr) return getValueInline(voiceIndex);
        const bool perChannel = perChannelModulation.load(std::memory_order_relaxed);
        if (!buffersFilled || lastVoiceIndex != voiceIndex) startModulationBlock(perChannel ? channelCount : 1, voiceIndex);
        // The route writes into the channels' own buffers.
        if (sharedChannels != 0) copySharedChannels();
        handoutReady = false;
        float** channels = modulationBuffers->channels;
        ValueContainer result;
        result.value = (pendingChannels & 1u) != 0 ? rampBuffer.data[0] : channels[0][0];
        if (perChannel)
            result.channelBuffers = channels;
        else
            result.buffer = channels[0];
        shownIsCurrent = false;
        return result;
    }
    // Audio thread, while modulated: getValueToModulate() for a route about to write the whole block of its
    // `channels` channels alike (the destination's every channel, per channel, from offset 0), channel 0 in
    // full and the others as channel 0's buffer (modulationWrittenAlike()). Returns channel 0's buffer, with
    // where the route reads the destination's values (`from`: the ramp until the channel is written) and
    // whether they hold one value; nullptr where the channels cannot be written so (the block is started all
    // the same, as getValueToModulate() starts it).
    float* beginWritingAlike(unsigned long voiceIndex, unsigned long channels, unsigned long offset, unsigned long n,
                             const float*& from, bool& oneValue)
    {
        const bool perChannel = perChannelModulation.load(std::memory_order_relaxed);
        if (!buffersFilled || lastVoiceIndex != voiceIndex) startModulationBlock(perChannel ? channelCount : 1, voiceIndex);
        if (!perChannel || !channelsAlike || offset != 0 || n != blockSize || channels != channelCount || channels < 2 ||
            handedChannels.size() != channels || channels > modulationBuffers->count)
            return nullptr;
        if (sharedChannels != 0) copySharedChannels();
        shownIsCurrent = false;
        handoutReady = false;
        float* first = modulationBuffers->channels[0];
        oneValue = (oneValueChannels & 1u) != 0;
        from = (pendingChannels & 1u) != 0 ? rampBuffer.data : first;
        return first;
    }
    // After beginWritingAlike(): channel 0 holds samples that vary, and every channel holds them. Publishes, and
    // makes what getValue() hands out until the next route: every channel as channel 0's buffer.
    void endWritingAlike()
    {
        const std::uint32_t every = static_cast<std::uint32_t>((std::uint64_t{1} << channelCount) - 1u);
        oneValueChannels &= ~every;
        pendingChannels &= ~every;
        sharedChannels |= every & ~std::uint32_t{1};
        publishModulation();
        float** channels = modulationBuffers->channels;
        handOutShared(channels);
        handoutFirst = channels[0];
        handout.buffer = nullptr;
        handout.channelBuffers = handedChannels.data();
        handoutReady = true;
    }
    // Audio thread, while modulated: getValueToModulate() for a route about to write the whole block of each of its
    // `channels` channels on its own (the destination's every channel, per channel, from offset 0), which sets the
    // channels apart. Returns the channels' buffers; nullptr where the channels cannot be written so (the block is
    // started all the same, as getValueToModulate() starts it). pendingSource() and modulationHoldsOneValue() say
    // where each channel's values are read and whether they hold one value.
    float* const* beginWritingApart(unsigned long voiceIndex, unsigned long channels, unsigned long offset,
                                    unsigned long n)
    {
        const bool perChannel = perChannelModulation.load(std::memory_order_relaxed);
        if (!buffersFilled || lastVoiceIndex != voiceIndex) startModulationBlock(perChannel ? channelCount : 1, voiceIndex);
        if (!perChannel || offset != 0 || n != blockSize || channels != channelCount || channels < 2 ||
            channels > 32 || channels > modulationBuffers->count)
            return nullptr;
        if (sharedChannels != 0) copySharedChannels();
        shownIsCurrent = false;
        handoutReady = false;
        channelsAlike = false;
        return modulationBuffers->channels;
    }
    // After beginWritingApart(): every channel holds samples that vary. Publishes, and makes what getValue() hands
    // out until the next route: the channels' own buffers.
    void endWritingApart()
    {
        const std::uint32_t every = static_cast<std::uint32_t>((std::uint64_t{1} << channelCount) - 1u);
        oneValueChannels &= ~every;
        pendingChannels &= ~every;
        publishModulation();
        float** channels = modulationBuffers->channels;
        handoutFirst = channels[0];
        handout.buffer = nullptr;
        handout.channelBuffers = channels;
        handoutReady = true;
    }
    void publishModulation()
    {
        if (modulationBuffers == nullptr || !buffersFilled) return;
        if (!shownToEditor())
        {
            showNothing();
            return;
        }
        const unsigned long count = perChannelModulation.load(std::memory_order_relaxed) ? channelCount : 1;
        // Every channel written as channel 0 (handed out as its buffer): one value to show, as publish()
        // finds it, without looking at each channel.
        if (pendingChannels == 0 && count >= 1 && count <= 32 &&
            (sharedChannels | 1u) == static_cast<std::uint32_t>((std::uint64_t{1} << count) - 1u))
            publishOneValue(modulationBuffers->channels[0][0]);
        else
            publish(count);
    }
    // Audio thread, after process(): whether getValue() hands out one value for the block (settled, not
    // modulated), and that value. Read so, it has none of getValue()'s work, as getValue() would have none.
    bool readsAsConstant(float& constant) const
    {
        if (modulationBuffers != nullptr || !settledValuesAreConstants || !ramper.blockIsConstant) return false;
        constant = rampBuffer.data[0];
        return true;
    }
    ValueContainer getValueAsBuffer(unsigned long voiceIndex) override;
    // The same without the virtual call.
    ValueContainer getValueAsBufferInline(unsigned long voiceIndex)
    {
        ValueContainer result = getValueInline(voiceIndex);
        if (result.isConstant()) result.buffer = rampBuffer.data;
        return result;
    }
    ValueContainer getExternalModulationValue(unsigned long) override { return {}; }
    VisualizableValue* getModulatedValue() override { return &value; }

    // Message thread, while the tree does not process.
    void init(unsigned long channels, double sampleRate) override;
    bool settleBeforeFirstBlock(unsigned long n) override;
    // Audio thread, once per block: advances the ramp and takes or returns the modulation array. Inline for
    // the core, which calls it through this class, for the values that run in most blocks they run in:
    // modulated and otherwise settled, they only start a new block.
    void process(unsigned long n) override
    {
        buffersFilled = false;
        handoutReady = false;
        blockSize = n;
        // Most values, most blocks: settled, nothing pending, the whole ramp buffer already holding the value,
        // and modulated exactly while the array is held. Nothing more to do (the ramper has no children to
        // pre-process).
        if (wholeBufferFilled && ramper.remaining == 0 && !ramper.targetPending.load(std::memory_order_acquire) &&
            (modulationBuffers != nullptr) == isModulated.load(std::memory_order_relaxed))
            return;
        processChange(n);
    }
    // Audio thread, after the core sent this block's shown values: retires an ended visualisation.
    void postProcess(unsigned long n) override
    {
        if (value.state.load() == VisualizableValue::kEnded) endVisualisation();
    }
    ContinuousParameterValue* asRamped() override { return this; }
    bool isSettled() const override
    {
        // An ended visualisation still has its end to report.
        return holdsStill() && value.state.load() != VisualizableValue::kEnded;
    }

    WorkBufCount requiredWorkBufCount() const override { return {0, 1}; }
    // Audio thread, around a pool rebuild: a held array goes back and a fresh one is taken.
    void bufferPoolWillReset() override;
    void bufferPoolHasReset() override;

    bool isModulationActive() const { return modulationBuffers != nullptr; }
    // While the list is its listener (not while anything processes): the list's flag saying whether an
    // editor shows its values. While none does, a modulated value works out nothing to show; a value without
    // the flag (on its own) always does.
    void setEditorFlag(const std::atomic<bool>* flag) { editorShown = flag; }
    // Audio thread, while modulated, after getValue() this block: whether the modulation buffer of channel
    // c (0 when not per channel) holds one value over the block, the settled value or what routes of one
    // value made of it. A route that writes anything else says so.
    bool modulationHoldsOneValue(unsigned long c) const { return c < 32 && (oneValueChannels >> c & 1u) != 0; }
    void modulationVaries(unsigned long c)
    {
        if (c < 32) oneValueChannels &= ~(1u << c);
    }
    // Audio thread, while modulated, after getValue() this block: whether every channel's modulation buffer
    // holds what channel 0 holds, as after the fill; a route that writes the channels apart says so.
    bool modulationChannelsAlike() const { return channelsAlike; }
    void modulationChannelsDiffer() { channelsAlike = false; }
    // Audio thread, after getValueToModulate(): the values channel c (0 when not per channel) holds
    // until it is written or filled (the ramp buffer), or nullptr once its buffer holds them.
    const float* pendingSource(unsigned long c) const
    {
        return c < 32 && (pendingChannels >> c & 1u) != 0 ? rampBuffer.data : nullptr;
    }
    void fillPending(unsigned long c);
    // A route wrote the whole block of channel c.
    void modulationWritten(unsigned long c)
    {
        if (c < 32) pendingChannels &= ~(1u << c);
    }
    // Audio thread, after a route wrote n samples of channel 0 from `offset`: channels 1 to `last` hold the
    // same, handed out as channel 0's buffer instead of copies. A route about to write the buffers
    // (getValueToModulate()) gets the copies first. Returns false, with nothing done, where the channels
    // cannot be handed out so (anything but the whole block from 0; then the caller copies them).
    bool modulationWrittenAlike(unsigned long last, unsigned long offset, unsigned long n)
    {
        // Only a whole block, so that a reader finds channel 0's samples wherever it reads, and only where
        // every channel a reader may ask for has a place among the buffers handed out.
        if (modulationBuffers == nullptr || offset != 0 || n != blockSize || last >= handedChannels.size() ||
            handedChannels.size() != channelCount || handedChannels.size() > modulationBuffers->count ||
            !perChannelModulation.load(std::memory_order_relaxed))
            return false;
        const auto channels = static_cast<std::uint32_t>(((std::uint64_t{1} << (last + 1)) - 1u) & ~std::uint64_t{1});
        sharedChannels |= channels;
        pendingChannels &= ~channels;
        return true;
    }

    // Whether a value that neither ramps nor is modulated in a block is handed out as a constant, so
    // that blocks take their constant paths, whether modulation routes of one value work out one
    // value and whether routes alike on every channel are worked out once (Modulation). Those paths
    // compute what the buffer paths compute; the engine's tests switch this off to compare the two.
    // Not for use while anything processes.
    static inline bool settledValuesAreConstants = true;
    const ValueRamper& getRamper() const { return ramper; }

private:
    // getValue() while modulated.
    [[gnu::noinline]] ValueContainer getModulationValue(unsigned long voiceIndex);
    void takeModulationArray();
    void returnModulationArray();
    // The first call of a block (or of another voice): the buffers start over from the ramp.
    void startModulationBlock(unsigned long count, unsigned long voiceIndex)
    {
        // Filled when first read: a route writing the whole channel reads the ramp where it is.
        const unsigned long filled = std::min<unsigned long>(std::min(count, modulationBuffers->count), 32);
        pendingChannels = filled >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << filled) - 1u;
        if (count > 32) fillBeyond32(count);
        oneValueChannels = ramper.blockIsConstant ? ~std::uint32_t{0} : 0;
        sharedChannels = 0;
        channelsAlike = true;
        shownIsCurrent = false;
        handoutReady = false;
        lastVoiceIndex = voiceIndex;
        buffersFilled = true;
    }
    // Channels past the 32 the masks follow are filled at once.
    void fillBeyond32(unsigned long count);
    void fillAllPending();
    void publish(unsigned long count);
    bool shownToEditor() const { return editorShown == nullptr || editorShown->load(std::memory_order_relaxed); }
    // Nobody is shown the values this block: a display still shown ends, reported as any end is.
    void showNothing()
    {
        shownIsCurrent = true;
        if (value.state.load(std::memory_order_relaxed) == VisualizableValue::kShown)
            value.state.store(VisualizableValue::kEnded);
    }
    // What publish() does where every channel shows channel 0's first sample, `first`. A display that starts
    // gets its values whether or not they moved while it was not shown.
    void publishOneValue(float first)
    {
        shownIsCurrent = true;
        const bool starting = value.state.load(std::memory_order_relaxed) != VisualizableValue::kShown;
        bool changed = starting;
        if (value.lastValues[0] != first)
        {
            changed = true;
            value.lastValues[0] = value.values[0] = first;
        }
        if (value.channelCount.load(std::memory_order_relaxed) != 1)
        {
            value.channelCount.store(1, std::memory_order_release);
            changed = true;
        }
        if (changed) value.changed.store(true, std::memory_order_release);
        if (starting) startShowing();
    }
    void startShowing();
    // Copies channel 0 into the channels handed out as it.
    void copySharedChannels();
    // Makes handedChannels: channel 0's buffer for the channels shared, each channel's own for the others.
    void handOutShared(float** channels)
    {
        if (handedShared == sharedChannels) return;
        for (unsigned long c = 0; c < handedChannels.size(); ++c)
            handedChannels[c] = (sharedChannels >> c & 1u) != 0 ? channels[0] : channels[c];
        handedShared = sharedChannels;
    }
    bool holdsStill() const
    {
        return wholeBufferFilled && ramper.remaining == 0 && modulationBuffers == nullptr &&
               !ramper.targetPending.load(std::memory_order_acquire) && !isModulated.load(std::memory_order_relaxed);
    }
    // process() where the ramp moves or modulation starts or ends.
    void processChange(unsigned long n);
    void endVisualisation();

    Buffer<float> rampBuffer;
    SharedBufferArray<float>* modulationBuffers = nullptr;
    std::atomic<bool> isModulated{false};
    ValueRamper ramper;
    std::uint64_t lastVoiceIndex = 0;
    bool buffersFilled = false;
    unsigned long blockSize = 0;
    std::atomic<bool> perChannelModulation{false};
    unsigned long channelCount = 0;
    bool retakeAfterReset = false;
    // The ramp buffer holds the settled value from 0 to its end.
    bool wholeBufferFilled = false;
    std::uint32_t oneValueChannels = 0; // per modulation channel, see modulationHoldsOneValue()
    bool channelsAlike = false;         // see modulationChannelsAlike()
    std::uint32_t pendingChannels = 0;  // per modulation channel, see pendingSource()
    // Per modulation channel: holds channel 0's samples of the block without a copy of them (see
    // modulationWrittenAlike()); handedChannels are the buffers handed out meanwhile, one per channel.
    std::uint32_t sharedChannels = 0;
    std::vector<float*> handedChannels;
    // The channels shared that handedChannels was made for, from the array held (0: not made).
    std::uint32_t handedShared = 0;
    bool shownIsCurrent = false;        // the published values are the buffers' as they are
    // What getValue() hands out while modulated, worked out by the first read of a block (or a route's end) and
    // kept until a route writes again or the block, the voice or the array changes.
    ValueContainer handout;
    const float* handoutFirst = nullptr; // channel 0's buffer, whose first sample is the value handed out
    bool handoutReady = false;
    const std::atomic<bool>* editorShown = nullptr; // see setEditorFlag()
    // From writtenSinceFill on, the buffer holds tailValue (while tailFilled): ramps since the last fill
    // wrote up to there.
    bool tailFilled = false;
    float tailValue = 0.0f;
    unsigned long writtenSinceFill = 0;
};
} // namespace Korvel::DSP
