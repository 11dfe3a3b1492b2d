/*
 * Supplies the list with rows and passes its events on to one listener. Each lookup goes through
 * elementAt, which turns a row outside the list into null, so painting and events skip it. Row
 * components are made here with this model as their listener, so a star click travels from the row
 * through the model to the model's own listener.
 */
#include "ui/browser/BrowserListBoxModel.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/Skin.h"

#include <algorithm>

namespace Korvel::UI
{
BrowserListBoxModel::BrowserListBoxModel(Listener* listenerToUse) : listener(listenerToUse) {}

// Row components keep their old pointers until the list refreshes them, so the content update must
// follow before they are used again.
void BrowserListBoxModel::setElements(std::vector<DSP::PresetObject*> newElements)
{
    elements = std::move(newElements);
}

DSP::PresetObject* BrowserListBoxModel::elementAt(int row) const
{
    // The sign is checked before the cast, which would turn -1 into a huge index.
    return row >= 0 && static_cast<std::size_t>(row) < elements.size()
               ? elements[static_cast<std::size_t>(row)]
               : nullptr;
}

int BrowserListBoxModel::getNumRows()
{
    return static_cast<int>(elements.size());
}

// message thread
void BrowserListBoxModel::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    juce::ignoreUnused(height);
    if (elementAt(row) == nullptr) return;
    const auto blue = toJuceColour(Colors::blue);
    if (selected)
    {
        // Two thirds of the palette's blue: the selection stays behind the text.
        g.setColour(juce::Colour(static_cast<juce::uint8>(blue.getRed() * 2 / 3),
                                 static_cast<juce::uint8>(blue.getGreen() * 2 / 3),
                                 static_cast<juce::uint8>(blue.getBlue() * 2 / 3), blue.getAlpha()));
        g.fillRect(0, 0, width, height);
    }
    // The separator lies on a row's top edge, so the first row has none.
    if (row == 0) return;
    const auto* reference = skin != nullptr ? skin->getSizeReference() : nullptr;
    const float m = reference != nullptr ? reference->scaledAtLeastOne(reference->margin) : 1.0f;
    const float w =
        reference != nullptr ? std::max(1.0f, 0.5f * reference->scaledAtLeastOne(reference->border)) : 1.0f;
    g.setColour(toJuceColour(Colors::lightGrey));
    g.drawLine(m, 0.0f, static_cast<float>(width) - 2.0f * m, 0.0f, w);
}

// message thread
juce::Component* BrowserListBoxModel::refreshComponentForRow(int row, bool, juce::Component* existing)
{
    // The list hands over `existing` and takes ownership of what is returned: a component that is
    // not reused must be deleted here. Deleting null is harmless.
    auto* item = dynamic_cast<BrowserListBoxItem*>(existing);
    if (item == nullptr)
    {
        delete existing;
        item = new BrowserListBoxItem(this);
    }
    // Rows come and go with the list's size, so they are not kept as skin users: each refresh hands them the
    // current skin instead (the list refreshes its rows when the skin changes).
    item->setSkin(skin);
    item->setObject(elementAt(row));
    // Called directly because a reused row may keep its size, and an earlier resize without an
    // element placed nothing.
    item->resized();
    return item;
}

void BrowserListBoxModel::listBoxItemDoubleClicked(int row, const juce::MouseEvent&)
{
    if (listener != nullptr && elementAt(row) != nullptr)
        listener->onItemDoubleClicked(this, elementAt(row), row);
}

void BrowserListBoxModel::selectedRowsChanged(int lastRowSelected)
{
    if (lastRowSelected < 0 || listener == nullptr || elementAt(lastRowSelected) == nullptr) return;
    listener->onItemSelected(this, elementAt(lastRowSelected), lastRowSelected);
}

void BrowserListBoxModel::onPresetFav()
{
    if (listener != nullptr) listener->onPresetFav();
}
} // namespace Korvel::UI
