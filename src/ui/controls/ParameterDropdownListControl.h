#pragma once

#include "ui/controls/DropdownListControl.h"
#include "ui/layout/Design.h"

#include <set>
#include <string>
#include <vector>

namespace Korvel::UI
{
// The dropdown of a choice parameter whose values name other parameters (a modulation destination): the
// values are filed in coloured sub-menus after the sections and boxes in which those parameters' controls
// stand. Message thread.
class ParameterDropdownListControl : public DropdownListControl
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // Every path from the outermost titled container down to a control of the parameter; empty for a
        // text that names no parameter or a parameter without a control.
        virtual std::set<std::vector<Design::ParameterPathStage>>
        getUiPathsForParameter(std::string parameterId) = 0;
    };

    // Not owned: the control factory, which outlives its controls' binding.
    explicit ParameterDropdownListControl(Delegate* delegate);

    void populateDropdownFromParameter(juce::ComboBox* box, juce::RangedAudioParameter* parameter) override;

private:
    Delegate* delegate;
};
} // namespace Korvel::UI
