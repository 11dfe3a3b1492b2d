/*
 * Checks the header's layout, the routing of clicks to its listener or to the website, its
 * accessibility data, its icons and its own painting. Clicks are mouse events handed straight to a
 * component, and Calls records the listener's answers by name, so a test can compare the complete
 * list and notice a missing, wrong or repeated call. Expected bounds are relative to the content
 * component, which starts at (3, 3); the painting test works in header coordinates and so adds 3
 * to both. The website launcher is replaced where an opened address matters.
 */
#include "ui/editor/Header.h"
#include "ui/editor/DiceIcon.h"
#include "ui/editor/RedoIcon.h"
#include "ui/editor/UndoIcon.h"
#include "ui/skin/SizeReferenceComponent.h"
#include "ui/support/MouseEvents.h"
#include "ui/support/RecordingSkin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace Korvel::UI
{
namespace
{
// Transparent at the start, so alpha tells painted pixels from untouched ones. The minimum of 1 is
// needed here: the test of too small sizes paints a header with no width or height, and a JUCE
// image can't be empty.
juce::Image paintOnce(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, std::max(1, component.getWidth()), std::max(1, component.getHeight()),
                      true, juce::SoftwareImageType());
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
    return image;
}

// Keeps the names in the order of the calls and never clears them itself; a test that clicks
// several buttons in turn must empty the list before each.
struct Calls : Header::Listener
{
    std::vector<juce::String> names;
    void onUndo() override { names.push_back("onUndo"); }
    void onRedo() override { names.push_back("onRedo"); }
    void onPluginNameClick() override { names.push_back("onPluginNameClick"); }
    void onNextPreset() override { names.push_back("onNextPreset"); }
    void onPreviousPreset() override { names.push_back("onPreviousPreset"); }
    void onPresetButtonClicked() override { names.push_back("onPresetButtonClicked"); }
    void onParametersRandomize() override { names.push_back("onParametersRandomize"); }
};

// A left click in the middle of the component, as JUCE hands it out.
void click(juce::Component& component)
{
    const juce::Point<float> middle(component.getWidth() / 2.0f, component.getHeight() / 2.0f);
    const auto event = Korvel::Test::mouseEvent(component, Korvel::Test::leftButton, middle);
    component.mouseDown(event);
    component.mouseUp(event);
}

// The size reference at 640 pixels (1 unit = 640 / 360 px) and a value font of 12 units, as the editor has
// them; the header laid out at 1200 x 46.
struct HeaderFixture : ::testing::Test
{
    // The default listener is null and the default address empty, so a test opts in to either. The
    // value font becomes 12 x 640 / 360 = 21.33 pixels, and it is set before the skin is handed
    // over and the header is laid out.
    explicit HeaderFixture(Header::Listener* to = nullptr, WebsiteLinks links = WebsiteLinks(""))
        : header(to, "KORVEL Velto", std::move(links))
    {
        sizes.setSize(10, 640);
        skin.valueFont = juce::Font(12.0f * 640.0f / 360.0f);
        header.setSkin(&skin);
        header.setBounds(0, 0, 1200, 46);
    }

    // The skin points at `sizes` and the header at the skin, so this order lets the header be
    // destroyed first.
    SizeReferenceComponent sizes;
    Korvel::Test::RecordingSkin skin{&sizes};
    Header header;
};

struct ListenedHeader : HeaderFixture
{
    ListenedHeader() : HeaderFixture(&calls) {}
    Calls calls;
};

TEST_F(HeaderFixture, LaysOutTheTitleBar)
{
    // The row has no gaps from the icon to redo: 39 + 408 = 447, 447 + 298 = 745, then three
    // squares of 39 up to 862. The logo is set against the right end, 1193 - 39 = 1154. The two
    // arrows are siblings of the preset button, not its children, and lie over it, 4 pixels in
    // from its ends: 447 + 4 = 451 and 745 - 4 - 17 = 724.
    EXPECT_EQ(header.getContent().getBounds(), juce::Rectangle<int>(3, 3, 1193, 39));
    const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> expected{
        {&header.getAppIcon(), {0, 0, 39, 39}},
        {&header.getLogoButton(), {1154, 0, 39, 39}},
        {&header.presetButton, {447, 0, 298, 39}},
        {&header.getPreviousPresetButton(), {451, 11, 17, 17}},
        {&header.getNextPresetButton(), {724, 11, 17, 17}},
        {&header.getAppNameButton(), {39, 0, 408, 39}},
        {&header.getDiceButton(), {745, 0, 39, 39}},
        {&header.undoButton, {784, 0, 39, 39}},
        {&header.redoButton, {823, 0, 39, 39}},
    };
    for (const auto& [component, bounds] : expected)
    {
        SCOPED_TRACE(component->getName());
        EXPECT_EQ(component->getParentComponent(), &header.getContent());
        EXPECT_EQ(component->getBounds(), bounds);
    }
}

TEST_F(HeaderFixture, TooSmallForItsMarginLaysOutWithoutError)
{
    // The margin takes more than these heights have to give, so no room is left for the content;
    // layout and painting must still run through.
    for (const auto& size : {juce::Rectangle<int>(0, 0, 1200, 5), {0, 0, 1200, 0}, {0, 0, 0, 0}})
    {
        header.setBounds(size);
        EXPECT_LE(header.getContent().getHeight(), 0);
        EXPECT_TRUE(paintOnce(header).isValid());
    }
}

TEST_F(ListenedHeader, EachButtonCallsExactlyItsOperation)
{
    // Most controls wrap an inner button that takes the click, while the app name, app icon and
    // logo are clicked directly. A null name means that the listener must hear nothing: the icon
    // is disabled, and the logo goes to the website, which has no address here.
    const std::vector<std::pair<juce::Component*, const char*>> cases{
        {&header.getAppNameButton(), "onPluginNameClick"},
        {&header.presetButton.getButton(), "onPresetButtonClicked"},
        {&header.getPreviousPresetButton().getButton(), "onPreviousPreset"},
        {&header.getNextPresetButton().getButton(), "onNextPreset"},
        {&header.getDiceButton().getButton(), "onParametersRandomize"},
        {&header.undoButton.getButton(), "onUndo"},
        {&header.redoButton.getButton(), "onRedo"},
        {&header.getAppIcon(), nullptr},
        {&header.getLogoButton(), nullptr},
    };
    // The refresh enables undo and redo once the history has steps.
    for (auto* button : {&header.undoButton, &header.redoButton})
    {
        button->getButton().setEnabled(true);
        button->setActivity(1.0f);
    }
    for (const auto& [button, expected] : cases)
    {
        SCOPED_TRACE(button->getName());
        calls.names.clear();
        click(*button);
        if (expected == nullptr)
            EXPECT_TRUE(calls.names.empty());
        else
            EXPECT_EQ(calls.names, std::vector<juce::String>{expected});
    }
}

TEST_F(ListenedHeader, UndoAndRedoStartInactiveAndRefuseClicks)
{
    // The click goes straight to the inner button, past JUCE's own event dispatch, so it is the
    // button itself that has to turn it down.
    for (auto* button : {&header.undoButton, &header.redoButton})
    {
        EXPECT_EQ(button->getActivity(), 0.0f);
        EXPECT_FALSE(button->getButton().isEnabled());
        click(button->getButton());
    }
    EXPECT_TRUE(calls.names.empty());
    EXPECT_FALSE(header.undoAvailable);

    EXPECT_TRUE(header.getDiceButton().getButton().isEnabled());
    EXPECT_EQ(header.getDiceButton().getActivity(), 1.0f);
    EXPECT_FALSE(header.getAppIcon().isEnabled());
    EXPECT_TRUE(header.presetButton.getSkinData().texts.empty()) << "no preset name before the editor's";
}

TEST_F(HeaderFixture, WithoutAListenerEveryClickIsIgnored)
{
    // Without this the disabled buttons would drop the click before it could reach the code that
    // meets the null listener.
    for (auto* button : {&header.undoButton, &header.redoButton})
        button->getButton().setEnabled(true);
    for (juce::Component* button : std::initializer_list<juce::Component*>{
             &header.getAppNameButton(), &header.presetButton.getButton(),
             &header.getPreviousPresetButton().getButton(), &header.getNextPresetButton().getButton(),
             &header.getDiceButton().getButton(), &header.undoButton.getButton(), &header.redoButton.getButton(),
             &header.getAppIcon()})
        click(*button);
    // Getting here is the result: a call through the null listener would have crashed the test.
    SUCCEED();
}

TEST(HeaderLogo, OpensTheMakersSiteOnce)
{
    // The launcher refers to this list, so it is declared outside the loop and outlives the
    // headers. It is cleared for each site, whereas `calls` is not, since the logo must never
    // reach the listener in either round.
    std::vector<juce::String> opened;
    const auto launcher = [&opened](const juce::URL& url) { opened.push_back(url.toString(true)); };
    Calls calls;
    for (const char* site : {"https://korvel.example", ""})
    {
        SCOPED_TRACE(site);
        opened.clear();
        SizeReferenceComponent sizes;
        sizes.setSize(10, 640);
        Korvel::Test::RecordingSkin skin(&sizes);
        Header header(&calls, "KORVEL Velto", WebsiteLinks(site, launcher));
        header.setSkin(&skin);
        header.setBounds(0, 0, 1200, 46);
        click(header.getLogoButton());
        // Comparing with a list of one address also proves that a click opens the site once, not
        // on both press and release.
        if (*site != 0)
            EXPECT_EQ(opened, std::vector<juce::String>{site});
        else
            EXPECT_TRUE(opened.empty()) << "no address, nothing opens";
        EXPECT_TRUE(calls.names.empty());
    }
}

TEST_F(HeaderFixture, NamesItsButtonsForAccessibility)
{
    EXPECT_EQ(header.getTitle(), "Plugin header");
    EXPECT_TRUE(header.isFocusContainer());
    // Together with the line above this means a plain focus container: a group for accessibility
    // that doesn't hold Tab within the header.
    EXPECT_FALSE(header.isKeyboardFocusContainer());

    struct Case
    {
        ButtonControl* control;
        int order;
        const char* title;
        const char* description;
    };
    // The focus order follows the bar from left to right, from 1 for the app icon to 9 for the
    // logo, with the two arrows right after the preset button they lie on. Title and description
    // must be on both the control and its inner button.
    const std::vector<Case> controls{
        {&header.presetButton, 3, "Preset button", "Open preset browser"},
        {&header.getPreviousPresetButton(), 4, "Previous preset button", "Load previous preset"},
        {&header.getNextPresetButton(), 5, "Next preset button", "Load next preset"},
        {&header.getDiceButton(), 6, "Dice button", "Randomize parameters"},
        {&header.undoButton, 7, "Undo button", "Undo last action"},
        {&header.redoButton, 8, "Redo button", "Redo last action"},
    };
    for (const auto& c : controls)
    {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.control->getExplicitFocusOrder(), c.order);
        EXPECT_EQ(c.control->getTitle(), c.title);
        EXPECT_EQ(c.control->getDescription(), c.description);
        EXPECT_EQ(c.control->getButton().getTitle(), c.title);
        EXPECT_EQ(c.control->getButton().getDescription(), c.description);
    }

    EXPECT_EQ(header.getAppIcon().getExplicitFocusOrder(), 1);
    EXPECT_EQ(header.getAppNameButton().getExplicitFocusOrder(), 2);
    EXPECT_EQ(header.getLogoButton().getExplicitFocusOrder(), 9);
    EXPECT_EQ(header.getLogoButton().getTitle(), "KORVEL logo");
    EXPECT_EQ(header.getLogoButton().getDescription(), "Open the KORVEL website in your web browser");
    EXPECT_EQ(header.getAppIcon().getName(), "App icon");
    EXPECT_EQ(header.getLogoButton().getName(), "KORVEL logo");
    EXPECT_EQ(header.getAppNameButton().getName(), "App name");

    // Created directly because JUCE's getAccessibilityHandler gives null for a component without a
    // window. The ignored role keeps the app name out of what a screen reader presents, although
    // it can be clicked.
    const auto handler = header.getAppNameButton().createAccessibilityHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::ignored);
}

