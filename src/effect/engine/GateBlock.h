#pragma once

#include "dsp/blocks/Gate.h"
#include "dsp/framework/Visualizable.h"
#include "effect/engine/EffectBlock.h"
#include "effect/engine/EffectParameter.h"

#include <memory>

// Noise gate on the loop, closing to silence below FeedbackGateThreshold. While an editor is shown it
// publishes the gain it reached under FeedbackGateVisualizer.
class GateBlock : public EffectBlock, public Korvel::DSP::Visualizable
{
public:
    GateBlock();

    // Audio thread.
    void process(Korvel::DSP::BlockBus bus, unsigned long n, Korvel::Range<unsigned long> channels) override;
    // Audio thread: reports an ended display once, as the other shown values do.
    void postProcess(unsigned long n) override;
    // Message thread.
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
