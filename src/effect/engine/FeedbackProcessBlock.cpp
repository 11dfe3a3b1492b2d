#include "effect/engine/FeedbackProcessBlock.h"

#include "dsp/blocks/BlockValues.h"
#include "dsp/framework/WorkArrayBuf.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"
#include "effect/engine/VeltoParamEnum.h"

#include <optional>

using namespace Korvel;
namespace Vec = Korvel::DSP::Vec;

FeedbackProcessBlock::FeedbackProcessBlock()
    : filterBlocks{std::make_shared<FilterBlock>(DSP::HighPass, HighPassFrequency, HighPassResonance,
                                                 std::nullopt),
                   std::make_shared<FilterBlock>(DSP::LowPass, LowPassFrequency, LowPassResonance,
                                                 std::nullopt),
                   std::make_shared<FilterBlock>(DSP::BandPass, BandPassFrequency, BandPassResonance,
                                                 std::nullopt),
                   std::make_shared<FilterBlock>(DSP::Peak, PeakFilterFrequency, PeakFilterResonance,
                                                 PeakFilterGain)},
      frequencyShifterBlock(std::make_shared<FrequencyShifterBlock>()),
      dustBlock(std::make_shared<DustBlock>()), gateBlock(std::make_shared<GateBlock>()),
      distortionBlock(std::make_shared<DistortionBlock>()), bitcrushBlock(std::make_shared<BitcrushBlock>()),
      pitchShifterBlock(std::make_shared<PitchShifterBlock>()),
      ringModulatorBlock(std::make_shared<RingModulatorBlock>()), delayBlock(std::make_shared<DelayBlock>()),
      utilityBlock(std::make_shared<UtilityBlock>()),
      items{distortionBlock,   dustBlock,          gateBlock,      bitcrushBlock, frequencyShifterBlock,
            pitchShifterBlock, ringModulatorBlock, delayBlock,     utilityBlock,  filterBlocks[0],
            filterBlocks[1],   filterBlocks[2],    filterBlocks[3]},
      cascadeShifter(std::make_shared<DSP::FrequencyShifter>()),
      bandLimitHighPass(std::make_shared<DSP::BiquadFilter>(DSP::HighPass, 1, 64)),
      bandLimitLowPass(std::make_shared<DSP::BiquadFilter>(DSP::LowPass, 1, 64)),
      cascadeOn(CascadeShifterOnOff), cascadeShift(CascadeShifter)
{
    for (const auto& item : items)
    {
        addProcessBlock(item);
        addParameterListUser(item.get());
        item->setClearNotice(&clearsPending);
        item->setChangeCount(&effectChanges);
        item->setValuesGeneration(&valuesGeneration);
    }
    addProcessBlock(cascadeShifter);
    addProcessBlock(bandLimitHighPass);
    addProcessBlock(bandLimitLowPass);
    bandLimitSettings(bandLow, bandHigh, DSP::BlockBus{});
    bandPair.clipOutputTo(-kClipLevel, kClipLevel);
    bandPair.settingsNeverChange(); // bandLow and bandHigh: only their bus is set, every chunk
}

FeedbackProcessBlock::~FeedbackProcessBlock() = default;

void FeedbackProcessBlock::decode(std::uint32_t code)
{
    constexpr std::uint32_t mask = (1u << bitsPerSlot) - 1u;
    for (std::size_t i = 0; i < kSlotCount; ++i)
    {
        const std::uint32_t k = (code >> (bitsPerSlot * i)) & mask;
        // The writer never produces an item beyond the list; such a slot counts as empty.
        slots[i] = (k == 0 || k > kItemCount) ? nullptr : items[k - 1].get();
    }
    decodedCode = code;
    slotsQuietKnown = false;
}

void FeedbackProcessBlock::processBlock(DSP::BlockDataWithInOut& data, unsigned long n,
                                        Range<unsigned long> channels)
{
    // The usual chunk of a loop with nothing in it but the band limit takes only the looks below and the
    // remembered pair: the rest is out of line.
    const std::uint32_t code = orderCode.load(std::memory_order_acquire);
    if (code != decodedCode) decode(code);

    // Effects switched off since the last call forget their history here, on the audio thread, so
    // none of them can run on what it held before. The flag goes down before the look: a clear asked for
    // meanwhile raises it again for the next call.
    if (clearsPending.load(std::memory_order_relaxed)) applyPendingClears();

    // Every effect that runs reads its parameter buffers from this chunk's position in the block; those
    // that do not run are left as they are.
    holdParameterBufferOffset(blockBufferOffset);
    if (slots[0] != nullptr) playSlots(data.bus, n, channels);

    // Off at rest (the usual case) the cascade's switch reads the same until a value runs.
    if (!(cascadeRestsOff && valuesGeneration.known && cascadeOffGeneration == valuesGeneration.count &&
          cascadeOffVoice == voiceIndex))
        runCascade(data.bus, n, channels);

    // Remembered (every chunk but the first few), the pair runs as one pass, the clip included, straight on
    // the chunk's two channels.
    if (channels.size() == 2 && !channels.reversed &&
        DSP::BiquadFilter::processRememberedPair(*bandLimitHighPass, *bandLimitLowPass,
                                                 data.bus.channelData(channels.first),
                                                 data.bus.channelData(channels.last), n, channels, bandPair))
        return;
    limitBand(data, n, channels);
}

