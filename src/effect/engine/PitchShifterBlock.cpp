/*
 * Runs a granular pitch shifter in place on the bus, reading grain size and pitch afresh for each
 * call and doing nothing while disabled.
 */
#include "effect/engine/PitchShifterBlock.h"

#include "effect/engine/VeltoParamEnum.h"

using namespace Korvel;
using namespace Korvel::DSP;

PitchShifterBlock::PitchShifterBlock()
    : pitchShifter(std::make_shared<GranularPitchShifter>()), grainSize(PitchShifterGrainSize),
      pitch(PitchShifterPitch)
{
    addProcessBlock(pitchShifter);
    keepOffsetToItself();
}

void PitchShifterBlock::process(BlockBus bus, unsigned long n, Range<unsigned long> channels)
{
    if (!isEnabled()) return;
    GranularPitchShifterData data;
    data.bus = bus;
    grainSize.read(*this, data.grainSize);
    pitch.read(*this, data.pitch);
    pitchShifter->processBlock(data, n, channels);
}

// Reached from the core's commitMemoryInUse, which passes over chain items that are switched off.
void PitchShifterBlock::commitMemory()
{
    pitchShifter->commitStores();
}
