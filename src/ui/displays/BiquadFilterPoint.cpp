#include "ui/displays/BiquadFilterPoint.h"

#include "dsp/framework/HistoryManager.h"
#include "ui/displays/DisplayMath.h"
#include "ui/skin/Skin.h"

#include <cmath>

namespace Korvel::UI
{
// message thread
BiquadFilterPoint::BiquadFilterPoint(Listener* l)
    : listener(l), logMinFrequency(std::log10(20.0f)), logMaxFrequency(std::log10(20000.0f))
{
    setOpaque(false);
}

// message thread
BiquadFilterPoint::~BiquadFilterPoint() = default;

// message thread
void BiquadFilterPoint::setAttachment(std::unique_ptr<BiquadFilterPointAttachment> newAttachment)
{
    attachment = std::move(newAttachment);
}

// any thread
bool BiquadFilterPoint::showsGain() const
{
    return filterType == DSP::Peak || filterType == DSP::LowShelf || filterType == DSP::HighShelf;
}

// message thread
void BiquadFilterPoint::setFilterScale(float logMin, float logMax, float minimum, float maximum)
{
    logMinFrequency = logMin;
    logMaxFrequency = logMax;
    minValue = minimum;
    maxValue = maximum;
    recentre();
}

// message thread
void BiquadFilterPoint::setFilterType(DSP::BiquadFilterType type)
{
    if (type == filterType) return;
    filterType = type;
    design();
    if (listener != nullptr) listener->onFilterParameterChanged();
}

// message thread, from the attachment
void BiquadFilterPoint::onFilterParameterChanged(float newFrequency, float newResonance, float newGain)
{
    if (newFrequency == frequency && newResonance == resonance && newGain == gain) return;
    frequency = newFrequency;
    resonance = newResonance;
    gain = newGain;
    design();
    recentre();
    if (listener != nullptr) listener->onFilterParameterChanged();
}

void BiquadFilterPoint::design()
{
    coefficients.calculateParams(DSP::BiquadData(frequency, resonance, gain, filterType, kCurveSampleRate));
}

// message thread
void BiquadFilterPoint::recentre()
{
    juce::Rectangle<int> space;
    if (auto* parent = getParentComponent())
        space = parent->getLocalBounds();
    else if (const auto* display =
                 juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds()))
        space = display->userArea;
    else
        return; // headless and unparented: stays where it is until it has a parent

    const auto pw = static_cast<float>(space.getWidth());
    const auto ph = static_cast<float>(space.getHeight());
    // The logarithmic axis has no place for 0 Hz or below (a band with none of its parameters): the left
    // edge.
    const float x = frequency > 0.0f
                        ? pw * (std::log10(frequency) - logMinFrequency) / (logMaxFrequency - logMinFrequency)
                        : 0.0f;
    const float value = showsGain() ? gain : resonance;
    const float y = DisplayMath::heightOf(value, minValue, maxValue, ph);
    setCentrePosition(static_cast<int>(x), static_cast<int>(y));
}

// message thread
void BiquadFilterPoint::resized()
{
    // The centre may reach the parent's edges while dragged, not beyond.
    const int halfWidth = getWidth() / 2;
    const int halfHeight = getHeight() / 2;
    constrainer.setMinimumOnscreenAmounts(halfHeight, halfWidth, halfHeight, halfWidth);
    recentre();
    clearCache(false);
}

// message thread
void BiquadFilterPoint::parentHierarchyChanged()
{
    if (getParentComponent() != nullptr) recentre();
}

// message or render thread, under the message-manager lock
void BiquadFilterPoint::processClipping(juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto* parent = getParentComponent();
    if (parent == nullptr || skin == nullptr || skin->getSizeReference() == nullptr) return;
    // The display's frame in this point's coordinates: a point at the edge is cut along it.
    g.reduceClipRegion(
        DisplayMath::insetFrame(*skin->getSizeReference(), static_cast<float>(parent->getWidth()),
                                static_cast<float>(parent->getHeight()), {-area.getX(), -area.getY()}));
}

// message or render thread, under the message-manager lock
void BiquadFilterPoint::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (skin == nullptr) return;
    skinData.bounds = area;
    skinData.colour = colour;
    skinData.activity = activity;
    skin->drawFilterPoint(g, skinData);
}

// message thread
void BiquadFilterPoint::onClickDown(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown()) return;
    dragger.startDraggingComponent(this, e);
    // One drag, however many events, is one undo step.
    if (historyManager != nullptr) historyManager->beginNewStep();
}

// message thread
void BiquadFilterPoint::onClickDrag(const juce::MouseEvent& e)
{
    const auto* parent = getParentComponent();
    if (!e.mods.isLeftButtonDown() || parent == nullptr) return;
    dragger.dragComponent(this, e, &constrainer);

    const int cx = getX() + getWidth() / 2;
    const int cy = getY() + getHeight() / 2;
    const auto pw = static_cast<float>(parent->getWidth());
    const auto ph = static_cast<float>(parent->getHeight());
    if (attachment != nullptr)
    {
        attachment->setFrequency(std::pow(10.0f, logMinFrequency + (static_cast<float>(cx) / pw) *
                                                                       (logMaxFrequency - logMinFrequency)));
        const float value = minValue + (maxValue - minValue) * (1.0f - static_cast<float>(cy) / ph);
        if (showsGain())
            attachment->setGain(value);
        else
            attachment->setResonance(value);
    }
    // Where the parameters put it: a value they clamp, or one already at its limit (which JUCE does not
    // send again), must not leave the point under the mouse.
    recentre();
    clearCache(false);
}
} // namespace Korvel::UI
