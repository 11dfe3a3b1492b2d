#include "ui/skin/SizeReferenceComponent.h"

namespace Korvel::UI
{
SizeReferenceComponent::SizeReferenceComponent()
{
    setInterceptsMouseClicks(false, false);
}

void SizeReferenceComponent::resized()
{
    const auto height = static_cast<float>(getHeight());
    currentHeight = height;
    // Only a real layout fixes the unit: a zero height before it would make every later size 0 / 0.
    if (isInitialised || height <= 0.0f) return;

    referenceHeight = height;
    const auto unit = height / unitsPerHeight;
    border = borderUnits * unit;
    thickness = thicknessUnits * unit;
    fontSize = fontSizeUnits * unit;
    margin = marginUnits * unit;
    cornerSize = cornerSizeUnits * unit;
    isInitialised = true;
}
} // namespace Korvel::UI
