#include "EditingTestKit.h"

#include "ui/controls/DropdownListControl.h"
#include "ui/layout/Colors.h"
#include "ui/layout/Container.h"
#include "ui/skin/DefaultSkin.h"
#include "ui/skin/JuceColour.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/Screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// A real popup on a private virtual display (run-on-xvfb.sh; ctest label display), checked on the screen.

namespace kit = Korvel::Test;

namespace Korvel::UI::Testing
{
namespace
{
using kit::Mode;

bool near(juce::Colour a, juce::Colour b)
{
    const auto close = [](juce::uint8 x, juce::uint8 y) { return std::abs(int(x) - int(y)) <= 3; };
    return close(a.getRed(), b.getRed()) && close(a.getGreen(), b.getGreen()) &&
           close(a.getBlue(), b.getBlue());
}

// The desktop window that is not `own`: the popup.
juce::Component* otherWindow(const juce::Component& own)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i); c != &own && c->isShowing()) return c;
    return nullptr;
}

class DropdownOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!kit::hasTestDisplay()) GTEST_SKIP() << "needs the private display of run-on-xvfb.sh";
    }
};
} // namespace

TEST_F(DropdownOnDisplay, ThePopupShowsSkinnedItemsInTheControlsColour)
{
    ProcessorWithHistory fixture;
    SizeReferenceComponent sizes;
    sizes.setSize(10, 360);
    DefaultSkin skin(sizes);
    juce::Component window;
    DropdownListControl dropdown(false, false);
    dropdown.setSkin(&skin);
    DSP::ParametersData data(fixture.entry(Mode));
    Container container;
    container.color = Colors::green;
    dropdown.initControl(nullptr, container, data);
    window.setBounds(40, 40, 300, 200);
    window.addAndMakeVisible(dropdown);
    dropdown.setBounds(20, 20, 200, 40);
    window.addToDesktop(0);
    window.setVisible(true);
    ASSERT_TRUE(kit::runMessageLoopUntil([&] { return window.isShowing(); }));
    // The keyboard focus makes this the foreground process: popups close at once otherwise.
    window.toFront(true);
    ASSERT_TRUE(kit::runMessageLoopUntil([] { return juce::Process::isForegroundProcess(); }));

    dropdown.getComboBox().showPopup();
    juce::Component* popup = nullptr;
    ASSERT_TRUE(kit::runMessageLoopUntil([&] { return (popup = otherWindow(window)) != nullptr; }));
    ASSERT_TRUE(kit::runMessageLoopUntil([&] { return popup->getNumChildComponents() >= 3; }));
    kit::runMessageLoopFor(300);
    ASSERT_EQ(otherWindow(window), popup);

    // Items without a colour of their own take the control's. The current choice (A) is ticked and, as the
    // popup opens on it, highlighted: the full colour; the others at 1/2 and then 2/3 of it, as the skin
    // darkens them. Probed left of the centred text.
    const auto green = toJuceColour(Colors::green);
    const juce::Colour ticked = green, others(28, 62, 32);
    juce::String mismatch = "no screenshot";
    for (int attempt = 0; attempt < 30 && mismatch.isNotEmpty(); ++attempt)
    {
        const auto screen = kit::takeScreenshot();
        if (!screen.isValid()) continue;
        mismatch = {};
        for (int row = 0; row < 3; ++row)
        {
            const auto item = popup->getChildComponent(row)->getScreenBounds();
            const auto probe = juce::Point<int>(item.getX() + 8, item.getCentreY());
            const auto expected = row == 0 ? ticked : others;
            const auto seen = screen.getPixelAt(probe.x, probe.y);
            if (!near(seen, expected))
                mismatch << "row " << row << " at " << probe.toString() << " is " << seen.toString()
                         << ", not " << expected.toString() << "; ";
        }
        if (mismatch.isNotEmpty()) kit::runMessageLoopFor(100);
    }
    EXPECT_TRUE(mismatch.isEmpty()) << mismatch << " (control colour " << green.toString() << ")";

    dropdown.getComboBox().hidePopup();
    kit::runMessageLoopFor(100);
}
} // namespace Korvel::UI::Testing
