/*
 * Exercises the on-screen keyboard strip by calling its mouse handlers directly and comparing a
 * log of listener callbacks, kept as strings in order of arrival. The fixture builds a strip that
 * reports to this log and empties it once the first pitch bend has come in, so its tests start
 * from silence. Notes and wheel values set through showNote and showValue play the part of
 * incoming data and must change the look without being reported back. Some wheel reports arrive
 * asynchronously, so those tests run the message loop before they check.
 */
#include "ui/displays/KeyboardContainer.h"
#include "ui/displays/PitchWheel.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/MouseEvents.h"
#include "ui/support/RecordingSkin.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Korvel;
namespace kit = Korvel::Test;

namespace
{
using Events = std::vector<std::string>;

struct RecordingListener : UI::KeyboardContainer::Listener
{
    void noteOnUI(int note) override { events.push_back("on " + std::to_string(note)); }
    void noteOffUI(int note) override { events.push_back("off " + std::to_string(note)); }
    // The cast drops a fraction instead of rounding it, so a value of 8191.5 would be logged as
    // 8191 and rounding has to happen before the callback.
    void pitchWheelUI(float v) override { events.push_back("pitch " + std::to_string(static_cast<int>(v))); }
    void modWheelUI(float v) override { events.push_back("mod " + std::to_string(static_cast<int>(v))); }

    Events events;
};

// A strip 1264 wide: wheels 63 wide, keys at x 63 and 1200 wide (16 px per white key).
class KeyboardContainerTest : public ::testing::Test
{
public:
    KeyboardContainerTest()
    {
        strip.setSkin(&skin);
        strip.setSize(1264, 100);
        // The pitch wheel's centred bend from construction.
        kit::runMessageLoopUntil([this] { return !ear.events.empty(); });
        ear.events.clear();
    }

    UI::Keyboard& keyboard() { return *strip.keyboard; }
    // The keys are stored by note number, so the note is the index.
    UI::KeyboardKey& key(int note) { return *keyboard().getKeys()[static_cast<std::size_t>(note)]; }

    // In the keyboard; y 30 is in the black keys' band, y 90 below it.
    juce::MouseEvent at(float x, float y) { return kit::mouseEvent(keyboard(), kit::leftButton, {x, y}); }
    juce::MouseEvent onKey(int note, float y)
    {
        return at(static_cast<float>(key(note).getBounds().getCentreX()), y);
    }

    // The strip is given the address of ear, which is declared before it and therefore destroyed
    // after it.
    kit::RecordingSkin skin;
    RecordingListener ear;
    UI::KeyboardContainer strip{&ear};
};
} // namespace

TEST(KeyboardLayout, KeysFollowTheWhiteKeyWidthAndTheStripSplitsFivePercentForTheWheels)
{
    UI::Keyboard keyboard(nullptr);
    keyboard.setSize(1200, 100);
    int whites = 0;
    for (const auto& key : keyboard.getKeys())
    {
        if (key->isBlack)
        {
            EXPECT_EQ(key->getWidth(), 10) << key->note;
            EXPECT_EQ(key->getHeight(), 60) << key->note;
        }
        else
        {
            EXPECT_EQ(key->getX(), 16 * whites) << key->note;
            EXPECT_EQ(key->getWidth(), 16) << key->note;
            EXPECT_EQ(key->getHeight(), 100) << key->note;
            ++whites;
        }
    }
    // 128 notes are ten octaves of 7 white keys plus 5 more from note 120 to 127, so 75 in all,
    // and 1200 / 75 gives the 16 pixels.
    EXPECT_EQ(whites, 75);
    // A black key is centred on the border between its white neighbours: 16 - 10 / 2 = 11, and 32
    // - 5 = 27 for the next.
    EXPECT_EQ(keyboard.getKeys()[1]->getX(), 11);
    EXPECT_EQ(keyboard.getKeys()[3]->getX(), 27);
    // Black keys lie above the white ones.
    EXPECT_GT(keyboard.getIndexOfChildComponent(keyboard.getKeys()[1].get()),
              keyboard.getIndexOfChildComponent(keyboard.getKeys()[127].get()));

    UI::KeyboardContainer strip(nullptr);
    strip.setSize(1263, 100);
    // Each share is cut to whole pixels by itself: 5% of 1263 is 63.15 and 95% is 1199.85, giving
    // 63 and 1199 with one column left over.
    EXPECT_EQ(strip.wheels->getBounds(), juce::Rectangle<int>(0, 0, 63, 100));
    EXPECT_EQ(strip.keyboard->getBounds(), juce::Rectangle<int>(63, 0, 1199, 100));
}

