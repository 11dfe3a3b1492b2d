#pragma once

#include "dsp/framework/ParameterListUser.h"

namespace Korvel::DSP
{
class Parameter;
class StringArrayParameter;
class StateListener;

// The product's hooks into the randomise action. A customRandomize that returns true has set the
// parameter itself; checkProbability says whether a parameter is randomised (true) or reset (false).
class RandomManager : public ParameterListUser
{
public:
    explicit RandomManager(std::shared_ptr<ParameterList> list) { initParameterList(std::move(list)); }

    virtual bool customRandomize(Parameter*) { return false; }
    virtual bool customRandomize(StringArrayParameter*) { return false; }
    virtual bool checkProbability(Parameter*) { return true; }

    StateListener* stateListener = nullptr; // the core, told once randomisation is done
};
} // namespace Korvel::DSP
