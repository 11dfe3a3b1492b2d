#pragma once

#include "dsp/framework/RandomManager.h"

// The product's randomisation rules: musical ranges for filters, times, feedback and mix, every effect
// of the chain but the utility switched on, and lower chances for curves, phases, offsets, smoothing,
// bit reduction and the later modulation slots. Called on the message thread by the randomise action.
class VeltoRandomManager : public Korvel::DSP::RandomManager
{
public:
    VeltoRandomManager(std::shared_ptr<Korvel::DSP::ParameterList> list,
                       Korvel::DSP::StateListener* listener);

    bool customRandomize(Korvel::DSP::Parameter* p) override;
    bool customRandomize(Korvel::DSP::StringArrayParameter*) override { return false; }
    bool checkProbability(Korvel::DSP::Parameter* p) override;

private:
    // Sets p from a normalised position through its value curve.
    static void setNormalized(Korvel::DSP::Parameter& p, float x);
};
