#pragma once

#include "dsp/framework/ProcessBlockContainerBase.h"
#include "dsp/framework/ProcessBlockTemplate.h"

namespace Korvel::DSP
{
// Final: an owner that holds one by its own type (the delay its feedback chain, every chunk) calls it
// without a virtual call.
template <typename XData>
class ProcessBlockContainer final : public ProcessBlockContainerBase
{
public:
    ProcessBlockContainer(XData* record, ProcessBlockTemplate<XData>* target) : data(record), block(target) {}

    // Audio thread.
    void process(BlockBus bus, unsigned long n, Nullable<Range<unsigned long>> channels) override
    {
        BlockBus& out = *data->getMainOutputBus();
        out.value = bus.value;
        out.buffer = bus.buffer;
        out.channelBuffers = bus.channelBuffers;
        out.offset = bus.offset;
        block->processBlock(*data, n, channels ? *channels : block->getDefaultChannelRange(*data));
    }
    void clear() override { block->clear(); }
    void clear(unsigned long channel) override { block->clear(channel); }
    void setSampleOffset(unsigned long offset) override { block->setBlockBufferOffset(offset); }

    XData* data;
    ProcessBlockTemplate<XData>* block;
};
} // namespace Korvel::DSP
