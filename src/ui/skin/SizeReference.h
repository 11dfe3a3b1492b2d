#pragma once

#include <algorithm>

namespace Korvel::UI
{
// The editor's size record. The first layout with a height fixes the unit (that height / 360) and the five
// base sizes in it; every size drawn is a base size scaled by the current height against that first one and
// by the pixel scale of the image being drawn into. Read and written under the message-manager lock.
class SizeReference
{
public:
    virtual ~SizeReference() = default;

    // The scale factor s = current / reference × pixelScale. Before the first layout there is no reference:
    // the height ratio counts as 0 then, so nothing computed from it is ever NaN.
    float getScale() const { return getHeightRatio() * pixelScale; }

    // A base size at the current height and pixel scale (no lower bound).
    float scaled(float baseSize) const { return baseSize * getHeightRatio() * pixelScale; }

    // A scaled size that must cover at least one pixel: widened, raised to 1, narrowed back.
    float scaledAtLeastOne(float baseSize) const
    {
        return static_cast<float>(std::max(1.0, static_cast<double>(scaled(baseSize))));
    }

    float getHeightRatio() const
    {
        return isInitialised && referenceHeight > 0.0f ? currentHeight / referenceHeight : 0.0f;
    }

    float currentHeight = 0.0f;
    float referenceHeight = 0.0f;
    float border = 0.0f;
    float thickness = 0.0f;
    float fontSize = 0.0f;
    float margin = 0.0f;
    float cornerSize = 0.0f;
    // The physical scale of the cache image being drawn; 1 at all other times.
    float pixelScale = 1.0f;
    bool isInitialised = false;
};
} // namespace Korvel::UI