TEST_F(KeyboardContainerTest, ABlackKeyOverItsWhiteNeighboursPlaysAlone)
{
    keyboard().mouseDown(onKey(61, 30.0f));
    EXPECT_EQ(ear.events, (Events{"on 61"}));
    EXPECT_TRUE(key(61).pressed);
    EXPECT_FALSE(key(60).pressed);
    EXPECT_FALSE(key(62).pressed);
}

TEST_F(KeyboardContainerTest, DraggingPlaysAGlissandoInNoteOrderWithinAnEvent)
{
    struct Case
    {
        int from, to;
        Events expected;
    };
    // Within one drag event the lower note is reported first, whether it starts or stops. Going
    // up, 60 is released before 61 sounds; going down, 60 sounds before 61 is released, so the two
    // overlap briefly.
    for (const Case& c :
         {Case{60, 61, {"on 60", "off 60", "on 61"}}, Case{61, 60, {"on 61", "on 60", "off 61"}}})
    {
        ear.events.clear();
        keyboard().mouseDown(onKey(c.from, 30.0f));
        keyboard().mouseDrag(onKey(c.to, 30.0f));
        keyboard().mouseUp(onKey(c.to, 30.0f));
        Events expected = c.expected;
        expected.push_back("off " + std::to_string(c.to));
        EXPECT_EQ(ear.events, expected) << c.from << " -> " << c.to;
    }
}

TEST_F(KeyboardContainerTest, ASlowDragPlaysEveryKeyInTurn)
{
    const int from = key(60).getBounds().getCentreX();
    const int to = key(64).getBounds().getCentreX();
    keyboard().mouseDown(onKey(60, 30.0f));
    // One pixel per event from x 568 to 600. At y 30 the black keys cover 571 to 581 and 587 to
    // 597, so the path meets 60, 61, 62, 63 and 64 in turn, and moves within a key must add
    // nothing.
    for (int x = from; x <= to; ++x)
        keyboard().mouseDrag(at(static_cast<float>(x), 30.0f));
    EXPECT_EQ(ear.events,
              (Events{"on 60", "off 60", "on 61", "off 61", "on 62", "off 62", "on 63", "off 63", "on 64"}));
}

TEST_F(KeyboardContainerTest, LeavingTheKeysReleasesEverything)
{
    // Dragged out above the keys: released by the drag, nothing more on release.
    keyboard().mouseDown(onKey(60, 90.0f));
    keyboard().mouseDrag(onKey(60, -20.0f));
    keyboard().mouseUp(onKey(60, -20.0f));
    EXPECT_EQ(ear.events, (Events{"on 60", "off 60"}));

    // A press outside every key lets go of keys shown by incoming MIDI too.
    ear.events.clear();
    keyboard().showNote(70, true);
    keyboard().showNote(72, true);
    keyboard().mouseDown(at(-5.0f, 50.0f));
    keyboard().mouseUp(at(-5.0f, 50.0f));
    // These notes were never reported as on, since showNote stays silent, yet the press reports
    // them off, in note order.
    EXPECT_EQ(ear.events, (Events{"off 70", "off 72"}));
    EXPECT_FALSE(key(70).pressed);
    EXPECT_FALSE(key(72).pressed);
}

