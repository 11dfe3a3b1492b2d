#pragma once

#include "dsp/framework/ParameterListUser.h"

namespace Korvel::DSP
{
class Parameter;
class StringArrayParameter;
class StateListener;

// The product's hooks into the randomise action, and the action itself. A customRandomize that returns
// true has set the parameter itself; checkProbability says whether a parameter is randomised (true) or
// reset (false).
class RandomManager : public ParameterListUser
{
public:
    explicit RandomManager(std::shared_ptr<ParameterList> list) { initParameterList(std::move(list)); }

    virtual bool customRandomize(Parameter*) { return false; }
    virtual bool customRandomize(StringArrayParameter*) { return false; }
    virtual bool checkProbability(Parameter*) { return true; }

    // Message thread (the editor's randomise button, through the processor). Draws new values for every
    // randomisable parameter through the hooks above, as one undo step, then tells the state listener
    // (clear the tree, keep the history). Uses the C library's rand.
    void randomize();

    // A uniform draw in [0, 1) from rand(); never 1, also where float rounding would give it.
    static float uniform();
    // The value a parameter of this kind takes when it is drawn at random.
    static float drawValue(Parameter& parameter);

    StateListener* stateListener = nullptr; // the core, told once randomisation is done

private:
    void randomizeEntries(StringArrayParameter& parameter);
};
} // namespace Korvel::DSP
