/*
 * Drives a whole VeltoDSPCore through a headless host and supplies the audio it processes.
 * Parameters are set through the host but read back straight from the core. The audio keeps its
 * samples in one vector per channel plus a list of raw pointers to them; the host works in place
 * through those pointers, so copying has to rebuild them.
 */
#include "effect/engine/VeltoEngineFixture.h"

#include "dsp/framework/DestinationParameter.h"
#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StringArrayParameter.h"
#include "support/Signals.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace Korvel;
using namespace Korvel::DSP;

VeltoEngine::VeltoEngine()
{
    host.prepare(kRate);
}

float VeltoEngine::raw(VeltoParamEnum id) const
{
    return core.getParameterAt(id)->getRawValue();
}

void VeltoEngine::setEffects(const std::vector<std::string>& names)
{
    auto* order = dynamic_cast<StringArrayParameter*>(
        core.getParameterList()->ownedParameters.at(FeedbackEffects).get());
    std::vector<StringArrayParameter::Value> values;
    for (const auto& name : names)
    {
        StringArrayParameter::Value v = order->getNullValue();
        for (const auto& item : order->allValues)
            if (item.text == name) v = item;
        // A name that matches no item leaves v at the null value, which is right only for an empty
        // position. The throw comes before setValues, so a misspelt name leaves the current order
        // as it was.
        if (name != StringArrayParameter::kNoneText && !v.index.has_value())
            throw std::invalid_argument("no effect " + name);
        values.push_back(v);
    }
    order->setValues(values);
}

void VeltoEngine::loadFully()
{
    setEffects(
        {"FeedbackDistortion", "FeedbackDelay", "FeedbackPitchShifter", "FeedbackGate", "FeedbackLowPass"});
    for (VeltoParamEnum state : {DistortionState, FeedbackDelayState, PitchShifterState, FeedbackGateState,
                                 LowPassState, CascadeShifterOnOff, InputFilterState})
        set(state, 1.0f);
    set(DistortionAmount, 0.5f);
    set(FeedbackGateThreshold, -60.0f);

    // 32 different destinations, spread over the whole choice list, modulator settings included.
    const auto& destinations = core.getParameterList()->modulatableParameters;
    const unsigned long count = destinations.size();
    // Choice 0 means no destination, hence the 1 added below. With 137 targets, slot 0 takes
    // choice 1, slot 1 takes 1 + 137 / 32 = 5 and slot 31 takes 133. The choices stay distinct as
    // long as there are at least 32 targets.
    unsigned long slot = 0;
    for (const auto* nodes :
         {&core.macro1Nodes, &core.macro2Nodes, &core.lfo1Nodes, &core.lfo2Nodes, &core.lfo3Nodes,
          &core.envelopeFollower1Nodes, &core.envelopeFollower2Nodes, &core.gateModulatorNodes})
        for (const auto& node : *nodes)
        {
            const auto& p = node->getParameters();
            set(static_cast<VeltoParamEnum>(*p.amount), slot % 2 == 0 ? 0.4f : -0.3f);
            set(static_cast<VeltoParamEnum>(*p.destination), static_cast<float>(1 + (slot * count) / 32));
            ++slot;
        }
    set(Macro1, 0.7f);
    set(Macro2, 0.3f);
}

unsigned long VeltoEngine::overBorrows() const
{
    const auto& pool = core.getBufferPool();
    return pool->singles.overBorrows + pool->arrays.overBorrows;
}

StereoAudio::StereoAudio(unsigned long n, unsigned long channels)
    : data(channels, std::vector<float>(n, 0.0f))
{
    for (auto& channel : data)
        ptrs.push_back(channel.data());
}

StereoAudio::StereoAudio(const StereoAudio& other) : data(other.data)
{
    for (auto& channel : data)
        ptrs.push_back(channel.data());
}

StereoAudio& StereoAudio::operator=(const StereoAudio& other)
{
    data = other.data;
    // The old pointers may lead into storage that the assignment has just released, so none of
    // them may stay.
    ptrs.clear();
    for (auto& channel : data)
        ptrs.push_back(channel.data());
    return *this;
}

StereoAudio StereoAudio::noise(unsigned long n, float amplitude, unsigned seed)
{
    StereoAudio audio(n);
    for (unsigned long c = 0; c < audio.data.size(); ++c)
    {
        // Channel c draws from seed * 31 + c: seed 1 gives 31 and 32, seed 2 gives 62 and 63.
        const auto noise =
            Test::uniformNoise(n, seed * 31u + static_cast<unsigned>(c), -amplitude, amplitude);
        std::copy(noise.begin(), noise.end(), audio.data[c].begin());
    }
    return audio;
}

void StereoAudio::run(HeadlessHost& host, unsigned long blockSize)
{
    const unsigned long n = data[0].size();
    std::vector<float*> at(ptrs.size());
    for (unsigned long start = 0; start < n; start += blockSize)
    {
        for (std::size_t c = 0; c < ptrs.size(); ++c)
            at[c] = ptrs[c] + start;
        // The last block may be shorter: 1000 samples in blocks of 512 go as 512 and 488. The
        // block size has to be above zero, or start would not advance.
        host.process(at.data(), std::min(blockSize, n - start));
    }
}

bool StereoAudio::allFinite() const
{
    for (const auto& channel : data)
        for (float x : channel)
            if (!std::isfinite(x)) return false;
    return true;
}

float StereoAudio::peak() const
{
    // std::max keeps p when the sample is NaN, so a NaN does not show in the peak; allFinite is
    // the check for that.
    float p = 0.0f;
    for (const auto& channel : data)
        for (float x : channel)
            p = std::max(p, std::abs(x));
    return p;
}
