#pragma once

#include "dsp/blocks/Gate.h"
#include "dsp/modulation/DeferredVisualizable.h"
#include "effect/engine/EffectBlock.h"
#include "effect/engine/EffectParameter.h"

#include <memory>

// Noise gate on the loop, closing to silence below FeedbackGateThreshold. While an editor is shown it
// publishes the gain it reached under FeedbackGateVisualizer; the owner of its display (the core's modulation
// manager, see ModulationManager::addDisplay) reports the display's start and end.
class GateBlock : public EffectBlock, public Korvel::DSP::DeferredVisualizable
{
public:
    GateBlock();

    // Audio thread.
    void process(Korvel::DSP::BlockBus bus, unsigned long n, Korvel::Range<unsigned long> channels) override;
    // Message thread: only flags the display; its owner reports it on the audio thread.
    void onUIAppeared() override;
    void onUIDisappeared() override;

    const std::shared_ptr<Korvel::DSP::Gate>& getGate() const { return gate; }

private:
    void publish(float gain);

    std::shared_ptr<Korvel::DSP::Gate> gate;
    EffectParameter threshold;
    EffectParameter attack;
    EffectParameter release;
};
