#pragma once

#include "ui/skin/icons/ExpCurveIcon.h"
#include "ui/skin/icons/Icon.h"
#include "ui/skin/icons/PowCurveIcon.h"
#include "ui/skin/icons/TanhCurveIcon.h"

namespace Korvel::UI
{
// The distortion's transfer curve, following the distortion type: 0 tanh, 1 exp, any other the pow curve.
// The editor sets the type when the parameter changes, on the message thread, and redraws; drawing reads it
// under the message-manager lock.
class DistorsionCurveIcon : public Icon
{
public:
    juce::Path getStrokePath(IconData data) const override;

    void setCurveType(int type) { curveType = type; }
    int getCurveType() const { return curveType; }

    static constexpr int tanhType = 0;
    static constexpr int expType = 1;

private:
    int curveType = 2;
    TanhCurveIcon tanhCurve;
    ExpCurveIcon expCurve;
    PowCurveIcon powCurve;
};
} // namespace Korvel::UI
