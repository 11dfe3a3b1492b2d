#include "effect/engine/FrequencyShifterBlock.h"

#include "effect/engine/VeltoParamEnum.h"

using namespace Korvel;
using namespace Korvel::DSP;

FrequencyShifterBlock::FrequencyShifterBlock()
    : shifter(std::make_shared<FrequencyShifter>()), frequency(ShifterFrequency)
{
    addProcessBlock(shifter);
}

void FrequencyShifterBlock::process(BlockBus bus, unsigned long n, Range<unsigned long> channels)
{
    if (!isEnabled()) return;
    FrequencyShifterData data;
    data.bus = bus;
    // The carrier's phasor ramps by a constant frequency differently from a buffer of it.
    frequency.readAsBuffer(*this, data.frequency);
    shifter->processBlock(data, n, channels);
}
