/*
 * Keeps the latest block's pointer, count, range and origin in one skin record. The message thread
 * fills it, and the two drawing methods add bounds, colour and activity before handing it to the
 * skin. A new block or the end of a visualization asks for a repaint without clearing the cached
 * background.
 */
#include "ui/controls/ValueVisualizerControl.h"

#include "ui/controls/ControlMargin.h"
#include "ui/skin/Skin.h"

namespace Korvel::UI
{
ValueVisualizerControl::ValueVisualizerControl()
{
    // Until the first block: a range of 0..1 around the middle.
    skinData.minimum = 0.0f;
    skinData.maximum = 1.0f;
    skinData.origin = 0.5f;
}

// message thread
void ValueVisualizerControl::visualizableValueChanged(Nullable<unsigned long>, float* values,
                                                      unsigned long count, float minimum, float maximum,
                                                      float origin)
{
    skinData.numValues = count;
    // Only the pointer is kept, so a later draw reads the sender's memory, and the count set above
    // must fit it.
    skinData.values = values;
    skinData.minimum = minimum;
    skinData.maximum = maximum;
    skinData.origin = origin;
    repaint();
}

// message thread
void ValueVisualizerControl::visualizationEnded(Nullable<unsigned long>)
{
    // Count and pointer go together, so no later draw is told of values it cannot reach; the last
    // range and origin stay.
    skinData.numValues = 0;
    skinData.values = nullptr;
    repaint();
}

// under the message-manager lock
void ValueVisualizerControl::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (skin == nullptr) return;
    // This pass insets the area it is given, draw() the component's own size; both write the same
    // bounds field, so each must set it again before calling the skin.
    skinData.bounds = insetByMargin(area, controlMargin(*skin));
    skinData.colour = colour;
    skinData.activity = activity;
    skin->drawValueVisualizerBackground(g, skinData);
}

// under the message-manager lock
void ValueVisualizerControl::draw(juce::Graphics& g)
{
    if (skin == nullptr) return;
    skinData.bounds = insetByMargin(getWidth(), getHeight(), controlMarginUnits(*skin));
    skinData.colour = colour;
    skinData.activity = activity;
    skin->drawValueVisualizer(g, skinData);
}
} // namespace Korvel::UI