void FeedbackProcessBlock::applyPendingClears()
{
    if (clearsPending.exchange(false))
        for (const auto& item : items)
            item->applyPendingClear();
}

void FeedbackProcessBlock::playSlots(DSP::BlockBus& bus, unsigned long n, Range<unsigned long> channels)
{
    for (EffectBlock* effect : slots)
    {
        if (effect == nullptr) break;
        effect->setBlockBufferOffset(blockBufferOffset);
        effect->setParameterBufferOffset(blockBufferOffset);
        effect->play(bus, n, channels);
    }
}

void FeedbackProcessBlock::limitBand(DSP::BlockDataWithInOut& data, unsigned long n, Range<unsigned long> channels)
{
    DSP::BiquadFilterData& low = bandLow;
    DSP::BiquadFilterData& high = bandHigh;
    low.bus = high.bus = data.bus;
    // Settled (every chunk but the first few), the pair runs as one pass, the clip included. The settings
    // are constants, which no offset moves: the filters take the chunk's offset only to run on their own.
    if (!DSP::BiquadFilter::processSettledPair(*bandLimitHighPass, low, *bandLimitLowPass, high, n, channels,
                                               bandPair))
    {
        bandLimitHighPass->setBlockBufferOffset(blockBufferOffset);
        bandLimitLowPass->setBlockBufferOffset(blockBufferOffset);
        bandLimitHighPass->processBlock(low, n, channels);
        bandLimitLowPass->processBlock(high, n, channels);
        for (unsigned long c : channels)
            if (float* x = data.bus.channelData(c)) Vec::clip(x, -kClipLevel, kClipLevel, x, n);
    }
}

void FeedbackProcessBlock::bandLimitSettings(DSP::BiquadFilterData& low, DSP::BiquadFilterData& high,
                                             const DSP::BlockBus& bus)
{
    for (auto* band : {&low, &high})
    {
        band->bus = bus;
        band->resonance.value = -3.0f;
        band->gain.value = 0.0f;
        band->frequency.isSet = band->resonance.isSet = band->gain.isSet = true;
    }
    low.frequency.value = kBandLowHz;
    high.frequency.value = kBandHighHz;
}

bool FeedbackProcessBlock::slotsAreQuiet() const
{
    if (orderCode.load(std::memory_order_acquire) != decodedCode) return false;
    // The effects' flags as last looked at, while none of them moved (most blocks): one load, not one per effect.
    const std::uint32_t changes = effectChanges.load(std::memory_order_acquire);
    if (slotsQuietKnown && changes == slotsQuietAt) return slotsQuiet;
    bool quiet = true;
    for (const auto& item : items)
        if (item->isClearPending()) quiet = false;
    for (EffectBlock* effect : slots)
    {
        if (effect == nullptr) break;
        if (effect->isEnabled()) quiet = false;
    }
    slotsQuiet = quiet;
    slotsQuietAt = changes;
    slotsQuietKnown = true;
    return quiet;
}

bool FeedbackProcessBlock::isQuiet(Range<unsigned long> channels)
{
    if (!slotsAreQuiet()) return false;
    DSP::BlockParameter<DSP::Requirement::Optional> on;
    cascadeOn.read(*this, on);
    if (!on.isConstant() || on.value != 0.0f) return false;
    DSP::BiquadFilterData low, high;
    bandLimitSettings(low, high, DSP::BlockBus{});
    return bandLimitHighPass->isQuietAt(low, channels) && bandLimitLowPass->isQuietAt(high, channels);
}

void FeedbackProcessBlock::runCascade(DSP::BlockBus& bus, unsigned long n, Range<unsigned long> channels)
{
    DSP::BlockParameter<DSP::Requirement::Optional> on;
    cascadeOn.read(*this, on);
    bool active = false;
    for (unsigned long c : channels)
        if (!DSP::BlockValues::isZeroOverBlock(on, c, n))
        {
            active = true;
            break;
        }
    cascadeRestsOff = !active && on.isConstant();
    cascadeOffGeneration = valuesGeneration.count;
    cascadeOffVoice = voiceIndex;
    if (!active) return;

    DSP::WorkArrayBuf<float> shifted(this);
    for (unsigned long c : channels)
        if (const float* x = bus.channelData(c)) Vec::copy(x, shifted.channel(c), n);

    cascadeShifter->setBlockBufferOffset(blockBufferOffset);
    DSP::FrequencyShifterData shift;
    shift.bus.channelBuffers = shifted.channels();
    // The carrier's phasor ramps by a constant frequency differently from a buffer of it.
    cascadeShift.readAsBuffer(*this, shift.frequency);
    cascadeShifter->processBlock(shift, n, channels);

    // bus = bus * (1 - m) + shifted * m, m being the switch's (ramped) value.
    DSP::WorkBuf<float> dryWeight(this);
    for (unsigned long c : channels)
    {
        float* x = bus.channelData(c);
        if (x == nullptr) continue;
        const float* m = on.channelData(c);
        if (m == nullptr)
        {
            Vec::scaleAddScaled(x, 1.0f - on.value, shifted.channel(c), on.value, x, n);
            continue;
        }
        Vec::scaleOffset(m, -1.0f, 1.0f, dryWeight.data(), n);
        Vec::multiply(x, dryWeight.data(), x, n);
        Vec::multiplyAdd(m, shifted.channel(c), x, x, n);
    }
}
