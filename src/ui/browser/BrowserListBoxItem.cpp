/*
 * Shows one element and lets a click on its star change the preset itself. setObject rebinds the
 * row, as list rows are reused for other elements; the star's click then updates the flag and bank
 * list before telling the listener. The row does not own the element, so it must be rebound before
 * that element is destroyed.
 */
#include "ui/browser/BrowserListBoxItem.h"

#include "plugin/model/Preset.h"
#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/Skin.h"

#include <algorithm>
#include <string>

namespace Korvel::UI
{
// message thread
BrowserListBoxItem::BrowserListBoxItem(Listener* listenerToUse)
    : listener(listenerToUse), button(std::make_unique<BrowserItemButton>())
{
    button->setOpaque(false);
    addAndMakeVisible(*button);
    addSkinUser(button.get());
    // The row itself lets clicks through, while its child button can still receive them.
    setInterceptsMouseClicks(false, true);
}

void BrowserListBoxItem::setObject(DSP::PresetObject* element)
{
    object = element;
    button->object = element;
    setTitle(element != nullptr ? juce::String::fromUTF8(element->name.c_str()) : juce::String());
    auto& inner = button->getButton();
    if (auto* preset = dynamic_cast<DSP::Preset*>(element))
    {
        button->setControlTitle("Favorite preset button", "");
        inner.onClick = [this] { toggleFavorite(); };
        inner.setEnabled(true);
        button->setInterceptsMouseClicks(true, true);
        // Silent, since a notification would run toggleFavorite and add a second "Favorites" entry
        // merely by binding a favourite.
        inner.setToggleState(preset->favorite, juce::dontSendNotification);
    }
    else
    {
        inner.onClick = nullptr;
        inner.setEnabled(false);
        button->setInterceptsMouseClicks(false, false);
        inner.setToggleState(false, juce::dontSendNotification);
    }
    // The cached icon still shows the previous element.
    button->clearCache(false);
    button->repaint();
    repaint();
}

void BrowserListBoxItem::toggleFavorite()
{
    auto* preset = dynamic_cast<DSP::Preset*>(object);
    if (preset == nullptr) return;
    // The button has already flipped when onClick runs, so its state is the new value.
    const bool favorite = button->getButton().getToggleState();
    preset->favorite = favorite;
    if (favorite)
        preset->banks.push_back("Favorites");
    else
        std::erase(preset->banks, std::string("Favorites"));
    if (listener != nullptr) listener->onPresetFav();
}

// message thread
void BrowserListBoxItem::resized()
{
    // An unbound row skips its layout, so resized() has to run again after an element is set.
    if (object == nullptr) return;
    button->setBounds(0, 0, getHeight(), getHeight());
    button->clearCache(false);
}

// message thread
void BrowserListBoxItem::paint(juce::Graphics& g)
{
    if (object == nullptr || skin == nullptr) return;
    g.setFont(skin->getTitleFont());
    g.setColour(toJuceColour(Colors::text));
    // The name starts right of the square icon: in a row of 200 by 24 it gets x 24 and width 176.
    g.drawText(juce::String::fromUTF8(object->name.c_str()),
               juce::Rectangle<int>(getHeight(), 0, getWidth() - getHeight(), getHeight()),
               juce::Justification::centredLeft, true);
}
} // namespace Korvel::UI
