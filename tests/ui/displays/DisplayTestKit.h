#pragma once

#include "dsp/blocks/FilterUIValueProcessor.h"
#include "ui/displays/FilterControl.h"
#include "ui/displays/FilterCurve.h"
#include "ui/displays/FrequencyGrid.h"
#include "ui/skin/SizeReferenceComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Korvel::Test
{
// One unit of the editor per pixel: the editor at its reference height of 360.
struct UnitSizes : UI::SizeReferenceComponent
{
    UnitSizes() { setSize(100, 360); }
};

// The display classes with their drawing hooks in reach and painted as if on screen.
struct GridProbe : UI::FrequencyGrid
{
    using FrequencyGrid::drawInCache;
    using FrequencyGrid::processClipping;
    bool isDisplayed() const override { return true; }
};

struct CurveProbe : UI::FilterCurve
{
    using FilterCurve::drawInCache;
    bool isDisplayed() const override { return true; }
};

struct ControlProbe : UI::FilterControl
{
    using FilterControl::drawInCache;
    bool isDisplayed() const override { return true; }
};

// A filter block as a display sees it. Every query is recorded; a query that answers writes `magnitude`
// (per channel, the last entry for channels beyond the list) into the whole array.
class FakeFilter : public DSP::FilterUIValueProcessor
{
public:
    struct Query
    {
        unsigned long channel;
        unsigned long count;
        bool force;
    };

    bool magnitudesForFrequencies(const float* frequencies, float* magnitudes, unsigned long count,
                                  unsigned long channel, bool force) override;
    DSP::BiquadFilterType getType(unsigned long band) const override;
    unsigned long getChannelCount() const override { return channels; }

    std::vector<Query> queries;
    unsigned long channels = 2;
    // Whether an unforced query reports a change.
    bool changed = false;
    std::vector<float> magnitude{1.0f};
    std::vector<DSP::BiquadFilterType> types{DSP::Peak};
};

// A press at `from` and a drag to `to` (both in `component`'s coordinates), as a window's mouse gives them.
juce::MouseEvent pressAt(juce::Component& component, juce::Point<float> at,
                         juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
juce::MouseEvent dragTo(juce::Component& component, juce::Point<float> from, juce::Point<float> to,
                        juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

// Paints a component and its children into an image of its size at scale 1.
juce::Image snapshot(juce::Component& component);
} // namespace Korvel::Test