TEST_F(HeaderFixture, GivesTheControlsTheirIcons)
{
    // Gives null unless the control has exactly one icon. The cast of a null pointer is null
    // again, so a wrong number of icons fails the checks below just as a wrong type does. The
    // control keeps ownership.
    const auto iconOf = [](ButtonControl& control) -> Icon*
    {
        const auto& icons = control.getSkinData().icons;
        return icons.size() == 1 ? icons.front().get() : nullptr;
    };
    EXPECT_NE(dynamic_cast<DiceIcon*>(iconOf(header.getDiceButton())), nullptr);
    EXPECT_NE(dynamic_cast<UndoIcon*>(iconOf(header.undoButton)), nullptr);
    EXPECT_NE(dynamic_cast<RedoIcon*>(iconOf(header.redoButton)), nullptr);
    EXPECT_EQ(header.getAppNameButton().name, "KORVEL Velto");
    // The fixture doesn't pass a version in, so this text has to change together with the
    // product's version.
    EXPECT_EQ(header.getAppNameButton().version, "v1.2.8");
}

// Compares each channel by itself, to allow for rendering differences. The alpha limit drops the
// smoothed edges of glyphs, which keep the text's colour but cover their pixel partly. With a
// tolerance of 24 no pixel can match both the text and the blue, whose red values are 248 apart.
bool near(juce::Colour a, juce::Colour b, int tolerance = 24)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance && a.getAlpha() > 200;
}

