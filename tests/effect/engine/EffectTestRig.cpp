#include "EffectTestRig.h"

#include "dsp/framework/BufferPool.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/Parameter.h"
#include "dsp/framework/UIParameter.h"
#include "effect/engine/VeltoParamEnum.h"

namespace Korvel::Test
{
namespace
{
struct Row
{
    VeltoParamEnum index;
    const char* name;
    float defaultValue;
    float minValue;
    float maxValue;
    bool continuous;
};

#define VELTO_ROW(id, ...)                                                                                   \
    {                                                                                                        \
        id, #id, __VA_ARGS__                                                                                 \
    }

// What the effects read, with the product's ranges and defaults. Until the product's own list is built,
// this small stand-in fills only these slots; the effects reach them by index, as they will there.
const Row kRows[] = {
    VELTO_ROW(CascadeShifter, 0.0f, -2000.0f, 2000.0f, true),
    VELTO_ROW(CascadeShifterOnOff, 0.0f, 0.0f, 1.0f, true),
    VELTO_ROW(DustDensity, 0.0f, 0.0f, 1.0f, true),
    VELTO_ROW(DustGain, 0.0f, -50.0f, 0.0f, true),
    VELTO_ROW(ShifterFrequency, 0.0f, -1000.0f, 1000.0f, true),
    VELTO_ROW(PitchShifterGrainSize, 100.0f, 15.0f, 200.0f, true),
    VELTO_ROW(PitchShifterPitch, 0.0f, -12.0f, 12.0f, true),
    VELTO_ROW(RingModulatorFrequency, 1.0f, 1.0f, 10000.0f, true),
    VELTO_ROW(RingModulatorAmount, 0.0f, 0.0f, 1.0f, true),
    VELTO_ROW(DistortionAmount, 0.0f, 0.0f, 1.0f, true),
    VELTO_ROW(BitcrushBitDepth, 16.0f, 1.0f, 16.0f, true),
    VELTO_ROW(BitcrushDownsample, 1.0f, 1.0f, 64.0f, true),
    VELTO_ROW(FeedbackDelayFreeTime, 250.0f, 1.0f, 2000.0f, true),
    VELTO_ROW(FeedbackDelaySyncTime, 0.125f, 0.0f, 128.0f, false),
    VELTO_ROW(FeedbackDelayFeedback, 0.3f, 0.0f, 0.75f, true),
    VELTO_ROW(FeedbackDelayDryWet, 0.5f, 0.0f, 1.0f, true),
    VELTO_ROW(HighPassFrequency, 1000.0f, 20.0f, 20000.0f, true),
    VELTO_ROW(HighPassResonance, -3.0f, -12.0f, 12.0f, true),
    VELTO_ROW(LowPassFrequency, 1000.0f, 20.0f, 20000.0f, true),
    VELTO_ROW(LowPassResonance, -3.0f, -12.0f, 12.0f, true),
    VELTO_ROW(BandPassFrequency, 1000.0f, 20.0f, 20000.0f, true),
    VELTO_ROW(BandPassResonance, 0.0f, -12.0f, 12.0f, true),
    VELTO_ROW(PeakFilterFrequency, 1000.0f, 20.0f, 20000.0f, true),
    VELTO_ROW(PeakFilterResonance, 0.0f, -12.0f, 12.0f, true),
    VELTO_ROW(PeakFilterGain, 0.0f, -12.0f, 12.0f, true),
    VELTO_ROW(FeedbackGateThreshold, -10.0f, -90.0f, 0.0f, true),
    VELTO_ROW(FeedbackGateAttack, 20.0f, 1.0f, 200.0f, true),
    VELTO_ROW(FeedbackGateRelease, 100.0f, 10.0f, 1000.0f, true),
    VELTO_ROW(FeedbackUtilityPan, 0.0f, -1.0f, 1.0f, true),
    VELTO_ROW(FeedbackUtilityGain, 0.0f, -48.0f, 6.0f, true),
};

#undef VELTO_ROW
} // namespace

std::shared_ptr<DSP::ParameterList> makeEffectParameterList(unsigned long channels, float sampleRate)
{
    auto list = std::make_shared<DSP::ParameterList>(kVeltoParameterCount);
    for (const Row& row : kRows)
    {
        DSP::FloatParameterAttributes record(row.minValue, row.maxValue, DSP::ParameterUnit::None);
        record.valueType =
            row.continuous ? DSP::ParameterValueType::Continuous : DSP::ParameterValueType::Discrete;
        list->addParameter(
            std::make_unique<DSP::FloatParameter>(row.index, row.name, row.defaultValue, record));
    }
    list->addParameter(std::make_unique<DSP::UIParameter>(FeedbackGateVisualizer, "FeedbackGateVisualizer"));

    auto pool = std::make_shared<DSP::BufferPool<float>>();
    list->setBufferPool(pool);
    pool->request(0, list->modulatableParameters.size(), channels);
    pool->preProcess();
    for (auto* p : list->parameters)
        p->parameterValue->init(channels, sampleRate);
    return list;
}

DSP::ParameterValue& valueOf(DSP::ParameterList& list, unsigned long index)
{
    auto* p = dynamic_cast<DSP::Parameter*>(list.ownedParameters.at(index).get());
    return *p->parameterValue;
}

void setParameter(DSP::ParameterList& list, unsigned long index, float value, bool settle)
{
    auto& v = valueOf(list, index);
    v.setValue(value);
    if (settle) v.process(DSP::kPoolBufferSize);
}

void processParameterValues(DSP::ParameterList& list, unsigned long n)
{
    for (auto* p : list.parameters)
        p->parameterValue->process(n);
}

std::uint32_t slotCode(const std::vector<unsigned long>& items)
{
    std::uint32_t code = 0;
    for (std::size_t i = 0; i < items.size() && i < FeedbackProcessBlock::kSlotCount; ++i)
        code |= ((static_cast<std::uint32_t>(items[i]) + 1u) & 63u)
                << (FeedbackProcessBlock::bitsPerSlot * i);
    return code;
}

DSP::BlockBus chunkBus(float* channel, unsigned long position)
{
    DSP::BlockBus bus;
    bus.buffer = channel + position;
    return bus;
}

EffectRig::EffectRig(std::shared_ptr<EffectBlock> e, unsigned long channels, float sampleRate)
    : effect(std::move(e)), list(makeEffectParameterList(channels, sampleRate)),
      kit(effect, channels, sampleRate)
{
    effect->initParameterList(list);
    effect->setEnabled(true);
}

std::size_t EffectRig::runAll(TestAudio& audio, unsigned long block)
{
    std::size_t allocations = 0;
    const unsigned long length = audio.data.at(0).size();
    for (unsigned long at = 0; at < length; at += block)
        allocations += run(audio, at, std::min(block, length - at), [] {});
    return allocations;
}

ChainRig::ChainRig(unsigned long channelCount, float sampleRate)
    : chain(std::make_shared<FeedbackProcessBlock>()),
      list(makeEffectParameterList(channelCount, sampleRate)), kit(chain, channelCount, sampleRate),
      container(&data, chain.get()), channels(channelCount)
{
    chain->initParameterList(list);
}

std::size_t ChainRig::run(TestAudio& audio, unsigned long n, unsigned long from)
{
    return kit.runBlockCountingAllocations(
        n,
        [&]
        {
            processParameterValues(*list, n);
            forEachChunk(n, channels,
                         [&](unsigned long p, unsigned long length, unsigned long c)
                         {
                             container.setSampleOffset(p);
                             container.process(chunkBus(audio.channel(c) + from, p), length,
                                               Range<unsigned long>{c, c, false});
                         });
        });
}

std::size_t ChainRig::runAll(TestAudio& audio, unsigned long block)
{
    std::size_t allocations = 0;
    const unsigned long length = audio.data.at(0).size();
    for (unsigned long at = 0; at < length; at += block)
        allocations += run(audio, std::min(block, length - at), at);
    return allocations;
}
} // namespace Korvel::Test
