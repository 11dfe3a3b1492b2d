#pragma once

namespace Korvel::UI
{
// How a container shares its parent line, or a line its container.
struct WeightedChild
{
    float weight = 1.0f;
    // When clear the weight is left out of the parent's sum; the child is still laid out with weight / sum,
    // which is how a slot row gets fewer slots than blocks.
    bool hasWeight = true;
    bool marginLeft = true;
    bool marginRight = true;
    bool marginTop = true;
    bool marginBottom = true;
    float childWeightSum = 0.0f;
};
} // namespace Korvel::UI
