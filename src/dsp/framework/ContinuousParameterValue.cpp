#include "dsp/framework/ContinuousParameterValue.h"

#include "dsp/vector/Vec.h"

#include <algorithm>
#include <cstring>

namespace Korvel::DSP
{
ContinuousParameterValue::ContinuousParameterValue(Nullable<unsigned long> index, float defaultValue,
                                                   float rampTime)
    : rampBuffer(1) // init sizes it by the tree
{
    id = index;
    ramper.rampDuration = rampTime;
    ramper.init(1, 0.0f);
    // The first block already holds the default, with no ramp from 0.
    ramper.setTargetValue(defaultValue, false);
}

ContinuousParameterValue::~ContinuousParameterValue()
{
    returnModulationArray();
}

void ContinuousParameterValue::setValue(float newValue)
{
    // A load sets every value again, mostly to what it holds: those need no block's attention.
    if (ramper.holds(newValue)) return;
    ramper.setTargetValue(newValue, true);
    wake();
}

void ContinuousParameterValue::setMonophonicModulation(float)
{
    startModulation(true);
}

float ContinuousParameterValue::getRawValue()
{
    return ramper.targetValue.load();
}

float ContinuousParameterValue::getRampDuration()
{
    return ramper.rampDuration;
}

void ContinuousParameterValue::startModulation(bool perChannel)
{
    perChannelModulation.store(perChannel);
    isModulated.exchange(true);
    wake();
}

void ContinuousParameterValue::endModulation()
{
    isModulated.exchange(false);
    wake();
}

void ContinuousParameterValue::init(unsigned long channels, double sampleRate)
{
    channelCount = channels;
    // As long as the tree's longest sub-block: the settled value fills it whole once.
    if (const unsigned long size = getMaximumBlockSize(); rampBuffer.size != size)
    {
        rampBuffer.allocate(size);
        wholeBufferFilled = false;
        tailFilled = false;
    }
    // Publishing then never grows the vectors on the audio thread.
    value.reserve(channels);
    handedChannels.assign(std::min<unsigned long>(channels, 32), nullptr);
    handedShared = 0;
    ramper.init(1, static_cast<float>(sampleRate));
}

bool ContinuousParameterValue::settleBeforeFirstBlock(unsigned long n)
{
    if (modulationBuffers != nullptr || isModulated.load() || ramper.remaining != 0) return false;
    // A target taken with a ramp (one set after the output was, away from it) runs in the blocks.
    if (ramper.targetPending.load() && ramper.shouldRamp.load() &&
        ramper.lastOutput.load(std::memory_order_relaxed) != ramper.targetValue.load())
        return false;
    process(std::min(n, rampBuffer.size));
    return isSettled();
}

void ContinuousParameterValue::takeModulationArray()
{
    checkBufPool();
    modulationBuffers = pool->takeArray();
    handedShared = 0;
    handoutReady = false;
}

void ContinuousParameterValue::returnModulationArray()
{
    if (modulationBuffers != nullptr && modulationBuffers->listener != nullptr)
        modulationBuffers->listener->onReleased(modulationBuffers->index);
    modulationBuffers = nullptr;
    sharedChannels = 0;
    handedShared = 0;
    handoutReady = false;
}

void ContinuousParameterValue::processChange(unsigned long n)
{
    const bool settled =
        wholeBufferFilled && ramper.remaining == 0 && !ramper.targetPending.load(std::memory_order_acquire);
    if (settled && modulationBuffers == nullptr && !isModulated.load(std::memory_order_relaxed)) return;

    // A modulated value that has settled keeps its ramp buffer as it is: the routes start from it.
    if (!settled)
    {
        wholeBufferFilled = false;
        // Only a value run without init (a tree used on its own) gets here with a buffer shorter than the
        // block: it gets one of the largest block size once. Made that size at construction, it was
        // allocated and zeroed for every value of an instance only to be replaced by init.
        if (rampBuffer.size < n) rampBuffer.allocate(std::max(n, kPoolBufferSize));
        ValueRamperData data;
        data.output = rampBuffer.data;
        ramper.processBlock(data, n, {0, 0, false});

        // Settled: the rest of the buffer holds the value too, so that blocks of any length find it there.
        // Where it already does (a load that sets every value again, mostly unchanged), only what ramps
        // wrote since is filled again.
        if (ramper.blockIsConstant && ramper.remaining == 0)
        {
            const float value0 = rampBuffer.data[0];
            const bool tailHolds = tailFilled && std::memcmp(&tailValue, &value0, sizeof value0) == 0;
            const unsigned long from = std::min(n, rampBuffer.size);
            const unsigned long to =
                tailHolds ? std::max(from, std::min(writtenSinceFill, rampBuffer.size)) : rampBuffer.size;
            Vec::fill(rampBuffer.data + from, value0, to - from);
            tailValue = value0;
            tailFilled = true;
            writtenSinceFill = 0;
            wholeBufferFilled = true;
        }
        else
        {
            writtenSinceFill = std::max(writtenSinceFill, n);
        }
    }

    const bool modulated = isModulated.load();
    if (!modulated && modulationBuffers != nullptr)
    {
        returnModulationArray();
        value.state.exchange(VisualizableValue::kEnded);
    }
    else if (modulated && modulationBuffers == nullptr)
    {
        takeModulationArray();
    }
}

ValueContainer ContinuousParameterValue::getValueAsBuffer(unsigned long voiceIndex)
{
    return getValueAsBufferInline(voiceIndex);
}

ValueContainer ContinuousParameterValue::getValue(unsigned long voiceIndex)
{
    return getValueInline(voiceIndex);
}

ValueContainer ContinuousParameterValue::getModulationValue(unsigned long voiceIndex)
{
    ValueContainer result;
    const bool perChannel = perChannelModulation.load(std::memory_order_relaxed);
    const unsigned long count = perChannel ? channelCount : 1;
    if (!buffersFilled || lastVoiceIndex != voiceIndex) startModulationBlock(count, voiceIndex);
    if (pendingChannels != 0) fillAllPending();
    float** channels = modulationBuffers->channels;
    // Read after the fill, so the first caller of a block gets this block's value, not the last one's.
    result.value = channels[0][0];
    if (!perChannel)
        result.buffer = channels[0];
    else if (sharedChannels == 0)
        result.channelBuffers = channels;
    else
    {
        // Channels holding channel 0's samples are handed out as channel 0's buffer. The list holds while the
        // array and the channels shared do: mostly from block to block, and between the reads of one block.
        handOutShared(channels);
        result.channelBuffers = handedChannels.data();
    }

    if (!shownIsCurrent) publish(count);
    // The block's later reads take it as it is.
    handout = result;
    handoutFirst = channels[0];
    handoutReady = true;
    return result;
}

void ContinuousParameterValue::fillBeyond32(unsigned long count)
{
    for (unsigned long c = 32; c < count && c < modulationBuffers->count; ++c)
        Vec::copy(rampBuffer.data, modulationBuffers->channels[c], blockSize);
}

void ContinuousParameterValue::fillPending(unsigned long c)
{
    if (pendingSource(c) == nullptr) return;
    Vec::copy(rampBuffer.data, modulationBuffers->channels[c], blockSize);
    pendingChannels &= ~(1u << c);
}

void ContinuousParameterValue::copySharedChannels()
{
    float** channels = modulationBuffers->channels;
    for (unsigned long c = 1; sharedChannels != 0 && c < 32; ++c)
        if ((sharedChannels >> c & 1u) != 0)
        {
            Vec::copy(channels[0], channels[c], blockSize);
            sharedChannels &= ~(1u << c);
        }
}

void ContinuousParameterValue::fillAllPending()
{
    for (unsigned long c = 0; pendingChannels != 0 && c < 32; ++c)
        fillPending(c);
}

void ContinuousParameterValue::publish(unsigned long count)
{
    if (!shownToEditor())
    {
        showNothing();
        return;
    }
    shownIsCurrent = true;
    if (count == 0)
    {
        std::int32_t shown = VisualizableValue::kShown;
        value.state.compare_exchange_strong(shown, VisualizableValue::kEnded);
        return;
    }
    float** channels = modulationBuffers->channels;
    const unsigned long available = std::max(1ul, std::min(count, modulationBuffers->count));
    // Room for every channel (reserved at init); the count is set once, below.
    if (value.lastValues.size() < available) value.setChannelCount(available);
    const unsigned long countBefore = value.channelCount.load(std::memory_order_relaxed);
    const auto first = [&](unsigned long c)
    {
        if (pendingSource(c) != nullptr) return rampBuffer.data[0];
        return c < 32 && (sharedChannels >> c & 1u) != 0 ? channels[0][0] : channels[c][0];
    };
    const float c0 = first(0);
    // A display that starts gets its values whether or not they moved while it was not shown.
    const bool starting = value.state.load(std::memory_order_relaxed) != VisualizableValue::kShown;
    bool changed = starting;
    if (value.lastValues[0] != c0)
    {
        changed = true;
        value.lastValues[0] = value.values[0] = c0;
    }
    // Channels equal to channel 0 show as one value.
    unsigned long k = 1;
    for (unsigned long j = 1; j < available; ++j)
    {
        const float sample = first(j);
        if (sample == c0) continue;
        if (value.lastValues[k] != sample)
        {
            changed = true;
            value.lastValues[k] = value.values[k] = sample;
        }
        ++k;
    }
    if (k != countBefore)
    {
        value.channelCount.store(k, std::memory_order_release);
        changed = true;
    }
    if (changed) value.changed.store(true, std::memory_order_release);
    if (starting) startShowing();
}

void ContinuousParameterValue::startShowing()
{
    if (listener != nullptr) listener->onVisualizationStarted(this);
    value.state.exchange(VisualizableValue::kShown);
}

void ContinuousParameterValue::endVisualisation()
{
    if (listener != nullptr) listener->onVisualizationEnded(this);
    value.state.exchange(VisualizableValue::kNotShown);
}

void ContinuousParameterValue::bufferPoolWillReset()
{
    retakeAfterReset = modulationBuffers != nullptr;
    returnModulationArray();
}

void ContinuousParameterValue::bufferPoolHasReset()
{
    if (retakeAfterReset) takeModulationArray();
    retakeAfterReset = false;
}
} // namespace Korvel::DSP