// The skin draws nothing here: every pixel comes from the header itself.
TEST_F(HeaderFixture, PaintsTheNameTheVersionAndTheArtworkOnly)
{
    const auto image = paintOnce(header);
    const juce::Colour text(0xFFF8F8F8), blue(0xFF00B8F8);

    // The name button at (42, 3, 408, 39) in the header: the name in the upper 0.85 h, the version at the
    // bottom left.
    int nameRowsBelow = 0, namePixels = 0, versionPixels = 0, versionRight = 0;
    for (int y = 0; y < 46; ++y)
        for (int x = 42; x < 450; ++x)
        {
            const auto pixel = image.getPixelAt(x, y);
            if (near(pixel, text))
            {
                ++namePixels;
                // Counts from row 30, which is stricter than the name's box: that ends at 3 + 0.85
                // x 39 = 36.15.
                nameRowsBelow += y >= 3 + 27 ? 1 : 0;
            }
            if (near(pixel, blue))
            {
                ++versionPixels;
                versionRight = std::max(versionRight, x);
                EXPECT_GE(y, 3 + 19) << "the version sits in the lower half";
            }
        }
    EXPECT_GT(namePixels, 100);
    EXPECT_EQ(nameRowsBelow, 0) << "the name stays in the top 0.85 of the button";
    EXPECT_GT(versionPixels, 10);
    // 204 is half of the button's width of 408, so the rightmost blue pixel must be in the left
    // half.
    EXPECT_LT(versionRight, 42 + 204) << "the version is at the left";

    const auto paintedIn = [&image](juce::Rectangle<int> area)
    {
        int painted = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                painted += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
        return painted;
    };
    // An eighth of the square is 190 pixels, enough to tell drawn artwork from a stray line
    // without tying the test to its exact shape.
    EXPECT_GT(paintedIn({3, 3, 39, 39}), 39 * 39 / 8) << "the product icon";
    EXPECT_GT(paintedIn({1157, 3, 39, 39}), 39 * 39 / 8) << "the logo";
    // The arrows draw their own chevrons; the rest of the selector, dice, undo, redo and the gap are the
    // skin's alone.
    const auto arrows = paintedIn({454, 14, 17, 17}) + paintedIn({727, 14, 17, 17});
    EXPECT_GT(arrows, 0);
    // The area runs from the preset button's left edge, 447 + 3 = 450, to the logo's, 1154 + 3 =
    // 1157, over the full height. The arrow squares don't overlap and lie inside it, so equal
    // counts mean that no pixel outside them was touched.
    EXPECT_EQ(paintedIn({450, 0, 707, 46}), arrows) << "nothing else painted";
    EXPECT_EQ(paintedIn({0, 0, 1200, 3}), 0) << "the margin";
    EXPECT_EQ(paintedIn({0, 43, 1200, 3}), 0) << "the margin";
}
} // namespace
} // namespace Korvel::UI
