#include "ui/browser/Dialog.h"

#include "ui/skin/Skin.h"

#include <algorithm>

namespace Korvel::UI
{
Dialog::Dialog(juce::Component* veilToUse) : veil(veilToUse) {}

Dialog::Metrics Dialog::metrics() const
{
    Metrics result;
    const auto* reference = skin != nullptr ? skin->getSizeReference() : nullptr;
    result.margin = reference != nullptr ? reference->scaledAtLeastOne(reference->margin) : 1.0f;
    result.inset = static_cast<int>(result.margin);
    result.width = std::max(0, getWidth() - 2 * result.inset);
    result.height = std::max(0, getHeight() - 2 * result.inset);
    result.centreX = result.inset + result.width / 2;
    result.centreY = result.inset + result.height / 2;
    result.buttonWidth = 0.3f * static_cast<float>(result.width);
    if (skin != nullptr)
    {
        result.pageSelectorHeight = skin->getPageSelectorHeight();
        result.sectionTitleHeight = skin->getSectionTitleHeight();
    }
    return result;
}

// message thread
void Dialog::paint(juce::Graphics& g)
{
    if (skin == nullptr) return;
    const auto sizes = metrics();
    ContainerSkinData data;
    data.bounds = juce::Rectangle<int>(sizes.inset, sizes.inset, sizes.width, sizes.height).toFloat();
    data.colour = juce::Colours::transparentBlack;
    data.activity = 1.0f;
    skin->drawPopupMenuBackground(g, data);
}

void Dialog::close()
{
    if (veil != nullptr) veil->setVisible(false);
    setVisible(false);
}
} // namespace Korvel::UI
