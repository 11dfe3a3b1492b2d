#include "effect/engine/DelayBlock.h"

#include "dsp/framework/WorkArrayBuf.h"
#include "effect/engine/VeltoParamEnum.h"

using namespace Korvel;

DelayBlock::DelayBlock()
    : delay(std::make_shared<DSP::Delay>(5000.0f)), dryWet(std::make_shared<DSP::DryWet>()),
      freeTime(FeedbackDelayFreeTime), syncTime(FeedbackDelaySyncTime), feedback(FeedbackDelayFeedback),
      mix(FeedbackDelayDryWet)
{
    dryWet->fullLevelAtCentre = true;
    dryWet->applyExponent = true;
    dryWet->exponent = 1.5f;
    // The wrapped delay, its heads and its mix read no chunk offset (the delay hands one only to a
    // feedback chain, and this one has none).
    keepOffsetToItself();
    addProcessBlock(delay);
    addProcessBlock(dryWet);
    // The delay's output is this block's own wet buffer, apart from the bus it reads.
    echo.outputApart = true;
}

void DelayBlock::process(DSP::BlockBus bus, unsigned long n, Range<unsigned long> channels)
{
    if (!isEnabled()) return;
    DSP::WorkArrayBuf<float> wet(this);

    echo.input = bus;
    echo.output.channelBuffers = wet.channels();
    freeTime.read(*this, echo.freeTime);
    syncTime.read(*this, echo.syncTime);
    feedback.read(*this, echo.feedback);
    delay->processBlock(echo, n, channels);

    blend.dry = bus;
    blend.wet.channelBuffers = wet.channels();
    blend.output = bus;
    mix.read(*this, blend.mix);
    dryWet->processBlock(blend, n, channels);
}

void DelayBlock::commitMemory()
{
    delay->commitStores();
}
