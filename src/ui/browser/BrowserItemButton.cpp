/*
 * Draws the icon of a browser row into the control's cache, choosing it from the bound object. A
 * preset gets a star outline, filled when it is a favourite; any other object is taken as a bank
 * and told apart by its name. Sizes follow the skin's reference, so nothing is drawn until both
 * object and skin are set. Since the picture is cached, whoever changes the object has to clear
 * the cache.
 */
#include "ui/browser/BrowserItemButton.h"

#include "plugin/model/Preset.h"
#include "plugin/model/PresetBank.h"
#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/Skin.h"

#include <BinarizedData.h>

#include <cmath>

namespace Korvel::UI
{
namespace
{
juce::Path star(juce::Point<float> centre, float inner, float outer)
{
    juce::Path path;
    // Angle 0 is straight up: the first point upward.
    path.addStar(centre, 5, inner, outer, 0.0f);
    return path;
}

// Coordinates are fractions of the width, so the area must be square. The top edge steps down from
// 0.25 to 0.35 at the middle, which forms the tab on the left.
juce::Path folder(juce::Rectangle<float> square)
{
    const float s = square.getWidth();
    const auto at = [&](float x, float y) { return square.getPosition() + juce::Point<float>(x * s, y * s); };
    juce::Path path;
    path.startNewSubPath(at(0.18f, 0.25f));
    path.lineTo(at(0.18f, 0.75f));
    path.lineTo(at(0.82f, 0.75f));
    path.lineTo(at(0.82f, 0.35f));
    path.lineTo(at(0.5f, 0.35f));
    path.lineTo(at(0.5f, 0.25f));
    path.closeSubPath();
    return path;
}
} // namespace

// message or render thread, under the message-manager lock
void BrowserItemButton::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (object == nullptr || skin == nullptr || skin->getSizeReference() == nullptr) return;
    const auto* reference = skin->getSizeReference();
    const float w = std::max(1.0f, 0.5f * reference->scaledAtLeastOne(reference->border));
    // Hovering enlarges the icon by a share of the line width.
    const float s = reference->scaled(reference->fontSize) + skinData.hover * w;
    const auto centre = area.getCentre();
    const auto square = juce::Rectangle<float>(s, s).withCentre(centre);
    g.setColour(toJuceColour(Colors::text));

    // Tested before the names, so a preset that happens to be called "User" still gets its star.
    if (const auto* preset = dynamic_cast<const DSP::Preset*>(object))
    {
        const auto outline = star(centre, 0.15f * s, 0.32f * s);
        if (preset->favorite) g.fillPath(outline);
        g.strokePath(outline,
                     juce::PathStrokeType(w, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        return;
    }
    const auto& name = object->name;
    if (name == "All") return;
    if (name == "User")
    {
        // Decoded at each drawing into the cache, which happens only on a change.
        const auto image = juce::ImageFileFormat::loadFrom(
            BinarizedData::UserBankIcon_png, static_cast<size_t>(BinarizedData::UserBankIcon_pngSize));
        // Truncated to whole pixels: a size of 17.6 draws the image 17 pixels wide.
        const auto side = static_cast<int>(s);
        g.drawImage(image, juce::Rectangle<int>(side, side).withCentre(centre.toInt()).toFloat());
        return;
    }
    if (name == "Favorites")
    {
        g.fillPath(star(centre, 0.25f * s, 0.5f * s));
        return;
    }
    g.fillPath(folder(square));
}
} // namespace Korvel::UI
