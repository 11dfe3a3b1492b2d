/*
 * Builds the parameter list and drives effects, or the whole chain, block by block for the tests.
 * A block first processes the parameter values over its full length and then goes through the
 * audio in chunks, each told its offset before it is processed. The audio is changed in place and
 * the allocations made on the way are counted.
 */
#include "EffectTestRig.h"

#include "dsp/framework/BufferPool.h"
#include "dsp/framework/Parameter.h"
#include "effect/engine/VeltoParameterList.h"

namespace Korvel::Test
{
std::shared_ptr<DSP::ParameterList> makeEffectParameterList(unsigned long channels, float sampleRate)
{
    std::shared_ptr<DSP::ParameterList> list = std::make_shared<VeltoParameterList>();
    auto pool = std::make_shared<DSP::BufferPool<float>>();
    list->setBufferPool(pool);
    pool->request(0, list->modulatableParameters.size(), channels);
    pool->preProcess();
    for (auto* p : list->parameters)
        p->parameterValue->init(channels, sampleRate);
    return list;
}

// `index` has to name an owned entry that is a DSP::Parameter; at() throws for one past the end.
// The reference stays tied to the list, which must outlive it.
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
    // Each item is stored plus one in 6 bits, so 0 is left for slots without an item. The list {0,
    // 2} puts 1 in the first slot and 3 in the second. Item 63 would wrap to 0, so 62 is the
    // highest that can be stored.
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

DSP::BlockBus chunkBus(const DSP::BlockBus& bus, unsigned long position)
{
    DSP::BlockBus chunk = bus;
    // Adds to the offset already in the bus, so a bus that starts in the middle of the audio stays
    // in place.
    chunk.offset += position;
    return chunk;
}

// `e` is moved into the member, and `kit` is then built from the member. This relies on `effect`
// being declared before `kit`.
EffectRig::EffectRig(std::shared_ptr<EffectBlock> e, unsigned long channels, float sampleRate)
    : effect(std::move(e)), list(makeEffectParameterList(channels, sampleRate)),
      kit(effect, channels, sampleRate)
{
    effect->initParameterList(list);
    effect->setEnabled(true);
}

// `block` has to be above 0, or the loop never advances. The last block is cut to what is left:
// 1000 samples at 512 run as 512 and 488.
std::size_t EffectRig::runAll(TestAudio& audio, unsigned long block)
{
    std::size_t allocations = 0;
    const unsigned long length = audio.data.at(0).size();
    for (unsigned long at = 0; at < length; at += block)
        allocations += run(audio, at, std::min(block, length - at), [] {});
    return allocations;
}

// The container keeps the address of `data`, so `data` is declared ahead of it.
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
            const DSP::BlockBus bus = audio.bus(from);
            forEachLoopChunk(n,
                             [&](unsigned long p, unsigned long length)
                             {
                                 // The offset goes to the container here, where EffectRig sets it
                                 // on the effect itself.
                                 container.setSampleOffset(p);
                                 container.process(chunkBus(bus, p), length,
                                                   Range<unsigned long>{0, channels - 1, false});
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
