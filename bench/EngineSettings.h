// The two settings the engine is measured and checked in: the default one (a fresh instance) and the
// fully loaded one. Shared by bench/EngineBench.cpp, the loaded-state writer of bench/compare-peers and
// the engine's output-equality test, so that all three mean the same setting.
#pragma once

#include "dsp/framework/HeadlessHost.h"
#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StringArrayParameter.h"
#include "effect/engine/VeltoDSPCore.h"
#include "effect/engine/VeltoParamEnum.h"

#include <vector>

namespace VeltoEngineSettings
{
// All five slots filled and on, the cascade and the input filters on, every node of every modulator on
// its own destination (32 destinations spread over the whole list, the freeze and kill switches left
// out), Macro 1 at 0.7.
inline void loadFully(VeltoDSPCore& core, Korvel::DSP::HeadlessHost& host)
{
    using Korvel::DSP::StringArrayParameter;
    auto* order = dynamic_cast<StringArrayParameter*>(
        core.getParameterList()->ownedParameters.at(FeedbackEffects).get());
    std::vector<StringArrayParameter::Value> effects;
    for (unsigned long item : {0ul, 7ul, 5ul, 2ul, 10ul}) // distortion, delay, pitch, gate, low-pass
        effects.push_back(order->allValues.at(item));
    order->setValues(effects);
    for (VeltoParamEnum state : {DistortionState, FeedbackDelayState, PitchShifterState, FeedbackGateState,
                                 LowPassState, CascadeShifterOnOff, InputFilterState})
        host.setParameter(state, 1.0f);
    host.setParameter(DistortionAmount, 0.5f);

    const auto& targets = core.getParameterList()->modulatableParameters;
    const unsigned long count = targets.size();
    unsigned long slot = 0;
    for (const auto* nodes :
         {&core.macro1Nodes, &core.macro2Nodes, &core.lfo1Nodes, &core.lfo2Nodes, &core.lfo3Nodes,
          &core.envelopeFollower1Nodes, &core.envelopeFollower2Nodes, &core.gateModulatorNodes})
        for (const auto& node : *nodes)
        {
            const auto& p = node->getParameters();
            host.setParameter(*p.amount, slot % 2 == 0 ? 0.4f : -0.3f);
            // Not the freeze or kill switch: a macro turns them on from the first block, and a loop
            // frozen before it heard anything, or killed, plays nothing: the setting would play its
            // input unchanged.
            unsigned long target = (slot * count) / 32;
            while (targets.at(target)->index == static_cast<unsigned long>(Freeze) ||
                   targets.at(target)->index == static_cast<unsigned long>(Kill))
                ++target;
            host.setParameter(*p.destination, static_cast<float>(1 + target));
            ++slot;
        }
    host.setParameter(Macro1, 0.7f);
}
} // namespace VeltoEngineSettings
