#pragma once

#include "ui/controls/UIControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Korvel::Test
{
// Paints the component into an image of its size at scale 1 and returns it.
juce::Image paintOnce(juce::Component& component);

// A control that records what the base hands it.
class RecordingControl : public UI::UIControl
{
public:
    RecordingControl() { setSize(40, 20); }

    // Painted as if on screen, so every paint goes through.
    bool isDisplayed() const override { return true; }

    int clickDowns = 0;
    int clickDrags = 0;
    int clickUps = 0;
    std::vector<juce::Colour> colours;
    std::vector<float> activities;
    int inits = 0;
    const UI::Container* initContainer = nullptr;
    const DSP::ParametersData* initData = nullptr;

protected:
    void init(UI::Container& c, DSP::ParametersData& d) override
    {
        ++inits;
        initContainer = &c;
        initData = &d;
    }
    void onColourChanged(juce::Colour& c) override { colours.push_back(c); }
    void onActiveChanged(float a) override { activities.push_back(a); }
    void onClickDown(const juce::MouseEvent&) override { ++clickDowns; }
    void onClickDrag(const juce::MouseEvent&) override { ++clickDrags; }
    void onClickUp(const juce::MouseEvent&) override { ++clickUps; }
};
} // namespace Korvel::Test
