#include "dsp/modulation/Modulation.h"

#include "dsp/blocks/BlockValues.h"
#include "dsp/framework/ContinuousParameterValue.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstring>

namespace Korvel::DSP
{
void Modulation::DestinationData::linearRatioToValue(float min, float max, float* x, unsigned long n)
{
    if (min == 0.0f && max == 1.0f) return;
    Vec::scaleOffset(x, max - min, min, x, n);
}

void Modulation::DestinationData::linearValueToRatio(float min, float max, float* x, unsigned long n)
{
    if (min == 0.0f && max == 1.0f) return;
    const float scale = 1.0f / (max - min);
    Vec::scaleOffset(x, scale, -min * scale, x, n);
}

namespace
{
// Into the range's ratio and back, held in the range; 0 .. 1 as it is.
Vec::RangeMap linearMap(float min, float max)
{
    Vec::RangeMap map;
    if (!(min == 0.0f && max == 1.0f))
    {
        map.toRatioScale = 1.0f / (max - min);
        map.toRatioOffset = -min * map.toRatioScale;
        map.toValueScale = max - min;
        map.toValueOffset = min;
        map.low = min;
        map.high = max;
    }
    return map;
}

bool isLinear(const Modulation::DestinationData& d)
{
    using Conversion = void (*)(float, float, float*, unsigned long);
    const auto* toValue = d.ratioToValueFunction.target<Conversion>();
    const auto* toRatio = d.valueToRatioFunction.target<Conversion>();
    return toValue != nullptr && *toValue == &Modulation::DestinationData::linearRatioToValue &&
           toRatio != nullptr && *toRatio == &Modulation::DestinationData::linearValueToRatio;
}
} // namespace

Modulation::Modulation() : ramper(std::make_shared<BufferRamper>(BufferRamper::kLinear))
{
    addProcessBlock(ramper);
}

void Modulation::init(unsigned long channels, float rate)
{
    ProcessBlock::init(channels, rate);
    if (displayValues.size != channels) displayValues.allocate(channels);
    rampFromRest.assign(channels, 1);
}

void Modulation::setDestination(DestinationData settings)
{
    // Taking the settings clears the route on the audio thread, in the same block.
    pendingDestination.publish(settings);
    // `settings` now holds the replaced settings and is freed here, off the audio thread.
}

void Modulation::takePendingDestination()
{
    if (!pendingDestination.take(destination)) return;
    destinationTaken = true;
    linearRange = isLinear(destination);
    const DestinationData& d = destination;
    linearMove = !d.isBool && linearRange && !d.valueToIndexFunction && !d.indexToValueFunction && !d.snapFunction;
    onePassDestination = !d.isBool && d.value != nullptr;
    rangeMap = linearMap(d.minValue, d.maxValue);
    // From the ratio, held in 0 .. 1, to the value by the linear conversion, as its own pass makes it. The pass's
    // values never leave the range (its ends kept where (max - min) + min rounds to max at most, a zero end
    // not negative), so the range's hold after it changes nothing and the two fold into the depth's pass.
    const float low = d.minValue, high = d.maxValue;
    ratioMapsToValue = linearRange && low < high && (high - low) + low <= high && !(low == 0.0f && std::signbit(low));
    ratioToValueMap = Vec::RangeMap{};
    ratioToValueMap.toValueScale = high - low;
    ratioToValueMap.toValueOffset = low;
    ratioToValueMap.low = low;
    ratioToValueMap.high = high;
    baseRatioKnown = false;
}

void Modulation::processBlock(ModulationData& data, unsigned long n, Range<unsigned long> channels)
{
    takeDestination();
    processWithTakenDestination(data, n, channels);
}

[[gnu::always_inline]] inline void Modulation::clearIfAsked()
{
    if (!clearRequested.load() && !destinationTaken) return;
    if (displayValues.data != nullptr) Vec::clear(displayValues.data, displayValues.size);
    ramper->clear();
    std::fill(rampFromRest.begin(), rampFromRest.end(), std::uint8_t{1});
    clearRequested.exchange(false);
    destinationTaken = false;
}

void Modulation::modulateInOnePass(const ValueContainer& signal, const ValueContainer& output,
                                   const ValueContainer& amount, const ValueContainer* curve, unsigned long n)
{
    modulateOnePass(signal, output, amount, curve, n);
}

namespace
{
// An amount or curve modulated alike on every channel is one buffer, so the route treats its channels alike.
[[gnu::always_inline]] inline ValueContainer valueOf(ContinuousParameterValue& v, unsigned long voiceIndex,
                                                    unsigned long offset)
{
    // A value that reads as one value is taken as it is: getValue() would only hand it out.
    ValueContainer x;
    if (v.readsAsConstant(x.value)) return x;
    x = v.getValueInline(voiceIndex);
    x.offset = offset;
    if (x.channelBuffers != nullptr && v.modulationChannelsAlike())
    {
        x.buffer = x.channelBuffers[0];
        x.channelBuffers = nullptr;
    }
    return x;
}

// A signal's depth moves one ratio within 0 .. 1 as it is: clip(base + w, 0, 1).
inline void moveRatioByDepth(float ratio, const float* src, const Vec::CurvedDepth& depth, bool curved,
                             const float* amounts, float* dst, Vec::Size n)
{
    const Vec::RangeMap asItIs;
    if (curved)
        Vec::moveInRangeByCurvedDepth(ratio, src, depth, asItIs, dst, n);
    else if (amounts != nullptr)
        Vec::moveInRangeByDepth(ratio, src, amounts, depth.depth, asItIs, dst, n);
    else
        Vec::moveInRangeByDepth(ratio, src, depth.depth, asItIs, dst, n);
}
} // namespace

void Modulation::runOnePass(const ValueContainer& signal, ContinuousParameterValue& amountValue,
                            ContinuousParameterValue* curveValue, unsigned long voiceIndex, unsigned long offset,
                            unsigned long n)
{
    // In the order the general road fills its records: the destination, the amount, the curve.
    ContinuousParameterValue& target = *destination.value;
    ValueContainer output = target.getValueToModulate(voiceIndex);
    output.offset = offset;
    const ValueContainer amount = valueOf(amountValue, voiceIndex, offset);
    if (curveValue != nullptr)
    {
        const ValueContainer curve = valueOf(*curveValue, voiceIndex, offset);
        modulateOnePass(signal, output, amount, &curve, n);
    }
    else
        modulateOnePass(signal, output, amount, nullptr, n);
    target.publishModulation();
}

[[gnu::always_inline]] inline void Modulation::modulateOnePass(const ValueContainer& signal,
                                                              const ValueContainer& output,
                                                              const ValueContainer& amount,
                                                              const ValueContainer* curve, unsigned long n)
{
    clearIfAsked();
    if (n == 0) return;

    ContinuousParameterValue* value = destination.value;
    const bool bipolar = polarity.load() == 0;
    const unsigned long last = output.channelBuffers != nullptr ? numChannels - 1 : 0;
    const bool perChannel = output.channelBuffers != nullptr && last > 0;
    const bool alike = perChannel && value->modulationChannelsAlike() && signal.channelBuffers == nullptr &&
                       amount.channelBuffers == nullptr && (curve == nullptr || curve->channelBuffers == nullptr);
    if (!alike)
    {
        if (perChannel) value->modulationChannelsDiffer();
        for (unsigned long c = 0; c <= last; ++c)
            modulateChannelInOnePass(signal, output, amount, curve, c, c, n, bipolar);
        return;
    }

    // Channels alike: worked out once and copied, as processWithTakenDestination does.
    if (!modulateChannelInOnePass(signal, output, amount, curve, 0, last, n, bipolar)) return;
    const bool varies = !value->modulationHoldsOneValue(0);
    for (unsigned long c = 1; c <= last; ++c)
    {
        if (c < displayValues.size) displayValues.data[c] = displayValues.data[0];
        if (varies) value->modulationVaries(c);
    }
}

template <typename Curve>
[[gnu::always_inline]] inline Vec::CurvedDepth Modulation::depthOfSignal(const float* src, float amountValue,
                                                                       const float* amounts, const Curve* curve,
                                                                       unsigned long c, bool bipolar, bool shown)
{
    Vec::CurvedDepth depth;
    depth.depth = {bipolar ? -0.5f : 0.0f, amountValue, multiplier.load()};
    depth.amounts = amounts;
    if (curve != nullptr)
    {
        depth.widen = bipolar ? 2.0f : 1.0f;
        depth.narrow = bipolar ? 0.5f : 1.0f;
        depth.curve = curve->value;
        depth.curves = curve->channelData(c);
    }
    if (!shown) return depth;
    float w0 = src[0] + depth.depth.bias;
    if (curve != nullptr)
    {
        const float k = depth.curves != nullptr ? depth.curves[0] : depth.curve;
        const float x = w0 * depth.widen;
        w0 = x * (k + 1.0f) / ((std::abs(x) * 2.0f + -1.0f) * k + 1.0f) * depth.narrow;
    }
    w0 = w0 * (amounts != nullptr ? amounts[0] : depth.depth.amount);
    if (c < displayValues.size) displayValues.data[c] = bipolar ? 2.0f * w0 : w0;
    return depth;
}

bool Modulation::runAlike(const float* signal, ContinuousParameterValue& amountValue,
                          ContinuousParameterValue* curveValue, unsigned long voiceIndex, unsigned long offset,
                          unsigned long n, bool showDepth)
{
    // A clear to take, or a block of nothing: runOnePass's.
    if (!linearMove || n == 0 || destinationTaken || clearRequested.load(std::memory_order_relaxed)) return false;
    // In runOnePass's order: the destination, the amount, the curve. Each fetch is what runOnePass fetches, so
    // a route handed back to it changed nothing it would not.
    ContinuousParameterValue& target = *destination.value;
    const float* from = nullptr;
    bool baseIsOneValue = false;
    float* dst = target.beginWritingAlike(voiceIndex, numChannels, offset, n, from, baseIsOneValue);
    if (dst == nullptr) return false;
    const ValueContainer amount = valueOf(amountValue, voiceIndex, offset);
    ValueContainer curve;
    if (curveValue != nullptr) curve = valueOf(*curveValue, voiceIndex, offset);
    // Amounts or curves apart per channel, or a silent route (which asks for a clear): runOnePass's.
    if (amount.channelBuffers != nullptr || curve.channelBuffers != nullptr || BlockValues::isZeroOverBlock(amount, 0, n))
        return false;

    const bool bipolar = polarity.load() == 0;
    const bool curved = curveValue != nullptr && !BlockValues::isZeroOverBlock(curve, 0, n);
    const Vec::CurvedDepth depth =
        depthOfSignal(signal, amount.value, amount.channelData(0), curved ? &curve : nullptr, 0, bipolar, showDepth);
    if (showDepth)
        for (unsigned long c = 1; c < numChannels && c < displayValues.size; ++c)
            displayValues.data[c] = displayValues.data[0];
    Vec::moveInRangeByRouteDepth(baseIsOneValue ? nullptr : from, from[0], signal, depth, curved, rangeMap, dst, n);
    target.endWritingAlike();
    return true;
}

bool Modulation::runApart(const ValueContainer& signal, ContinuousParameterValue& amountValue,
                          ContinuousParameterValue* curveValue, unsigned long voiceIndex, unsigned long offset,
                          unsigned long n, bool showDepth)
{
    if (!linearMove || n == 0 || destinationTaken || clearRequested.load(std::memory_order_relaxed)) return false;
    // In runOnePass's order: the destination, the amount, the curve (see runAlike()).
    ContinuousParameterValue& target = *destination.value;
    float* const* channels = target.beginWritingApart(voiceIndex, numChannels, offset, n);
    if (channels == nullptr) return false;
    const ValueContainer amount = valueOf(amountValue, voiceIndex, offset);
    ValueContainer curve;
    if (curveValue != nullptr) curve = valueOf(*curveValue, voiceIndex, offset);
    // A channel of a silent route (which asks for a clear) is runOnePass's.
    for (unsigned long c = 0; c < numChannels; ++c)
        if (BlockValues::isZeroOverBlock(amount, c, n)) return false;

    const bool bipolar = polarity.load() == 0;
    for (unsigned long c = 0; c < numChannels; ++c)
    {
        const float* src = signal.channelData(c);
        float* dst = channels[c];
        const bool curved = curveValue != nullptr && !BlockValues::isZeroOverBlock(curve, c, n);
        const Vec::CurvedDepth depth =
            depthOfSignal(src, amount.value, amount.channelData(c), curved ? &curve : nullptr, c, bipolar, showDepth);
        const float* pending = target.pendingSource(c);
        const float* from = pending != nullptr ? pending : dst;
        Vec::moveInRangeByRouteDepth(target.modulationHoldsOneValue(c) ? nullptr : from, from[0], src, depth, curved,
                                     rangeMap, dst, n);
    }
    target.endWritingApart();
    return true;
}

[[gnu::always_inline]] inline bool Modulation::modulateChannelInOnePass(const ValueContainer& signal, const ValueContainer& output,
                                          const ValueContainer& amount, const ValueContainer* curve, unsigned long c,
                                          unsigned long lastAlike, unsigned long n, bool bipolar)
{
    // A silent route leaves the destination as set; the display falls to 0 with the next block.
    if (BlockValues::isZeroOverBlock(amount, c, n))
    {
        clearRequested.exchange(true);
        return false;
    }
    float* dst = output.channelData(c);
    if (dst == nullptr) return false;
    ContinuousParameterValue* value = destination.value;
    const unsigned long channel = output.channelBuffers != nullptr ? c : 0;
    const bool baseIsOneValue = value->modulationHoldsOneValue(channel);
    const float* src = signal.channelData(c);
    const float* amounts = amount.channelData(c);
    if (!linearMove)
        return modulateConvertedChannel(signal, output, amount, curve, c, lastAlike, n, bipolar, baseIsOneValue);
    if (src == nullptr)
        return modulateChannelByOneValue(signal.value, output, amount, curve, c, lastAlike, n, bipolar, baseIsOneValue);
    // The signal has samples, so the route writes the whole block.
    value->modulationVaries(channel);

    const bool curved = curve != nullptr && !BlockValues::isZeroOverBlock(*curve, c, n);
    const Vec::CurvedDepth depth = depthOfSignal(src, amount.value, amounts, curved ? curve : nullptr, c, bipolar);

    // The destination's values where the route reads them: the ramp, until the channel is written.
    const float* pending = value->pendingSource(channel);
    const float* base = pending != nullptr ? pending + output.offset : dst;
    Vec::moveInRangeByRouteDepth(baseIsOneValue ? nullptr : base, base[0], src, depth, curved, rangeMap, dst, n);
    value->modulationWritten(channel);
    // The channels alike read channel 0's samples where they can, without copies.
    if (lastAlike > c && !(c == 0 && value->modulationWrittenAlike(lastAlike, output.offset, n)))
        copyToAlike(output, c, lastAlike, n);
    return true;
}

bool Modulation::modulateConvertedChannel(const ValueContainer& signal, const ValueContainer& output,
                                         const ValueContainer& amount, const ValueContainer* curve, unsigned long c,
                                         unsigned long lastAlike, unsigned long n, bool bipolar, bool baseIsOneValue)
{
    const float* src = signal.channelData(c);
    if (src == nullptr || !baseIsOneValue)
    {
        // The rarer shapes (a signal of one value, a destination that ramps) keep the records' road.
        ModulationData data;
        static_cast<ValueContainer&>(data.input) = signal;
        static_cast<ValueContainer&>(data.output) = output;
        static_cast<ValueContainer&>(data.amount) = amount;
        data.amount.isSet = true;
        if (curve != nullptr)
        {
            static_cast<ValueContainer&>(data.curve) = *curve;
            data.curve.isSet = true;
        }
        std::optional<WorkBuf<float>> work;
        return modulateChannel(data, c, lastAlike, n, work, bipolar, false);
    }

    // A signal scaled into a destination of one value that converts or steps: modulateChannel's road for it,
    // from the values as they are handed out.
    ContinuousParameterValue* value = destination.value;
    const unsigned long channel = output.channelBuffers != nullptr ? c : 0;
    value->modulationVaries(channel);
    float* dst = output.channelData(c);
    const float* amounts = amount.channelData(c);
    const bool curved = curve != nullptr && !BlockValues::isZeroOverBlock(*curve, c, n);
    const Vec::CurvedDepth depth = depthOfSignal(src, amount.value, amounts, curved ? curve : nullptr, c, bipolar);
    const float* pending = value->pendingSource(channel);
    const float ratio = ratioOf((pending != nullptr ? pending + output.offset : dst)[0]);
    if (ratioMapsToValue)
        Vec::moveInRangeByRouteDepth(nullptr, ratio, src, depth, curved, ratioToValueMap, dst, n);
    else
    {
        moveRatioByDepth(ratio, src, depth, curved, amounts, dst, n);
        const DestinationData& d = destination;
        if (d.ratioToValueFunction) d.ratioToValueFunction(d.minValue, d.maxValue, dst, n);
    }
    return finishChannel(output, c, lastAlike, n, n, false);
}

bool Modulation::modulateChannelByOneValue(float signal, const ValueContainer& output, const ValueContainer& amount,
                                           const ValueContainer* curve, unsigned long c, unsigned long lastAlike,
                                           unsigned long n, bool bipolar, bool baseIsOneValue)
{
    ContinuousParameterValue* value = destination.value;
    float* dst = output.channelData(c);
    const unsigned long channel = output.channelBuffers != nullptr ? c : 0;
    const float* amounts = amount.channelData(c);
    const float* curves = curve != nullptr ? curve->channelData(c) : nullptr;
    // Amount and curve of one value too onto a destination of one value: one value, worked out on two
    // samples (as the general road does) and filled.
    const bool oneValue = baseIsOneValue && amounts == nullptr && curves == nullptr;
    const unsigned long total = n;
    if (oneValue)
        n = std::min(n, 2ul);
    else
        value->modulationVaries(channel);
    const bool curved = curve != nullptr && !BlockValues::isZeroOverBlock(*curve, c, n);

    // The depth in w, in the general road's passes.
    float two[2];
    std::optional<WorkBuf<float>> work;
    if (!oneValue) work.emplace(this);
    float* w = oneValue ? two : work->data();
    const float bias = bipolar ? -0.5f : 0.0f;
    Vec::fill(w, signal + bias, n);
    if (curved)
    {
        if (bipolar) Vec::scale(w, 2.0f, w, n);
        if (curves != nullptr)
            Vec::sigmoid(w, curves, w, n);
        else
            Vec::sigmoid(w, curve->value, w, n);
        if (bipolar) Vec::scale(w, 0.5f, w, n);
    }
    if (amounts != nullptr)
        Vec::multiply(w, amounts, w, n);
    else
        Vec::scale(w, amount.value, w, n);
    if (c < displayValues.size) displayValues.data[c] = bipolar ? 2.0f * w[0] : w[0];
    const float m = multiplier.load();
    if (m != 1.0f) Vec::scale(w, m, w, n);

    const float* pending = value->pendingSource(channel);
    const float* from = pending != nullptr ? pending + output.offset : dst;
    if (baseIsOneValue)
        Vec::moveInRange(from[0], w, rangeMap, dst, n);
    else
        Vec::moveInRange(from, w, rangeMap, dst, n);
    if (oneValue && total > n) Vec::fill(dst + n, dst[0], total - n);
    value->modulationWritten(channel);
    if (lastAlike > c && !(c == 0 && value->modulationWrittenAlike(lastAlike, output.offset, total)))
        copyToAlike(output, c, lastAlike, total);
    return true;
}

float Modulation::ratioOf(float value)
{
    // The conversions are the destination's own and depend on the value alone: while the value holds (as a
    // settled destination's does, block after block), its ratio does.
    if (baseRatioKnown && std::memcmp(&value, &baseValue, sizeof value) == 0) return baseRatio;
    // A step index too; on two samples, elementwise as over the block.
    const DestinationData& d = destination;
    float base[2] = {value, value};
    if (d.valueToIndexFunction) d.valueToIndexFunction(d.minValue, d.maxValue, base, 2);
    if (d.valueToRatioFunction) d.valueToRatioFunction(d.minValue, d.maxValue, base, 2);
    baseValue = value;
    baseRatio = base[0];
    baseRatioKnown = true;
    return baseRatio;
}

void Modulation::processWithTakenDestination(ModulationData& data, unsigned long n,
                                             Range<unsigned long> channels)
{
    clearIfAsked();
    if (n == 0) return;

    // Stereo spreads over every channel, which needs one buffer per channel to write into.
    const bool spread = stereo.load();
    if (spread && data.output.channelBuffers != nullptr) channels = {0, numChannels - 1, false};
    const bool bipolar = !destination.isBool && polarity.load() == 0;

    // Borrowed only by the routes that need their depth apart.
    std::optional<WorkBuf<float>> work;
    ContinuousParameterValue* value = destination.value;
    const bool perChannel = data.output.channelBuffers != nullptr && channels.size() > 1;
    // Channels whose source, amount, curve and destination values are alike come out alike: worked out
    // once and copied.
    const bool alike = perChannel && !spread && !channels.reversed &&
                       ContinuousParameterValue::settledValuesAreConstants && value != nullptr &&
                       value->modulationChannelsAlike() && data.input.channelBuffers == nullptr &&
                       data.amount.channelBuffers == nullptr && data.curve.channelBuffers == nullptr;
    if (!alike)
    {
        if (perChannel && value != nullptr) value->modulationChannelsDiffer();
        for (unsigned long c : channels)
            modulateChannel(data, c, c, n, work, bipolar, spread && c % 2 == 1);
        return;
    }

    const unsigned long first = channels.first;
    if (!modulateChannel(data, first, channels.last, n, work, bipolar, false)) return;
    const bool varies = !value->modulationHoldsOneValue(first);
    for (unsigned long c = first + 1; c <= channels.last; ++c)
    {
        if (c < displayValues.size && first < displayValues.size) displayValues.data[c] = displayValues.data[first];
        if (varies) value->modulationVaries(c);
    }
}

bool Modulation::modulateChannel(ModulationData& data, unsigned long c, unsigned long lastAlike, unsigned long n,
                                 std::optional<WorkBuf<float>>& work, bool bipolar, bool invert)
{
    const DestinationData& d = destination;
    const float min = d.minValue;
    const float max = d.maxValue;

    // A silent route leaves the destination as set; the display falls to 0 with the next block.
    if (data.amount.isSet && BlockValues::isZeroOverBlock(data.amount, c, n))
    {
        clearRequested.exchange(true);
        return false;
    }
    float* dst = data.output.channelData(c);
    if (dst == nullptr) return false;

    // A route whose inputs each hold one value over the block, onto a destination that holds one value,
    // gives one value: worked out on the first two samples and filled. Two, not one: the conversions'
    // one-value branches take libm's functions, the vector layer's may differ by an ULP. Steps and their
    // ramps keep the whole block.
    const unsigned long channel = data.output.channelBuffers != nullptr ? c : 0;
    const bool constants = ContinuousParameterValue::settledValuesAreConstants;
    const bool destinationHoldsOneValue =
        constants && d.value != nullptr && d.value->modulationHoldsOneValue(channel);
    const bool oneValue = destinationHoldsOneValue && data.input.channelData(c) == nullptr &&
                          (!data.amount.isSet || data.amount.channelData(c) == nullptr) &&
                          (!data.curve.isSet || data.curve.channelData(c) == nullptr) && !d.valueToIndexFunction &&
                          !d.indexToValueFunction && !d.snapFunction;
    const unsigned long total = n;
    if (oneValue)
        n = std::min(n, 2ul);
    else if (d.value != nullptr)
        d.value->modulationVaries(channel);

    // The depth, in w: the modulator's signal around its centre, turned, curved and scaled. The common
    // shapes take one pass.
    const float bias = bipolar ? -0.5f : 0.0f;
    const float* src = data.input.channelData(c);
    const bool curved = data.curve.isSet && !BlockValues::isZeroOverBlock(data.curve, c, n);
    const bool scaled = !d.isBool && data.amount.isSet;
    const float* amount = scaled ? data.amount.channelData(c) : nullptr;
    const bool baseIsOneValue = destinationHoldsOneValue;
    // The destination's values where the route reads them: the ramp, until the channel is written.
    const float* pending = d.value != nullptr ? d.value->pendingSource(channel) : nullptr;
    if (src != nullptr && scaled && !invert && linearMove)
    {
        // The common routes: a signal, curved or not, scaled by its amount into a range of linear
        // conversions, in one pass. The curve works on -1 .. 1: a bipolar depth is widened to it and
        // narrowed back.
        const Vec::CurvedDepth depth =
            depthOfSignal(src, data.amount.value, amount, curved ? &data.curve : nullptr, c, bipolar);
        const Vec::RangeMap& map = rangeMap;
        const float* base = pending != nullptr ? pending + data.output.offset : dst;
        Vec::moveInRangeByRouteDepth(baseIsOneValue ? nullptr : base, base[0], src, depth, curved, map, dst, n);
        if (d.value != nullptr) d.value->modulationWritten(channel);
        if (lastAlike > c) copyToAlike(data, c, lastAlike, n);
        return true;
    }

    const auto written = [&] { if (d.value != nullptr) d.value->modulationWritten(channel); };
    if (src != nullptr && scaled && !invert && !d.isBool && baseIsOneValue)
    {
        // A signal scaled into a destination of one value that converts or steps: the depth and the move
        // into the ratio in one pass, as the passes below would make them, from the destination's ratio,
        // then its conversion and its steps.
        const Vec::CurvedDepth depth =
            depthOfSignal(src, data.amount.value, amount, curved ? &data.curve : nullptr, c, bipolar);
        const float ratio = ratioOf((pending != nullptr ? pending + data.output.offset : dst)[0]);
        moveRatioByDepth(ratio, src, depth, curved, amount, dst, n);
        if (d.ratioToValueFunction) d.ratioToValueFunction(min, max, dst, n);
    }
    else
    {
        // The other routes write the whole block too, reading the destination where it is; those that
        // convert it in place fill it first.
        const float* from = pending != nullptr ? pending + data.output.offset : dst;
        if (!work) work.emplace(this);
        float* w = work->data();
        bool amountApplied = false;
        if (src == nullptr)
            Vec::fill(w, data.input.value + bias, n);
        else if (scaled && !invert && !curved)
        {
            if (amount != nullptr)
                Vec::offsetMultiply(src, bias, amount, w, n);
            else
                Vec::offsetScale(src, bias, data.amount.value, w, n);
            amountApplied = true;
        }
        else if (curved && bipolar && !invert)
            // The curve works on -1 .. 1: a bipolar depth is widened to it here and narrowed back below.
            Vec::offsetScale(src, bias, 2.0f, w, n);
        else
            Vec::offset(src, bias, w, n);

        if (invert)
        {
            // A switch's odd channels get the opposite state, a continuous one the opposite depth.
            Vec::scaleOffset(w, -1.0f, d.isBool ? 1.0f : 0.0f, w, n);
        }

        if (curved)
        {
            if (bipolar && (src == nullptr || invert)) Vec::scale(w, 2.0f, w, n);
            if (const float* curve = data.curve.channelData(c))
                Vec::sigmoid(w, curve, w, n);
            else
                Vec::sigmoid(w, data.curve.value, w, n);
            if (bipolar) Vec::scale(w, 0.5f, w, n);
        }

        if (scaled && !amountApplied)
        {
            if (amount != nullptr)
                Vec::multiply(w, amount, w, n);
            else
                Vec::scale(w, data.amount.value, w, n);
        }

        if (c < displayValues.size) displayValues.data[c] = bipolar ? 2.0f * w[0] : w[0];

        if (d.isBool)
        {
            // The state is the depth: the destination's own value is not read.
            Vec::copy(w, dst, n);
            Vec::clip(dst, 0.0f, 1.0f, dst, n);
            if (d.ratioToValueFunction) d.ratioToValueFunction(min, max, dst, n);
        }
        else
        {
            const float m = multiplier.load();
            if (m != 1.0f) Vec::scale(w, m, w, n);

            if (linearMove)
            {
                // Into the range's ratio, moved, held in 0 .. 1, back and held in the range: one pass.
                const Vec::RangeMap& map = rangeMap;
                if (baseIsOneValue)
                    Vec::moveInRange(from[0], w, map, dst, n);
                else
                    Vec::moveInRange(from, w, map, dst, n);
                if (oneValue && total > n) Vec::fill(dst + n, dst[0], total - n);
                written();
                if (lastAlike > c) copyToAlike(data, c, lastAlike, total);
                return true;
            }

            // A destination of one value is converted to its ratio once (on two samples, as above).
            const Vec::RangeMap ratio; // 0 .. 1 as it is: clip(base + w, 0, 1)
            if (baseIsOneValue)
                Vec::moveInRange(ratioOf(from[0]), w, ratio, dst, n);
            else
            {
                if (pending != nullptr) d.value->fillPending(channel);
                if (d.valueToIndexFunction) d.valueToIndexFunction(min, max, dst, n);
                if (d.valueToRatioFunction) d.valueToRatioFunction(min, max, dst, n);
                Vec::moveInRange(dst, w, ratio, dst, n);
            }
            if (d.ratioToValueFunction) d.ratioToValueFunction(min, max, dst, n);
        }
    }

    return finishChannel(data.output, c, lastAlike, n, total, oneValue);
}

bool Modulation::finishChannel(const ValueContainer& output, unsigned long c, unsigned long lastAlike, unsigned long n,
                               unsigned long total, bool oneValue)
{
    const DestinationData& d = destination;
    const float min = d.minValue;
    const float max = d.maxValue;
    float* dst = output.channelData(c);
    const unsigned long channel = output.channelBuffers != nullptr ? c : 0;
    const auto written = [&] { if (d.value != nullptr) d.value->modulationWritten(channel); };
    const BufferConversionFunction* stepper =
        d.indexToValueFunction ? &d.indexToValueFunction : (d.snapFunction ? &d.snapFunction : nullptr);
    if (stepper == nullptr)
    {
        Vec::clip(dst, min, max, dst, n);
        if (oneValue && total > n) Vec::fill(dst + n, dst[0], total - n);
        written();
        if (lastAlike > c) copyToAlike(output, c, lastAlike, total);
        return true;
    }

    (*stepper)(min, max, dst, n);
    written();
    // A value that moved to another step gets there in a straight line; after a clear the ramper
    // starts where the destination is instead of ramping from a value that is no longer there.
    const auto ramp = [&](unsigned long channel, float* x)
    {
        const bool fromRest = channel < rampFromRest.size() && rampFromRest[channel] != 0;
        if (fromRest) rampFromRest[channel] = 0;
        BufferRamperData ramped;
        ramped.bus.buffer = x;
        ramped.time.value = fromRest ? 0.0f : d.rampTimeMs;
        ramped.time.isSet = true;
        ramper->processBlock(ramped, n, {channel, channel, false});
        if (!d.indexToValueFunction) Vec::clip(x, min, max, x, n);
    };
    // A stereo pair alike (the common case): the walk below for two channels, without its loops.
    float* pair = lastAlike == c + 1 ? output.channelData(lastAlike) : nullptr;
    if (pair != nullptr && lastAlike < rampFromRest.size())
    {
        const unsigned long k = lastAlike;
        const bool takes = rampFromRest[k] == rampFromRest[c] && ramper->channelsMatch(c, k);
        if (!takes)
        {
            Vec::copy(dst, pair, n);
            if (d.value != nullptr) d.value->modulationWritten(k);
        }
        ramp(c, dst);
        if (!takes)
        {
            ramp(k, pair);
            if (std::memcmp(pair, dst, n * sizeof(float)) != 0 && d.value != nullptr) d.value->modulationChannelsDiffer();
            return true;
        }
        if (!(c == 0 && d.value != nullptr && d.value->modulationWrittenAlike(k, output.offset, n)))
        {
            Vec::copy(dst, pair, n);
            if (d.value != nullptr) d.value->modulationWritten(k);
        }
        ramper->copyChannel(c, k);
        rampFromRest[k] = rampFromRest[c];
        return true;
    }
    // The channels alike take the same steps and ramp to them on their own, which may set them apart. One
    // whose ramp stands where channel c's does (and starts at rest or not as it does) comes out as channel
    // c does: it takes channel c's ramp instead of running its own.
    std::uint32_t rampedAlike = 0;
    for (unsigned long k = c + 1; k <= lastAlike && k - c < 32; ++k)
        if (output.channelData(k) != nullptr && k < rampFromRest.size() && c < rampFromRest.size() &&
            rampFromRest[k] == rampFromRest[c] && ramper->channelsMatch(c, k))
            rampedAlike |= std::uint32_t{1} << (k - c);
    const auto takesChannelsRamp = [&](unsigned long k) { return k - c < 32 && (rampedAlike >> (k - c) & 1u) != 0; };
    for (unsigned long k = c + 1; k <= lastAlike; ++k)
        if (float* x = output.channelData(k); x != nullptr && !takesChannelsRamp(k))
        {
            Vec::copy(dst, x, n);
            if (d.value != nullptr) d.value->modulationWritten(k);
        }
    bool apart = false;
    for (unsigned long k = c; k <= lastAlike; ++k)
    {
        float* x = output.channelData(k);
        if (x == nullptr || (k != c && takesChannelsRamp(k))) continue;
        ramp(k, x);
        if (k != c) apart = apart || std::memcmp(x, dst, n * sizeof(float)) != 0;
    }
    if (rampedAlike != 0)
    {
        const bool everyOne = lastAlike - c < 31 && rampedAlike == (std::uint32_t{1} << (lastAlike - c + 1)) - 2u;
        if (!(everyOne && c == 0 && d.value != nullptr && d.value->modulationWrittenAlike(lastAlike, output.offset, n)))
            for (unsigned long k = c + 1; k <= lastAlike; ++k)
                if (takesChannelsRamp(k))
                {
                    Vec::copy(dst, output.channelData(k), n);
                    if (d.value != nullptr) d.value->modulationWritten(k);
                }
        for (unsigned long k = c + 1; k <= lastAlike; ++k)
            if (takesChannelsRamp(k))
            {
                ramper->copyChannel(c, k);
                rampFromRest[k] = rampFromRest[c];
            }
    }
    if (apart && d.value != nullptr) d.value->modulationChannelsDiffer();
    return true;
}

void Modulation::copyToAlike(ModulationData& data, unsigned long c, unsigned long lastAlike, unsigned long n)
{
    copyToAlike(data.output, c, lastAlike, n);
}

void Modulation::copyToAlike(const ValueContainer& output, unsigned long c, unsigned long lastAlike, unsigned long n)
{
    const float* made = output.channelData(c);
    for (unsigned long k = c + 1; k <= lastAlike; ++k)
        if (float* x = output.channelData(k))
        {
            Vec::copy(made, x, n);
            if (destination.value != nullptr) destination.value->modulationWritten(k);
        }
}
} // namespace Korvel::DSP
