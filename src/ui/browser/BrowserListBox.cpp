#include "ui/browser/BrowserListBox.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/Skin.h"

namespace Korvel::UI
{
BrowserListBox::BrowserListBox() : juce::ListBox({}, nullptr) {}

float BrowserListBox::cornerSize() const
{
    const auto* reference = skin != nullptr ? skin->getSizeReference() : nullptr;
    return reference != nullptr ? reference->scaled(reference->cornerSize) : 0.0f;
}

// message thread
void BrowserListBox::paint(juce::Graphics& g)
{
    g.setColour(toJuceColour(Colors::darkGrey));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), cornerSize());
}

// message thread
void BrowserListBox::paintOverChildren(juce::Graphics& g)
{
    // Only the corners outside the rounded plate: the rows end in rounded corners on the grey panel.
    juce::Path corners;
    const auto bounds = getLocalBounds().toFloat();
    corners.addRectangle(bounds);
    corners.addRoundedRectangle(bounds, cornerSize());
    corners.setUsingNonZeroWinding(false);
    g.setColour(toJuceColour(Colors::lightGrey));
    g.fillPath(corners);
}

void BrowserListBox::onSkinChanged()
{
    updateContent();
    repaint();
}
} // namespace Korvel::UI
