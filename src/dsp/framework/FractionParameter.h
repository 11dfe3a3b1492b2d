#pragma once

#include "dsp/framework/Fraction.h"
#include "dsp/framework/FractionParameterAttributes.h"
#include "dsp/framework/IntParameter.h"

#include <vector>

namespace Korvel::DSP
{
// A choice among musical fractions: the index is what the host and the editor see, the fraction's value
// is what the audio side holds.
class FractionParameter : public IntParameter
{
public:
    static constexpr std::uint16_t kKind = ParameterBase::kFraction;

    // `defaultValue` becomes the position of the default fraction, or -1 when it is not in the list.
    FractionParameter(Nullable<unsigned long> index, const std::string& name, Fraction defaultFraction,
                      const FractionParameterAttributes& attributes);

    std::vector<Fraction> fractions;

private:
    [[no_unique_address]] ParameterBase::Mark kindMark{*this, kKind};
};
} // namespace Korvel::DSP
