/*
 * Lays a curve over a grid and passes both their axes, bounds and colour. The filter reference,
 * refreshes, activity and the end of a visualization go to the curve alone. Drawing here adds just
 * the outer frame; the cached images nest, with the curve registered at the grid and the grid at
 * this control.
 */
#include "ui/displays/FilterControl.h"

#include "ui/displays/DisplayMath.h"
#include "ui/skin/Skin.h"

#include <algorithm>

namespace Korvel::UI
{
namespace
{
constexpr float kDefaultMinGain = -64.0f;
constexpr float kDefaultMaxGain = 64.0f;
constexpr float kDefaultMinFrequency = 20.0f;
constexpr float kDefaultMaxFrequency = 20000.0f;
} // namespace

// message thread
FilterControl::FilterControl()
    : curve(std::make_unique<FilterCurve>()), grid(std::make_unique<FrequencyGrid>())
{
    addSkinUser(curve.get());
    addSkinUser(grid.get());
    // JUCE puts later children in front, so the curve and its points lie above the grid and are
    // offered the mouse first.
    addAndMakeVisible(*grid);
    addCachedRenderer(grid.get());
    addAndMakeVisible(*curve);
    grid->addCachedRenderer(curve.get());
    addHistoryUser(curve.get());

    curve->setGainRange(kDefaultMinGain, kDefaultMaxGain);
    curve->setFrequencyRange(kDefaultMinFrequency, kDefaultMaxFrequency);
    grid->topValue = kDefaultMaxGain;
    grid->bottomValue = kDefaultMinGain;
    grid->setFrequencyRange(kDefaultMinFrequency, kDefaultMaxFrequency);
    grid->showFrequencyLabels = false;
    grid->showValueLines = false;
    grid->clipToFrame = true;
    resized();
}

// message thread
FilterControl::~FilterControl() = default;

// message thread
void FilterControl::setFilterScale(float minGain, float maxGain, float minFrequency, float maxFrequency)
{
    curve->setGainRange(minGain, maxGain);
    curve->setFrequencyRange(minFrequency, maxFrequency);
    // Also false when either bound is NaN, so the grid then keeps its last value range.
    if (minGain < maxGain)
    {
        grid->topValue = maxGain;
        grid->bottomValue = minGain;
        grid->clearCache(false);
        grid->repaint();
    }
    grid->setFrequencyRange(minFrequency, maxFrequency);
    // Needed even when the block above was skipped, since the frequency range may still have
    // changed.
    grid->clearCache(false);
    grid->repaint();
    resized();
}

// message thread
void FilterControl::setFilterRef(DSP::FilterUIValueProcessor* ref)
{
    curve->setFilterRef(ref);
}

// message thread
void FilterControl::refresh(double seconds)
{
    curve->refresh(seconds);
}

// message thread
void FilterControl::visualizationEnded(Nullable<unsigned long> id)
{
    curve->visualizationEnded(id);
}

// message thread
void FilterControl::init(Container& container, DSP::ParametersData& data)
{
    // The caller may pass this control's own record, which needs no copy. Either way the curve is
    // given this control's record, not the caller's.
    if (&data != &parametersData) parametersData = data;
    // The curve appends one point for each parameter map on every call, so this belongs to set-up,
    // once per control.
    curve->init(container, parametersData);
}

// message thread
void FilterControl::resized()
{
    // The constructor and setFilterScale() can get here before the control has a size; the
    // children then keep their bounds until a real resize.
    if (getWidth() == 0 || getHeight() == 0) return;
    grid->setBounds(getLocalBounds());
    curve->setBounds(getLocalBounds());
    repaint();
}

// message or render thread, under the message-manager lock
void FilterControl::processClipping(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (skin != nullptr && skin->getSizeReference() != nullptr)
        g.reduceClipRegion(
            DisplayMath::insetFrame(*skin->getSizeReference(), area.getWidth(), area.getHeight()));
}

// message or render thread, under the message-manager lock
void FilterControl::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (skin == nullptr || skin->getSizeReference() == nullptr) return;
    const SizeReference& sizes = *skin->getSizeReference();
    juce::Path frame;
    frame.addRoundedRectangle(0.0f, 0.0f, area.getWidth(), area.getHeight(), sizes.scaled(sizes.cornerSize));
    // The stroke is centred on the path and this clip cuts off its outer half, so at most 1 pixel
    // of a 2 pixel border shows.
    g.reduceClipRegion(frame);
    // Activity 0 gives an alpha of 0.4, byte 102; activity 1 gives 0.41, byte 105.
    g.setColour(colour.withAlpha(DisplayMath::alphaByte(0.4f + 0.01f * activity)));
    g.strokePath(frame, juce::PathStrokeType(sizes.scaledAtLeastOne(sizes.border),
                                             juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// message thread
void FilterControl::onColourChanged(juce::Colour& newColour)
{
    curve->setControlColour(newColour);
    grid->setControlColour(newColour);
}

// message thread
void FilterControl::onActiveChanged(float newActivity)
{
    // The grid keeps its own activity.
    curve->setActivity(newActivity);
}
} // namespace Korvel::UI
