#pragma once

#include "dsp/blocks/Gate.h"
#include "dsp/modulation/DeferredVisualizable.h"
#include "effect/engine/EffectBlock.h"
#include "effect/engine/EffectParameter.h"

#include <atomic>
#include <memory>

// Noise gate on the loop, closing to silence below FeedbackGateThreshold. While an editor is shown it
// publishes the gain it reached under FeedbackGateVisualizer.
class GateBlock : public EffectBlock, public Korvel::DSP::DeferredVisualizable
{
public:
    GateBlock();

    // Audio thread.
    void process(Korvel::DSP::BlockBus bus, unsigned long n, Korvel::Range<unsigned long> channels) override;
    // Audio thread: reports the display's start and end, as the modulators do, so the list hears them
    // in order and only from this thread.
    void postProcess(unsigned long n) override;
    // Message thread: only flags the display; postProcess reports it.
    void onUIAppeared() override;
    void onUIDisappeared() override;

    const std::shared_ptr<Korvel::DSP::Gate>& getGate() const { return gate; }

private:
    void publish(float gain);

    std::shared_ptr<Korvel::DSP::Gate> gate;
    // Raised by a show or end of the display (any thread): only then has postProcess something to report.
    std::atomic<bool> displayToReport{true};
    EffectParameter threshold;
    EffectParameter attack;
    EffectParameter release;
};
