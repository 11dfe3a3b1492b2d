/*
 * Fills a text field's whole local bounds, whatever size is passed in; the outline override is
 * empty so that JUCE's is not drawn.
 */
#include "ui/controls/TextEditorLookAndFeel.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/Skin.h"

namespace Korvel::UI
{
// message thread, under the message-manager lock
void TextEditorLookAndFeel::fillTextEditorBackground(juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    // Without a skin or size reference the corner is 0: the plate is square-cornered but still
    // drawn.
    auto* reference = skin != nullptr ? skin->getSizeReference() : nullptr;
    const float corner = reference != nullptr ? reference->scaled(reference->cornerSize) : 0.0f;
    g.setColour(toJuceColour(Colors::darkGrey));
    g.fillRoundedRectangle(editor.getLocalBounds().toFloat(), corner);
}

void TextEditorLookAndFeel::drawTextEditorOutline(juce::Graphics&, int, int, juce::TextEditor&) {}
} // namespace Korvel::UI
