/*
 * Sets up an integer parameter whose range is the positions in a fraction list, then finds the
 * default's position in that list.
 */
#include "dsp/framework/FractionParameter.h"

#include <cmath>

namespace Korvel::DSP
{
FractionParameter::FractionParameter(Nullable<unsigned long> index, const std::string& name,
                                     Fraction defaultFraction, const FractionParameterAttributes& a)
    : IntParameter(index, name, 0.0f, std::trunc(a.minValue), std::trunc(a.maxValue), a.valueType, a.rampTime,
                   a.unit, a.stringFromValueFunction, a.valueFromStringFunction, a.isHostParameter,
                   a.isModulatable, a.isSavedInPreset, a.isMetaParameter, a.isRandomizable),
      fractions(a.fractions)
{
    // Assigned here because the protected base constructor takes no conversion functions.
    ratioToValueFunction = a.ratioToValueFunction;
    valueToRatioFunction = a.valueToRatioFunction;
    defaultValue = -1.0f;
    // Numerator and denominator must both match, so 2/4 doesn't find 1/2. In the list 1/4, 1/2,
    // 1/1 the default 1/2 gives 1.
    for (std::size_t i = 0; i < fractions.size(); ++i)
        if (fractions[i].numerator == defaultFraction.numerator &&
            fractions[i].denominator == defaultFraction.denominator)
        {
            defaultValue = static_cast<float>(i);
            break;
        }
}
} // namespace Korvel::DSP
