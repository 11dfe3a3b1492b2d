#pragma once

#include "dsp/framework/Nullable.h"
#include "dsp/framework/VisualizableValue.h"

namespace Korvel::DSP
{
// Something whose values the editor may show under a parameter index: parameter values, modulators
// and modulation nodes.
class Visualizable
{
public:
    // Told when the values start and stop being shown; the parameter list implements it.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onVisualizationStarted(Visualizable* visualizable) = 0;
        virtual void onVisualizationEnded(Visualizable* visualizable) = 0;
    };

    Listener* listener = nullptr;
    Nullable<unsigned long> id;
    VisualizableValue value;
};
} // namespace Korvel::DSP