TEST_F(KeyboardContainerTest, TheHeldNoteIsReleasedOnceWhateverHappensUnderIt)
{
    struct Case
    {
        const char* name;
        std::function<void(KeyboardContainerTest&)> letGo;
    };
    const Case cases[] = {
        {"layout moved",
         [](KeyboardContainerTest& t)
         {
             // The layout shrinks while the button is down, so x 300 is now over some other key.
             // The release must still name 60, the note that was started.
             t.strip.setSize(700, 100);
             t.keyboard().mouseUp(t.at(300.0f, 90.0f));
         }},
        {"released off the keys", [](KeyboardContainerTest& t) { t.keyboard().mouseUp(t.at(-5.0f, 90.0f)); }},
        {"keyboard hidden", [](KeyboardContainerTest& t) { t.keyboard().setVisible(false); }},
        {"strip hidden", [](KeyboardContainerTest& t) { t.strip.setVisible(false); }},
        {"owner lets go", [](KeyboardContainerTest& t) { t.strip.releaseMouseNote(); }},
    };
    for (const auto& c : cases)
    {
        // Earlier cases leave the strip narrowed or hidden, so visibility and size are restored
        // first. The log is cleared after that, which keeps any event from the restoring out of
        // the comparison.
        strip.setVisible(true);
        keyboard().setVisible(true);
        strip.setSize(1264, 100);
        ear.events.clear();
        keyboard().mouseDown(onKey(60, 90.0f));
        c.letGo(*this);
        // Anything that follows sends nothing more.
        strip.releaseMouseNote();
        keyboard().mouseUp(at(-5.0f, 90.0f));
        EXPECT_EQ(ear.events, (Events{"on 60", "off 60"})) << c.name;
        EXPECT_FALSE(key(60).pressed) << c.name;
    }
}

TEST_F(KeyboardContainerTest, IncomingNotesRedrawTheirKeysAndSendNothing)
{
    kit::RecordingSkin drawn;
    strip.setSkin(&drawn);
    juce::Image image(juce::Image::ARGB, 1264, 100, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        strip.paintEntireComponent(g, false);
    }
    // Painting once has to clear the redraw mark; if it were still set, the check after showNote
    // would prove nothing.
    ASSERT_FALSE(key(60).isMarkedForRedraw());

    keyboard().showNote(60, true);
    EXPECT_TRUE(key(60).pressed);
    EXPECT_TRUE(key(60).isMarkedForRedraw());
    EXPECT_FALSE(key(61).isMarkedForRedraw());
    keyboard().showNote(60, false);
    EXPECT_FALSE(key(60).pressed);
    // Notes run from 0 to 127, so these have no key and must be ignored instead of used as an
    // index.
    for (int note : {-1, 128, 1000})
        keyboard().showNote(note, true);
    EXPECT_TRUE(ear.events.empty());
}

