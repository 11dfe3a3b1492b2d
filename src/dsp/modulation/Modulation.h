#pragma once

#include "dsp/blocks/BufferRamper.h"
#include "dsp/framework/Buffer.h"
#include "dsp/framework/ContinuousParameterValue.h"
#include "dsp/framework/ParameterFunctions.h"
#include "dsp/framework/ProcessBlockTemplate.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/modulation/HandOver.h"
#include "dsp/modulation/ModulationData.h"
#include "dsp/vector/Vec.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Korvel::DSP
{
class Parameter;

// The arithmetic of one route: shapes the modulator's signal by polarity, stereo, curve, amount and
// multiplier and adds it to the destination's values in the destination's normalised range, then
// converts back, snaps discrete destinations to their steps and ramps between the steps.
class Modulation : public ProcessBlockTemplate<ModulationData>
{
public:
    // How the destination's values map to 0 .. 1 and back. Built off the audio thread; the audio
    // thread only swaps it in.
    struct DestinationData
    {
        float minValue = 0.0f;
        float maxValue = 1.0f;
        bool isBool = false;
        float rampTimeMs = 0.0f;
        BufferConversionFunction ratioToValueFunction = linearRatioToValue;
        BufferConversionFunction valueToRatioFunction = linearValueToRatio;
        BufferConversionFunction snapFunction;
        BufferConversionFunction indexToValueFunction; // integer kinds: index to value
        BufferConversionFunction valueToIndexFunction; // integer kinds: value to index
        // The destination these settings belong to, so that settings and target change together.
        Parameter* parameter = nullptr;
        ContinuousParameterValue* value = nullptr;

        static void linearRatioToValue(float min, float max, float* x, unsigned long n);
        static void linearValueToRatio(float min, float max, float* x, unsigned long n);
    };

    Modulation();

    WorkBufCount requiredWorkBufCount() const override { return {1, 0}; }
    // Message thread, while the tree does not process: one display value per channel.
    void init(unsigned long channels, float rate) override;
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    // Audio thread. Takes waiting settings, then modulates the output in place over the range (every
    // channel when stereo is on).
    void processBlock(ModulationData& data, unsigned long n, Range<unsigned long> channels) override;
    // Audio thread: the same with the settings the caller took with takeDestination() and built `data`
    // for. Settings arriving meanwhile wait for the next block, so one block never applies one
    // destination's range to another's values.
    void processWithTakenDestination(ModulationData& data, unsigned long n, Range<unsigned long> channels);

    // Audio thread, after takeDestination(): whether the settings taken make the common route, which
    // modulateInOnePass runs: a destination that is not a switch (steps and conversions of its own too),
    // modulated and read as values (ContinuousParameterValue::settledValuesAreConstants), stereo off, and a
    // signal of one value, one buffer or a buffer on every channel.
    bool takesOnePass(const ValueContainer& signal) const
    {
        if (!onePassDestination || numChannels == 0 || !ContinuousParameterValue::settledValuesAreConstants ||
            stereo.load(std::memory_order_relaxed))
            return false;
        // A signal per channel needs samples on every channel the route may run over.
        if (signal.channelBuffers == nullptr) return true;
        for (unsigned long c = 0; c < numChannels; ++c)
            if (signal.channelBuffers[c] == nullptr) return false;
        return true;
    }
    // Audio thread: that route, into the destination's values of the block as getValueToModulate() handed
    // them out, by the amount and the curve (none: no curve) as their values read. Computes what
    // processWithTakenDestination computes, to the bit, without its records and its other roads.
    void modulateInOnePass(const ValueContainer& signal, const ValueContainer& output, const ValueContainer& amount,
                           const ValueContainer* curve, unsigned long n);
    // Audio thread, where takesOnePass(): the route's one call. Fetches the destination's values to write, the
    // amount's and the curve's (none: no curve) for the voice from `offset`, runs modulateInOnePass and
    // publishes the destination's shown values.
    void runOnePass(const ValueContainer& signal, ContinuousParameterValue& amountValue,
                    ContinuousParameterValue* curveValue, unsigned long voiceIndex, unsigned long offset,
                    unsigned long n);
    // Audio thread, where takesOnePass(): runOnePass for the commonest route, a signal of one buffer into a
    // destination of linear conversions whose every channel it writes alike over the whole block, as its
    // channel 0's buffer (ContinuousParameterValue::beginWritingAlike()). The depth shown only when `showDepth`.
    // Returns false, having changed nothing runOnePass would not, where the route is another: then the caller
    // runs runOnePass.
    bool runAlike(const float* signal, ContinuousParameterValue& amountValue, ContinuousParameterValue* curveValue,
                  unsigned long voiceIndex, unsigned long offset, unsigned long n, bool showDepth);
    // The same for a signal with a buffer on every channel, each channel written on its own
    // (ContinuousParameterValue::beginWritingApart()).
    bool runApart(const ValueContainer& signal, ContinuousParameterValue& amountValue, ContinuousParameterValue* curveValue,
                  unsigned long voiceIndex, unsigned long offset, unsigned long n, bool showDepth);

    // Parameter path: new destination settings, taken at the start of the next block, which they clear.
    void setDestination(DestinationData settings);
    // Audio thread: takes waiting settings and returns those in use.
    const DestinationData& takeDestination()
    {
        if (pendingDestination.isPending()) takePendingDestination();
        return destination;
    }

    // Audio thread: the depth at the first sample of the last block, per channel.
    float getDisplayValue(unsigned long channel) const
    {
        return channel < displayValues.size ? displayValues.data[channel] : 0.0f;
    }

    // Settings routed from the parameter path.
    std::atomic<std::int32_t> polarity{0}; // 0 bipolar, anything else unipolar
    std::atomic<bool> stereo{false};       // odd channels move the other way
    std::atomic<float> multiplier{1.0f};   // 1, or 0.01 with the node's multiplier on

private:
    // Channel c, copied into the channels after it up to lastAlike (which ramp their steps on their own).
    // Returns whether it wrote the channel.
    bool modulateChannel(ModulationData& data, unsigned long c, unsigned long lastAlike, unsigned long n,
                         std::optional<WorkBuf<float>>& work, bool bipolar, bool invert);
    // The destination's value as an index (where it has steps) and a ratio, by its conversions.
    float ratioOf(float value);
    void copyToAlike(ModulationData& data, unsigned long c, unsigned long lastAlike, unsigned long n);
    void copyToAlike(const ValueContainer& output, unsigned long c, unsigned long lastAlike, unsigned long n);
    void takePendingDestination();
    // Takes a clear asked for or due to new settings.
    void clearIfAsked();
    void modulateOnePass(const ValueContainer& signal, const ValueContainer& output, const ValueContainer& amount,
                         const ValueContainer* curve, unsigned long n);
    // modulateChannel's road for a signal of one value, for modulateInOnePass.
    bool modulateChannelByOneValue(float signal, const ValueContainer& output, const ValueContainer& amount,
                                   const ValueContainer* curve, unsigned long c, unsigned long lastAlike,
                                   unsigned long n, bool bipolar, bool baseIsOneValue);
    // The depth a pass takes from a signal with samples (a null curve: not curved), its first sample's
    // depth shown on channel c.
    template <typename Curve>
    Vec::CurvedDepth depthOfSignal(const float* src, float amountValue, const float* amounts, const Curve* curve,
                                   unsigned long c, bool bipolar, bool shown = true);
    // modulateChannel's road onto a destination that converts or steps, for modulateInOnePass: the common
    // shape without the records, the others through them.
    bool modulateConvertedChannel(const ValueContainer& signal, const ValueContainer& output,
                                  const ValueContainer& amount, const ValueContainer* curve, unsigned long c,
                                  unsigned long lastAlike, unsigned long n, bool bipolar, bool baseIsOneValue);
    // The end of modulateChannel's roads from the destination's values in channel c on (n of the block's
    // `total` samples worked out): held in range, stepped and ramped to the steps, and copied to the channels
    // alike.
    bool finishChannel(const ValueContainer& output, unsigned long c, unsigned long lastAlike, unsigned long n,
                       unsigned long total, bool oneValue);
    // modulateChannel's one-pass road, for modulateInOnePass.
    bool modulateChannelInOnePass(const ValueContainer& signal, const ValueContainer& output,
                                  const ValueContainer& amount, const ValueContainer* curve, unsigned long c,
                                  unsigned long lastAlike, unsigned long n, bool bipolar);

    DestinationData destination;
    HandOver<DestinationData> pendingDestination;
    std::atomic<bool> clearRequested{true};
    bool destinationTaken = false; // audio thread: new settings arrived, clear before using them
    // Audio thread: the destination's conversions are the linear ones, which a route folds into one pass.
    bool linearRange = true;
    // Audio thread: what the settings in use give, worked out when they are taken.
    bool linearMove = true;  // a continuous destination of linear conversions, without steps
    bool onePassDestination = false; // a continuous destination (steps too) of a ramped value: see takesOnePass()
    Vec::RangeMap rangeMap;  // the linear conversions into the ratio and back
    // A linear conversion from the ratio whose values stay in the range: the depth's pass makes the values.
    bool ratioMapsToValue = false;
    Vec::RangeMap ratioToValueMap; // from the ratio as it is to the value
    // Audio thread: the last value ratioOf() converted, and its ratio.
    bool baseRatioKnown = false;
    float baseValue = 0.0f;
    float baseRatio = 0.0f;
    std::shared_ptr<BufferRamper> ramper;
    Buffer<float> displayValues;
    // Per channel: the next stepped value starts the ramper at rest. A cleared ramper keeps its state,
    // which belongs to the previous destination (or to values of before a silent stretch).
    std::vector<std::uint8_t> rampFromRest;
};
} // namespace Korvel::DSP
