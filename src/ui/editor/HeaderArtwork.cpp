/*
 * Turns SVG documents embedded in the binary into new drawables that the caller owns, with one
 * shared parser that answers null for empty or unusable input.
 */
#include "ui/editor/HeaderArtwork.h"

#include <BinarizedData.h>

namespace Korvel::UI
{
std::unique_ptr<juce::Drawable> HeaderArtwork::createAppIcon()
{
    return fromSvg(BinarizedData::AppIcon_svg, BinarizedData::AppIcon_svgSize);
}

std::unique_ptr<juce::Drawable> HeaderArtwork::createLogo()
{
    return fromSvg(BinarizedData::KorvelLogo_svg, BinarizedData::KorvelLogo_svgSize);
}

std::unique_ptr<juce::Drawable> HeaderArtwork::fromSvg(const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return nullptr;
    // The byte count bounds the read, so the data needs no terminator.
    const auto document = juce::parseXML(juce::String::fromUTF8(data, size));
    if (document == nullptr || !document->hasTagName("svg"))
        return nullptr;
    return juce::Drawable::createFromSVG(*document);
}
} // namespace Korvel::UI