TEST_F(KeyboardContainerTest, AKeyDrawsItsStateThroughTheSkin)
{
    kit::RecordingSkin drawn;
    key(61).setSkin(&drawn);
    keyboard().showNote(61, true);
    // Matches the size of a black key in this layout, 10 x 60.
    juce::Image image(juce::Image::ARGB, 10, 60, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    key(61).paintEntireComponent(g, false);
    ASSERT_EQ(drawn.keyboardKey.count, 1);
    EXPECT_TRUE(drawn.keyboardKey.last.isBlack);
    // The pressed look comes from showNote alone; no mouse has touched the key, so hover stays 0.
    EXPECT_EQ(drawn.keyboardKey.last.click, 1.0f);
    EXPECT_EQ(drawn.keyboardKey.last.hover, 0.0f);
    EXPECT_EQ(drawn.keyboardKey.last.bounds.getWidth(), 10.0f);
}

TEST_F(KeyboardContainerTest, WheelValuesBecomeFourteenAndSevenBitsWithHalvesToEven)
{
    struct Case
    {
        bool pitch;
        float value;
        const char* expected;
    };
    // The middle falls on a half in both ranges: 0.5 * 16383 = 8191.5 goes to 8192 and 0.5 * 127 =
    // 63.5 goes to 64, the even neighbours.
    for (const Case& c :
         {Case{true, 0.5f, "pitch 8192"}, Case{false, 0.5f, "mod 64"}, Case{true, 1.0f, "pitch 16383"},
          Case{true, 0.0f, "pitch 0"}, Case{false, 1.0f, "mod 127"}})
    {
        ear.events.clear();
        auto& wheel = c.pitch ? *strip.wheels->pitchWheel : *strip.wheels->modWheel;
        strip.wheels->wheelValueChanged(&wheel, c.value);
        EXPECT_EQ(ear.events, (Events{c.expected})) << c.expected;
    }
}

TEST(KeyboardWheels, ConstructionSendsOneCentredBendAndNoModulation)
{
    RecordingListener ear;
    UI::KeyboardContainer strip(&ear);
    EXPECT_TRUE(ear.events.empty()) << "the bend is delivered asynchronously";
    // Runs for a fixed time instead of stopping at the first event, so a second bend or a
    // modulation message would be caught.
    kit::runMessageLoopFor(100);
    EXPECT_EQ(ear.events, (Events{"pitch 8192"}));
}

TEST_F(KeyboardContainerTest, DraggedWheelsReportAndOnlyThePitchWheelSpringsBack)
{
    strip.setSize(1264, 100);
    for (const bool pitch : {true, false})
    {
        ear.events.clear();
        auto& slider = (pitch ? strip.wheels->pitchWheel : strip.wheels->modWheel)->getSlider();
        // Well above the slider, so the drag is held at the maximum. Pressing, dragging and
        // releasing there must still give one report.
        const auto top = kit::mouseEvent(slider, kit::leftButton, {1.0f, -50.0f});
        slider.mouseDown(top);
        slider.mouseDrag(top);
        slider.mouseUp(top);
        EXPECT_EQ(ear.events, (Events{pitch ? "pitch 16383" : "mod 127"}));
        // The spring back to the middle is delivered through the message loop, which is why the
        // check before this line sees just the first report.
        kit::runMessageLoopFor(100);
        if (pitch)
        {
            EXPECT_EQ(ear.events, (Events{"pitch 16383", "pitch 8192"}));
            EXPECT_EQ(slider.getValue(), 0.5);
        }
        else
        {
            EXPECT_EQ(ear.events, (Events{"mod 127"}));
            EXPECT_EQ(slider.getValue(), 1.0);
        }
    }
}

TEST_F(KeyboardContainerTest, IncomingWheelValuesRedrawTheWheelAndSendNothing)
{
    kit::RecordingSkin drawn;
    strip.setSkin(&drawn);
    juce::Image image(juce::Image::ARGB, 1264, 100, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        strip.paintEntireComponent(g, false);
    }
    auto& wheel = *strip.wheels->pitchWheel;
    ASSERT_FALSE(wheel.isMarkedForRedraw());

    wheel.showValue(0.8f);
    strip.wheels->modWheel->showValue(0.25f);
    // Gives a report sent asynchronously the chance to arrive before the log is checked for
    // silence.
    kit::runMessageLoopFor(100);
    EXPECT_TRUE(ear.events.empty());
    EXPECT_TRUE(wheel.isMarkedForRedraw());
    // 0.8f widened to double is about 0.800000012, which this comparison would refuse, so the
    // slider has to hold 0.8 itself.
    EXPECT_DOUBLE_EQ(wheel.getSlider().getValue(), 0.8);
    EXPECT_DOUBLE_EQ(strip.wheels->modWheel->getSlider().getValue(), 0.25);

    // A wheel draws its value through the skin.
    UI::PitchWheel shown(nullptr);
    shown.setSkin(&drawn);
    shown.setSize(12, 100);
    shown.showValue(0.8f);
    // Forgets what was drawn before, so the count below belongs to this one paint.
    drawn.reset();
    juce::Graphics g(image);
    shown.paintEntireComponent(g, false);
    ASSERT_EQ(drawn.wheels.count, 1);
    EXPECT_FLOAT_EQ(drawn.wheels.last.value, 0.8f);
}
