#include "ControlTestKit.h"

#include "dsp/framework/FloatParameter.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/MouseEvents.h"
#include "ui/support/Screenshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Korvel;
namespace kit = Korvel::Test;

// Controls in a real window on the private display of run-on-xvfb.sh (ctest label `display`), driven by the
// mouse as the window's peer hands it in: JUCE's own dispatch to components and their mouse listeners.

namespace
{
class ControlsOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!kit::hasTestDisplay()) GTEST_SKIP() << "needs the private display of run-on-xvfb.sh";
        window.setBounds(0, 0, 400, 100);
        window.addToDesktop(0);
        window.setVisible(true);
    }

    void TearDown() override
    {
        if (window.isOnDesktop())
        {
            window.removeAllChildren();
            window.removeFromDesktop();
        }
    }

    void add(juce::Component& c, int x)
    {
        c.setBounds(x, 10, 40, 40);
        window.addAndMakeVisible(c);
    }

    // The mouse at `position` in the window, with `buttons` down.
    void mouseAt(juce::Point<int> position, juce::ModifierKeys buttons = {})
    {
        time += 10;
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position.toFloat(),
                                           buttons, juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, time);
    }

    void clickAt(juce::Point<int> position, juce::ModifierKeys buttons)
    {
        mouseAt(position);
        mouseAt(position, buttons);
        mouseAt(position);
    }

    juce::Component window;
    juce::int64 time = juce::Time::currentTimeMillis();
};

class CountingListener : public juce::MouseListener
{
public:
    void mouseDown(const juce::MouseEvent&) override { ++downs; }
    int downs = 0;
};

DSP::FloatParameter modelParameter(bool isHostParameter)
{
    DSP::FloatParameterAttributes attributes(0.0f, 1.0f, DSP::ParameterUnit::None);
    attributes.isHostParameter = isHostParameter;
    return DSP::FloatParameter(0ul, "Level", 0.5f, attributes);
}
} // namespace

TEST_F(ControlsOnDisplay, OnlyControlsOfExposedModelParametersTellTheControlEditorOfTheirMouse)
{
    auto exposed = modelParameter(true);
    auto hidden = modelParameter(false);
    struct Case
    {
        const char* name;
        std::unique_ptr<DSP::ParametersData> data;
        bool heard;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"exposed", std::make_unique<DSP::ParametersData>(DSP::AudioParameterData{&exposed}), true});
    cases.push_back(
        {"hidden", std::make_unique<DSP::ParametersData>(DSP::AudioParameterData{&hidden}), false});
    cases.push_back(
        {"page selector", std::make_unique<DSP::ParametersData>(DSP::AudioParameterData{}), false});
    cases.push_back({"no record", std::make_unique<DSP::ParametersData>(), false});

    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        kit::RecordingControl control;
        CountingListener listener;
        UI::Container container;
        control.initControl(&listener, container, *cases[i].data);
        add(control, 20);

        clickAt({40, 30}, kit::rightButton);
        EXPECT_EQ(listener.downs, cases[i].heard ? 1 : 0);
        EXPECT_EQ(control.clickDowns, 0);
        window.removeChildComponent(&control);
        mouseAt({300, 90});
    }
}
