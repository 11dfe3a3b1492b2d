#include "ui/controls/Easings.h"

#include <algorithm>
#include <cmath>

namespace Korvel::UI::Easings
{
namespace
{
// One coordinate of the curve at parameter t, with its ends at 0 and 1.
double bezier(double p1, double p2, double t)
{
    const double u = 1.0 - t;
    return 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t;
}

double bezierSlope(double p1, double p2, double t)
{
    const double u = 1.0 - t;
    return 3.0 * u * u * p1 + 6.0 * u * t * (p2 - p1) + 3.0 * t * t * (1.0 - p2);
}

// The curve parameter whose x is `x`. With both control x in 0..1 x(t) never falls, so Newton's steps
// from t = x converge at once on all but flat stretches, where halving the bracket takes over.
double solveForX(double x1, double x2, double x)
{
    double t = x;
    for (int i = 0; i < 8; ++i)
    {
        const double error = bezier(x1, x2, t) - x;
        if (std::abs(error) < 1e-9) return t;
        const double slope = bezierSlope(x1, x2, t);
        if (std::abs(slope) < 1e-9) break;
        t -= error / slope;
        if (t < 0.0 || t > 1.0) break;
    }

    double low = 0.0;
    double high = 1.0;
    t = x;
    while (high - low > 1e-10)
    {
        if (bezier(x1, x2, t) < x)
            low = t;
        else
            high = t;
        t = 0.5 * (low + high);
    }
    return t;
}
} // namespace

Easing createCubicBezier(float x1, float y1, float x2, float y2)
{
    const double cx1 = std::clamp(static_cast<double>(x1), 0.0, 1.0);
    const double cx2 = std::clamp(static_cast<double>(x2), 0.0, 1.0);
    return [cx1, cx2, y1 = static_cast<double>(y1), y2 = static_cast<double>(y2)](float progress)
    {
        if (!(progress > 0.0f)) return 0.0f; // NaN too
        if (progress >= 1.0f) return 1.0f;
        const double t = solveForX(cx1, cx2, progress);
        return static_cast<float>(bezier(y1, y2, t));
    };
}

Easing createEaseInOut()
{
    return createCubicBezier(0.42f, 0.0f, 0.58f, 1.0f);
}

Easing createEaseInOutCubic()
{
    return createCubicBezier(0.65f, 0.0f, 0.35f, 1.0f);
}
} // namespace Korvel::UI::Easings
