/*
 * Runs the skin's drawing operations through one shared table and checks rules that hold for each
 * entry. A draw has to leave clip, font, colour and transform as they were, has to paint nothing
 * into empty or negative bounds, and has to give the same image however the size is split between
 * editor height and pixel scale. Each table entry builds a fresh record from the given bounds and
 * hover, and borrows components and values from a Widgets object that the test keeps alive. A new
 * operation gets all three checks by being added to the table.
 */
#include "SkinCanvas.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"

#include <functional>

namespace Korvel::UI::Testing
{
namespace
{
// The components some operations read, with one visualised value each.
struct Widgets
{
    // Values are set without notification, so no listener callbacks are sent while the widgets are
    // being prepared.
    Widgets()
    {
        button.setName("On");
        button.setToggleState(true, juce::dontSendNotification);
        knob.setRange(0.0, 1.0);
        knob.setValue(0.3, juce::dontSendNotification);
        // A linear JUCE slider turns values into positions using its own laid-out size, so it
        // needs bounds even though it is never shown. The area to draw into comes separately, from
        // the record.
        slider.setBounds(0, 0, 200, 40);
        slider.setRange(0.0, 1.0);
        slider.setValue(0.6, juce::dontSendNotification);
        verticalSlider.setBounds(0, 0, 40, 200);
        verticalSlider.setRange(0.0, 1.0);
        verticalSlider.setValue(0.6, juce::dontSendNotification);
        // JUCE keeps item ID 0 for no selection, so IDs start at 1.
        box.addItem("Item", 1);
        box.setSelectedId(1, juce::dontSendNotification);
    }

