/*
 * Fills a ContainerSkinData record for the call-out and hands it to the skin's popup-menu painter;
 * without a skin nothing is painted.
 */
#include "ui/controls/ControlEditorLookAndFeel.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/Skin.h"

namespace Korvel::UI
{
// message thread, under the message-manager lock
void ControlEditorLookAndFeel::drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g,
                                                        const juce::Path& path, juce::Image&)
{
    if (skin == nullptr) return;

    ContainerSkinData record;
    record.bounds = box.getLocalBounds().toFloat();
    // JUCE's outline path includes the arrow, which the bounds alone cannot describe.
    record.path = path;
    record.colour = toJuceColour(Colors::darkGrey);
    record.activity = 1.0f;
    skin->drawPopupMenuBackground(g, record);
}
} // namespace Korvel::UI
