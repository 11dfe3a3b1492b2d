/*
 * Builds three fonts from embedded typeface data at construction, then works out text and row
 * sizes afresh on every call. Both the font getters and the row heights go through `scaledCopy`,
 * so a changed size reference takes effect at the next call, with no cached size to refresh.
 */
#include "ui/skin/DefaultSkin.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"

#include <BinarizedData.h>

namespace Korvel::UI
{
namespace
{
juce::Font makeFont(const char* data, int size)
{
    return juce::Font(juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size)));
}
} // namespace

DefaultSkin::DefaultSkin(SizeReference& reference)
    : Skin(&reference),
      valueFont(makeFont(BinarizedData::Oswald_300Light_ttf, BinarizedData::Oswald_300Light_ttfSize)),
      titleFont(makeFont(BinarizedData::Oswald_400Regular_ttf, BinarizedData::Oswald_400Regular_ttfSize)),
      boldFont(makeFont(BinarizedData::Oswald_700Bold_ttf, BinarizedData::Oswald_700Bold_ttfSize)),
      textColour(toJuceColour(Colors::text))
{
}

juce::Font DefaultSkin::scaledCopy(const juce::Font& font) const
{
    // The row-height getters reach this check too, through `getTitleFont`, so their callers need
    // the lock as well.
    jassert(juce::MessageManager::existsAndIsLockedByCurrentThread());
    // Before the first layout the height is 0, which the font raises to its smallest height.
    const auto height = sizeReference->getHeightRatio() * sizeReference->pixelScale * sizeReference->fontSize;
    auto copy = font;
    copy.setHeight(height);
    return copy;
}

juce::Font DefaultSkin::getValueFont()
{
    return scaledCopy(valueFont);
}

juce::Font DefaultSkin::getTitleFont()
{
    return scaledCopy(titleFont);
}

juce::Font DefaultSkin::getBoldFont()
{
    return scaledCopy(boldFont);
}

float DefaultSkin::getSectionTitleHeight()
{
    // Reads the height back from the font, after any limit the font applied: a title font 20 high
    // gives a row of 30.
    return getTitleFont().getHeight() * sectionTitleFactor;
}

float DefaultSkin::getControlTitleHeight()
{
    return getTitleFont().getHeight() * controlTitleFactor;
}

float DefaultSkin::getPageSelectorHeight()
{
    return getTitleFont().getHeight() * pageSelectorFactor;
}

float DefaultSkin::getHeaderHeight()
{
    return getTitleFont().getHeight() * headerFactor;
}

float DefaultSkin::getKeyboardHeight()
{
    return getTitleFont().getHeight() * keyboardFactor;
}
} // namespace Korvel::UI