    juce::TextButton button;
    juce::Slider knob{juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox};
    juce::Slider slider{juce::Slider::LinearBar, juce::Slider::NoTextBox};
    juce::Slider verticalSlider{juce::Slider::LinearBarVertical, juce::Slider::NoTextBox};
    juce::ComboBox box;
    std::shared_ptr<Icon> icon = std::make_shared<RecordingIcon>();
    // Records hold a plain pointer to this array, so the widgets must outlive the draw call that
    // uses them.
    const float values[2]{0.4f, 0.8f};
};

// Works for any record type with these four members. Whatever it does not set keeps the record's
// defaults, and the callers below fill in what their operation needs. Click sits halfway, so that
// state is neither off nor full.
template <typename Record>
Record filled(juce::Rectangle<float> bounds, float hover)
{
    Record data;
    data.bounds = bounds;
    data.colour = toJuceColour(Colors::blue);
    data.hover = hover;
    data.click = 0.5f;
    return data;
}

using Operation = std::function<void(DefaultSkin&, juce::Graphics&, Widgets&, juce::Rectangle<float>, float hover)>;

// The button is on, so of the two texts the second one is drawn. The count has to match the length
// of the values array.
ButtonSkinData buttonRecord(Widgets& w, juce::Rectangle<float> bounds, float hover)
{
    auto data = filled<ButtonSkinData>(bounds, hover);
    data.button = &w.button;
    data.numValues = 2;
    data.values = w.values;
    data.texts = {"Off", "On"};
    return data;
}

// The slider is passed apart from the widgets, so the knob and both linear sliders share this
// helper and the widgets supply only the values.
SliderSkinData sliderRecord(Widgets& w, juce::Slider& slider, juce::Rectangle<float> bounds, float hover)
{
    auto data = filled<SliderSkinData>(bounds, hover);
    data.slider = &slider;
    data.numValues = 2;
    data.values = w.values;
    return data;
}

// Every drawing operation of the skin, each with a record that makes it draw.
const std::vector<std::pair<const char*, Operation>>& everyOperation()
{
    // Built once, on the first call, and shared by the tests. The lambdas capture nothing and make
    // a new record on each call, because a draw may write to its record: drawing an increment
    // button, for one, sets the kind to 1, and that must not carry over.
    static const std::vector<std::pair<const char*, Operation>> operations{
        {"background", [](auto& s, auto& g, auto&, auto b, auto) { s.drawBackground(g, b); }},
        {"section",
         [](auto& s, auto& g, auto&, auto b, auto h) {
             auto d = filled<ContainerSkinData>(b, h);
             s.drawSection(g, d);
         }},
        {"section with a path",
         [](auto& s, auto& g, auto&, auto b, auto h) {
             auto d = filled<ContainerSkinData>(b, h);
             // isEmpty() is also true for a negative width or height, so zero and negative sizes
             // both reach the skin with an empty path.
             if (!b.isEmpty())
                 d.path.addEllipse(b);
             s.drawSection(g, d);
         }},
        {"draggable",
         [](auto& s, auto& g, auto&, auto b, auto h) {
             auto d = filled<ContainerSkinData>(b, h);
             s.drawDraggable(g, d);
         }},
        {"slot",
         [](auto& s, auto& g, auto&, auto b, auto h) {
             // A real colour is given because the slot draws its strip only when it has one.
             SlotSkinData d{b, toJuceColour(Colors::orange), h};
             s.drawSlot(g, d);
         }},
        {"box",
         [](auto& s, auto& g, auto&, auto b, auto h) {
             auto d = filled<ContainerSkinData>(b, h);
             s.drawBox(g, d);
         }},
        {"button",
         [](auto& s, auto& g, auto& w, auto b, auto h) {
             auto d = buttonRecord(w, b, h);
             s.drawButton(g, d);
         }},
        {"button with an icon",
         [](auto& s, auto& g, auto& w, auto b, auto h) {
             auto d = buttonRecord(w, b, h);
             d.icons = {w.icon};
             s.drawButton(g, d);
         }},
        {"trigger button",
         [](auto& s, auto& g, auto& w, auto b, auto h) {
             auto d = buttonRecord(w, b, h);
             s.drawTriggerButton(g, d);
         }},
        {"increment button",
         [](auto& s, auto& g, auto& w, auto b, auto h) {
             auto d = buttonRecord(w, b, h);
             s.drawIncrementButton(g, d);
         }},
        {"button modulation",
         [](auto& s, auto& g, auto& w, auto b, auto h) {
             auto d = buttonRecord(w, b, h);
             s.drawButtonModulation(g, d);
         }},
        {"radio button",
         [](auto& s, auto& g, auto&, auto b, auto h) {
             auto d = filled<RadioSkinData>(b, h);
             d.texts = {"A", "B", "C"};
             d.selectedPosition = 1.0f;
             s.drawRadioButton(g, d);
         }},
        {"page selector",
         [](auto& s, auto& g, auto&, auto b, auto h) {
             auto d = filled<RadioSkinData>(b, h);
             // The page selector is the radio button drawn as kind 2, whose highlight is not
             // inset.
             d.kind = 2;
             d.texts = {"A", "B"};
             s.drawRadioButton(g, d);
         }},
        {"knob",
         [](auto& s, auto& g, auto& w, auto b, auto h) {
             auto d = sliderRecord(w, w.knob, b, h);
             s.drawKnob(g, d);
         }},
        {"knob modulation",
         [](auto& s, auto& g, auto& w, auto b, auto h) {
             auto d = sliderRecord(w, w.knob, b, h);
             s.drawKnobModulation(g, d);
         }},
        {"vertical slider",
         [](auto& s, auto& g, auto& w, auto b, auto h) {
             auto d = sliderRecord(w, w.verticalSlider, b, h);
             s.drawVerticalSlider(g, d);
         }},
        {"vertical slider modulation",
         [](auto& s, auto& g, auto& w, auto b, auto h) {
             auto d = sliderRecord(w, w.verticalSlider, b, h);
             s.drawVerticalSliderModulation(g, d);
         }},
        {"horizontal slider",
         [](auto& s, auto& g, auto& w, auto b, auto h) {
             auto d = sliderRecord(w, w.slider, b, h);
             s.drawHorizontalSlider(g, d);
         }},
        {"horizontal slider with an icon",
         [](auto& s, auto& g, auto& w, auto b, auto h) {
             auto d = sliderRecord(w, w.slider, b, h);
             d.icon = w.icon;
             s.drawHorizontalSlider(g, d);
         }},
        {"horizontal slider modulation",
         [](auto& s, auto& g, auto& w, auto b, auto h) {
             auto d = sliderRecord(w, w.slider, b, h);
             s.drawHorizontalSliderModulation(g, d);
         }},
        {"combo box",
         [](auto& s, auto& g, auto& w, auto b, auto h) {
             auto d = filled<ComboBoxSkinData>(b, h);
             d.comboBox = &w.box;
             s.drawComboBox(g, d);
         }},
        {"popup menu background",
         [](auto& s, auto& g, auto&, auto b, auto h) {
             auto d = filled<ContainerSkinData>(b, h);
             s.drawPopupMenuBackground(g, d);
         }},
        {"popup menu item",
         [](auto& s, auto& g, auto&, auto b, auto h) {
             auto d = filled<PopupMenuItemSkinData>(b, h);
             d.itemText = "Item";
             d.itemColour = toJuceColour(Colors::orange);
             d.hasSubMenu = true;
             s.drawPopupMenuItem(g, d);
         }},
        {"filter point",
         [](auto& s, auto& g, auto&, auto b, auto h) {
             auto d = filled<ContainerSkinData>(b, h);
             s.drawFilterPoint(g, d);
         }},
        {"value visualizer background",
         [](auto& s, auto& g, auto&, auto b, auto h) {
             auto d = filled<ValueVisualizerSkinData>(b, h);
             s.drawValueVisualizerBackground(g, d);
         }},
        {"value visualizer",
         [](auto& s, auto& g, auto& w, auto b, auto h) {
             auto d = filled<ValueVisualizerSkinData>(b, h);
             d.numValues = 2;
             d.values = w.values;
             // Both values, 0.4 and 0.8, lie below this maximum.
             d.maximum = 1.0f;
             s.drawValueVisualizer(g, d);
         }},
        {"white key",
         [](auto& s, auto& g, auto&, auto b, auto h) { s.drawKeyboardKey(g, filled<KeyboardSkinData>(b, h)); }},
        {"black key",
         [](auto& s, auto& g, auto&, auto b, auto h) {
             auto d = filled<KeyboardSkinData>(b, h);
             d.isBlack = true;
             s.drawKeyboardKey(g, d);
         }},
        {"wheel",
         [](auto& s, auto& g, auto&, auto b, auto h) {
             auto d = filled<WheelSkinData>(b, h);
             d.value = 0.3f;
             s.drawWheels(g, d);
         }},
    };
    return operations;
}
} // namespace

TEST(DefaultSkinEveryOperation, LeavesTheGraphicsStateAsItFoundIt)
{
    Widgets widgets;
    for (const auto& [name, operation] : everyOperation())
    {
        SCOPED_TRACE(name);
        SkinCanvas canvas(220, 130);
        auto& g = canvas.graphics();
        // Each piece of state is moved off its default first, since a draw that reset it to the
        // default would otherwise go unnoticed.
        g.reduceClipRegion(5, 5, 200, 110);
        g.addTransform(juce::AffineTransform::translation(3.0f, 2.0f));
        const juce::Font font(17.0f, juce::Font::italic);
        g.setFont(font);
        g.setColour(juce::Colours::red);
        // Read after the translation, so it is in shifted coordinates: the clip set at (5, 5) is
        // reported from (2, 3), with its size still 200 by 110.
        const auto clip = g.getClipBounds();

        operation(canvas.skin(), g, widgets, {10.0f, 10.0f, 160.0f, 80.0f}, 1.0f);

        EXPECT_EQ(g.getClipBounds(), clip);
        EXPECT_TRUE(g.getCurrentFont() == font);
        // Current colour and transform: a plain fill lands red, shifted by (3, 2).
        g.fillRect(200, 100, 2, 2);
        // The fill covers pixels 203 to 204 by 102 to 103. That is inside the clip, which ends at
        // x 205 and y 115, and clear of the operation's own bounds, which end at x 173 and y 92
        // after the shift.
        EXPECT_EQ(canvas.at(203, 102), juce::Colours::red);
        EXPECT_EQ(canvas.at(204, 103), juce::Colours::red);
    }
}

TEST(DefaultSkinEveryOperation, EmptyOrNegativeBoundsDrawNothing)
{
    Widgets widgets;
    for (const auto& [name, operation] : everyOperation())
        for (const auto& bounds : {juce::Rectangle<float>(40.0f, 40.0f, 0.0f, 0.0f),
                                   juce::Rectangle<float>(40.0f, 40.0f, 50.0f, 0.0f),
                                   juce::Rectangle<float>(40.0f, 40.0f, -30.0f, 20.0f),
                                   juce::Rectangle<float>(40.0f, 40.0f, 20.0f, -30.0f)})
        {
            SCOPED_TRACE(testing::Message() << name << " " << bounds.toString());
            SkinCanvas canvas(100, 100);
            // Full hover is the harder case: growing by 0.75 on each side, as a button's icon
            // does, would turn a width of 0 into 1.5 and leave a mark.
            operation(canvas.skin(), canvas.graphics(), widgets, bounds, 1.0f);
            EXPECT_TRUE(canvas.isUntouched());
        }
}

TEST(DefaultSkinEveryOperation, PixelScaleOnlyChangesHowTheSizeIsReached)
{
    // An editor half as high drawn at pixel scale 2 is the same image as the full one at scale 1.
    Widgets widgets;
    for (const auto& [name, operation] : everyOperation())
    {
        SCOPED_TRACE(name);
        // Canvas size, unit and bounds are the same for both, and only the pixel scale in the last
        // argument differs. A size taken from the editor height without the scale would come out
        // different here.
        SkinCanvas logical(220, 130, 2.0f, 1.0f);
        SkinCanvas physical(220, 130, 2.0f, 2.0f);
        operation(logical.skin(), logical.graphics(), widgets, {10.0f, 10.0f, 160.0f, 80.0f}, 0.5f);
        operation(physical.skin(), physical.graphics(), widgets, {10.0f, 10.0f, 160.0f, 80.0f}, 0.5f);
        // Two blank images would also compare equal, so this makes sure that the operation drew
        // something. It also catches a table entry whose record lacks what its operation needs.
        EXPECT_FALSE(logical.isUntouched());
        EXPECT_TRUE(sameImage(logical.pixels(), physical.pixels()));
    }
}
} // namespace Korvel::UI::Testing
