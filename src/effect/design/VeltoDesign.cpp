/*
 * Builds the tree of nested containers that describes the whole interface, from pages down to
 * single controls bound to parameters. The constructor runs three build steps that hand finished
 * containers on through members; later steps move those members out, so the steps depend on their
 * order. Small helper functions take a container by value and return the changed one, which lets a
 * layout be written from the inside out. Every control is created with the design itself as the
 * tag helper, so the order of creation also numbers the control tags. Titles serve twice, as
 * screen labels and as stages of the parameter paths, and colours spread from a container to its
 * uncoloured descendants.
 */
#include "effect/design/VeltoDesign.h"

#include "effect/design/CascadeVisualizer.h"
#include "effect/engine/VeltoParamEnum.h"
#include "ui/layout/Box.h"
#include "ui/layout/Colors.h"
#include "ui/layout/ControlType.h"
#include "ui/layout/Draggable.h"
#include "ui/layout/Page.h"
#include "ui/layout/Placeholder.h"
#include "ui/layout/Section.h"

#include <string>
#include <utility>
#include <vector>

using namespace Korvel::UI;
using Parameter = VeltoDesign::Parameter;
using ParameterMap = Container::ParameterMap;

namespace
{
// Setters that return the changed copy, so that each container reads as one expression.
Container titled(Container c, std::string title)
{
    // The string was taken by value, so a literal or a temporary ends up in the container without
    // a second copy.
    c.title = std::move(title);
    // Returning a by-value parameter moves it implicitly, so a chain of these setters carries the
    // subtree along instead of copying it at each step.
    return c;
}

Container titleHidden(Container c)
{
    // Only the display is switched off. The title text stays in the container and still counts as
    // a path stage unless noPathStage is applied too.
    c.showTitle = false;
    return c;
}

Container weighted(Container c, float weight)
{
    // A weight is a share relative to the siblings in the same row or column, not a size, so
    // changing one changes the room left for the others.
    c.weight = weight;
    return c;
}

Container noMargins(Container c)
{
    // Clears all four sides; pages that should lose just one side set that field directly instead.
    c.marginLeft = c.marginRight = c.marginTop = c.marginBottom = false;
    return c;
}

// The title names the container on screen but adds no stage to the destination menus.
Container noPathStage(Container c)
{
    c.titleHiddenInPaths = true;
    return c;
}

// Takes the colour unless it has its own, and passes it to every uncoloured descendant.
Container coloured(Container c, Color colour)
{
    // An own colour wins here, which is why a nested container that must differ is coloured before
    // its parent is.
    if (!c.color.isSet) c.color = colour;
    // Runs even when the container kept its own colour, and hands down the colour passed in, not
    // the one kept. The descendants must already be attached to be reached by this call.
    c.onColorChanged(colour);
    return c;
}

Container placeholder(float weight)
{
    // Takes up room without a control, so it creates no tag. Equal placeholders on both sides of
    // an item centre it.
    return weighted(Placeholder(), weight);
}

// The given items in order, each moved in when given as a temporary or std::move (a braced list of
// containers would copy every one, and with it the whole subtree below it). Braces keep the items made
// left to right, which numbers the control tags in reading order.
template <typename T> class InOrder
{
public:
    // Accepts any mix of temporaries, moved and named items. A named item passed without std::move
    // is copied and stays usable, which the mix section on the first page relies on.
    template <typename... Items> InOrder(Items&&... items)
    {
        // Room for every item is made up front, so no reallocation moves the earlier containers
        // while the later ones are added. The comma fold then appends strictly from left to right.
        all.reserve(sizeof...(items));
        (all.push_back(std::forward<Items>(items)), ...);
    }
    // Works on expiring lists only, because it empties the list it converts. A list kept in a
    // named variable needs std::move before it can be passed as a vector.
    operator std::vector<T>() && { return std::move(all); }

private:
    std::vector<T> all;
};
using Children = InOrder<Container>;
using Lines = InOrder<Container::Line>;

// One row or column with its own share of the parent, for layouts where the lines differ in
// weight. Whether it becomes a row or a column is decided by the call that receives it.
Container::Line line(float weight, std::vector<Container> children)
{
    Container::Line l;
    l.weight = weight;
    return std::move(l).with(std::move(children));
}

// A plain container holding a control of tag T bound to one parameter.
template <typename T> Container control(ControlTypeHelper* tags, Parameter parameter)
{
    // The helper gives the control its tag at this point, so calling this earlier or later than
    // another control changes the numbering. Displays that follow several parameters pass a
    // ParameterMap to withControl directly.
    return Container().withControl<T>(tags, parameter);
}

// The title is fixed text given by the caller, so short labels such as "Freq" can repeat in many
// blocks; the enclosing titles tell them apart in the paths.
Container titledKnob(ControlTypeHelper* tags, std::string title, Parameter parameter)
{
    return titled(control<ControlType::Knob>(tags, parameter), std::move(title));
}

// An empty list leaves `value` as the only operand. A filled list names several accepted values,
// as the LFO page does for its two synced modes.
Korvel::ParameterCondition condition(Parameter parameter, std::int32_t type, float value,
                                     std::vector<float> values = {})
{
    // Brace initialisation fills the fields by position, so this order has to match the
    // declaration of ParameterCondition.
    return {parameter, type, value, std::move(values)};
}

Parameter shifted(Parameter parameter, unsigned long by)
{
    // Plain index arithmetic on the enumeration: the result is right only where the parameters are
    // laid out at a fixed distance. The parameter must hold a value, as it is dereferenced without
    // a check.
    return *parameter + by;
}

// An effect block of the feedback chain: `id` is its value in "FeedbackEffects" and its chain index.
Container effectBlock(std::string title, Parameter state, unsigned long id, Color colour)
{
    // The title stays visible here, unlike on most sections, and is also the block's stage in the
    // paths.
    Container block = titled(Draggable(), std::move(title));
    block.color = colour;
    block.activationParameter = state;
    // The ids run from 0 to 12 and each is used once. They are independent of the order in which
    // the blocks are built or listed, so moving code around must not renumber them.
    block.slotIndex = id;
    return std::move(block).withActivationCondition(
        condition(state, Korvel::ParameterCondition::Equal, 1.0f));
}

// The display and the knobs are bound to the same parameters, so either can change what the other
// shows. The knobs are built as an argument, before this body runs, so their tags come before the
// display's although the display sits above them.
Container filterBlock(ControlTypeHelper* tags, Container block, float controlsWeight, ParameterMap band,
                      std::vector<Container> knobs)
{
    // The map keys give each parameter its role in the display: 0 for frequency, 1 for resonance
    // and, where the filter has one, 2 for gain.
    Container display = titleHidden(Container().withControl<ControlType::Filter>(tags, std::move(band)));
    // The display row has weight 1 and the knob row the given weight, so a controlsWeight below 1
    // leaves the larger part to the display.
    return std::move(block).withRows(
        Lines{line(1.0f, Children{std::move(display)}), line(controlsWeight, std::move(knobs))});
}
} // namespace

// After construction the finished tree lives in `stack` alone; the section, block and page members
// used on the way have been moved from.
VeltoDesign::VeltoDesign()
{
    // Has to come first, since the effect step takes over the mix section and the delay page made
    // here. The modulation step uses neither, but moving it would renumber the control tags.
    buildMainPage();
    buildEffectBlocks();
    buildModulationPages();

    // The main pages go above the modulation pages in one column. Both sides page independently,
    // so any modulation page can be open beside either main page.
    stack = noMargins(titleHidden(Page()))
                .withColumn(Children{noMargins(std::move(mainPages)), std::move(modulationPages)});
}

// Fills the four sections from left to right as they appear on the page except for the input gain,
// which is built last and placed first. The mix section is left intact in its member for
// buildEffectBlocks.
void VeltoDesign::buildMainPage()
{
    // Converts the design to its ControlTypeHelper base once, so the calls below need no cast.
    ControlTypeHelper* tags = this;

    {
        // The shares on this page are 0.6 for the input gain, 1.9 for this section and 5.0 for the
        // delay, next to the mix section's own weight.
        Container section = weighted(titled(Section(), "Input Filter"), 1.9f);
        section.color = Colors::green;
        // Names the parameter that switches the section on and off. The condition below ties the
        // section's contents to that parameter being 1.
        section.activationParameter = VeltoParamEnum::InputFilterState;
        section = std::move(section).withActivationCondition(
            condition(VeltoParamEnum::InputFilterState, Korvel::ParameterCondition::Equal, 1.0f));

        // One response display for both input filters, one map per filter.
        Container display = Container().withControl<ControlType::Filter>(
            tags, ParameterMap{{0ul, VeltoParamEnum::InputHighPassFrequency},
                               {1ul, VeltoParamEnum::InputHighPassResonance}});
        // The second withControl call works on the same container, so the low pass parameters join
        // the high pass ones in a single display instead of making a second one.
        display = titleHidden(std::move(display).withControl<ControlType::Filter>(
            tags, ParameterMap{{0ul, VeltoParamEnum::InputLowPassFrequency},
                               {1ul, VeltoParamEnum::InputLowPassResonance}}));
        // The title is never drawn and adds no path stage, so both "Freq" knobs are found directly
        // under "Input Filter" in the paths.
        Container highPass =
            noPathStage(titleHidden(titled(Box(), "High Pass Filter")))
                .withRow(Children{titledKnob(tags, "Freq", VeltoParamEnum::InputHighPassFrequency),
                                  titledKnob(tags, "Res", VeltoParamEnum::InputHighPassResonance)});
        Container lowPass =
            noPathStage(titleHidden(titled(Box(), "Low Pass Filter")))
                .withRow(Children{titledKnob(tags, "Freq", VeltoParamEnum::InputLowPassFrequency),
                                  titledKnob(tags, "Res", VeltoParamEnum::InputLowPassResonance)});
        // The display row gets 1.5 parts against 1 for the knobs, that is 60 percent of the
        // section's height. Both filter boxes share the lower row.
        inputFilterSection =
            std::move(section).withRows(Lines{line(1.5f, Children{std::move(display)}),
                                              line(1.0f, Children{std::move(highPass), std::move(lowPass)})});
    }

    {
        Container section = weighted(titleHidden(titled(Section(), "Delay")), 5.0f);
        // Set before the children are attached, so they take the blue as they are added and no
        // later colouring pass is needed.
        section.color = Colors::blue;

        // One control follows two parameters: key 0 carries the shifter amount and key 1 its
        // on/off state. The keys, not the order in the map, tell the display which is which.
        Container cascade =
            weighted(titleHidden(Box()), 1.2f)
                .withRow(Children{noMargins(titleHidden(Container().withControl<CascadeVisualizer>(
                    tags, ParameterMap{{0ul, VeltoParamEnum::CascadeShifter},
                                       {1ul, VeltoParamEnum::CascadeShifterOnOff}})))});

        // The controls are created in named variables before their box, so their tags follow the
        // order of these statements and not the nesting.
        Container interpolation =
            titleHidden(control<ControlType::VerticalRadioButton>(tags, VeltoParamEnum::InterpolationMode));
        Container inertiaKnob =
            weighted(titleHidden(control<ControlType::Knob>(tags, VeltoParamEnum::Inertia)), 1.3f);
        Container inertia = noPathStage(titled(Box(), "Inertia"))
                                .withRow(Children{std::move(interpolation), std::move(inertiaKnob)});

        Container syncMode =
            titleHidden(control<ControlType::VerticalRadioButton>(tags, VeltoParamEnum::SyncMode));
        // SyncMode "Free" (0) shows the free time, "Sync" (1) the synced time in the same place.
        Container freeTime =
            weighted(titleHidden(control<ControlType::Knob>(tags, VeltoParamEnum::FreeTime)), 1.5f);
        // An alternative is not a child: it takes the place of its owner and shares its room, so
        // it needs no weight of its own.
        freeTime.alternatives.push_back(
            titleHidden(control<ControlType::Knob>(tags, VeltoParamEnum::SyncTime)));
        // The value of this parameter picks what is shown, 0 the container itself and 1 the first
        // alternative. With only two modes, no index table is needed.
        freeTime.alternativeParameter = VeltoParamEnum::SyncMode;
        Container offset = titledKnob(tags, "Offset", VeltoParamEnum::TimeOffset);
        Container time = weighted(noPathStage(titled(Box(), "Time")), 1.5f)
                             .withRow(Children{std::move(syncMode), std::move(freeTime), std::move(offset)});

        Container pingPongMode =
            titleHidden(control<ControlType::VerticalRadioButton>(tags, VeltoParamEnum::PingPongMode));
        Container pingPongStereo =
            weighted(titleHidden(control<ControlType::Knob>(tags, VeltoParamEnum::PingPongStereo)), 1.3f);
        // Only this box can be switched off by itself; its siblings for inertia and time carry no
        // activation parameter.
        Container pingPong = noPathStage(titled(Box(), "Ping Pong"));
        pingPong.activationParameter = VeltoParamEnum::PingPongState;
        pingPong = std::move(pingPong)
                       .withActivationCondition(
                           condition(VeltoParamEnum::PingPongState, Korvel::ParameterCondition::Equal, 1.0f))
                       .withRow(Children{std::move(pingPongMode), std::move(pingPongStereo)});

        // Wraps the three boxes in one untitled container so that the cascade above and this row
        // become the two items of the section's column. Without margins the wrapper leaves no
        // extra border around them.
        Container settings = noMargins(titleHidden(Container()))
                                 .withRow(Children{std::move(inertia), std::move(time), std::move(pingPong)});
        delaySection = std::move(section).withColumn(Children{std::move(cascade), std::move(settings)});
    }

    {
        // No title of its own, title row kept: the slider is labelled with the parameter's name.
        Container feedbackSlider = control<ControlType::VerticalSlider>(tags, VeltoParamEnum::Feedback);
        // Coloured before the section is, so they stay blue and red inside the white section.
        Container freeze = coloured(
            weighted(titleHidden(control<ControlType::ToggleButton>(tags, VeltoParamEnum::Freeze)), 0.2f),
            Colors::blue);
        Container feedback = noMargins(titleHidden(Container()))
                                 .withColumn(Children{std::move(feedbackSlider), std::move(freeze)});
        // Titled explicitly, whereas the feedback slider next to it relies on its parameter's
        // name. Both keep their title row, so the two sliders start at the same height.
        Container dryWetSlider =
            titled(control<ControlType::VerticalSlider>(tags, VeltoParamEnum::DryWet), "Dry/Wet");
        Container kill = coloured(
            weighted(titleHidden(control<ControlType::TriggerButton>(tags, VeltoParamEnum::Kill)), 0.2f),
            Colors::red);
        Container dryWet = noMargins(titleHidden(Container()))
                               .withColumn(Children{std::move(dryWetSlider), std::move(kill)});
        // Half-weight placeholders at the left and right keep the two slider columns together in
        // the middle.
        Container section = weighted(titleHidden(titled(Section(), "Mix")), mixSectionWeight)
                                .withRow(Children{placeholder(0.5f), std::move(feedback), std::move(dryWet),
                                                  placeholder(0.5f)});
        // Coloured after the row is attached, so the white has to travel down: the sliders take
        // it, while the freeze and kill buttons already have a colour and keep it.
        mixSection = coloured(std::move(section), Colors::white);
    }

    {
        // The section keeps its title visible, as the slider inside has its own title hidden.
        Container section = weighted(titled(Section(), "Input Gain"), 0.6f);
        section.color = Colors::green;
        inputGainSection = std::move(section).withRow(
            Children{placeholder(0.1f),
                     titleHidden(control<ControlType::VerticalSlider>(tags, VeltoParamEnum::InputGain)),
                     placeholder(0.1f)});
    }

    // The delay section inside is also titled "Delay" and stays a stage. If the page counted as
    // well, its parameters would be listed under "Delay" twice, and the input filter's would
    // appear to belong to the delay.
    Container page = noPathStage(titleHidden(titled(Page(), "Delay")));
    page.marginBottom = false;
    // The mix section shows on the "Feedback FXs" page as well: copied here, moved there.
    delayPage = std::move(page).withRow(Children{std::move(inputGainSection), std::move(inputFilterSection),
                                                 std::move(delaySection), mixSection});
}

// Builds the thirteen blocks of the feedback chain, arranges them in slots, and then closes the
// upper half of the interface by joining both main pages. It consumes mixSection and delayPage, so
// buildMainPage must have run and this can run only once.
void VeltoDesign::buildEffectBlocks()
{
    ControlTypeHelper* tags = this;

    // The number passed to effectBlock is the chain index, so the blocks here appear in an order
    // unrelated to their position in the chain.
    frequencyShifterBlock =
        effectBlock("Frequency Shifter", VeltoParamEnum::ShifterFrequencyState, 4, Colors::yellow)
            .withRow(Children{
                placeholder(0.5f),
                titleHidden(control<ControlType::VerticalSlider>(tags, VeltoParamEnum::ShifterFrequency)),
                placeholder(0.5f)});

    // Two sliders share the width, so the side placeholders are smaller, 0.3 each instead of the
    // 0.5 used around a single slider.
    dustBlock =
        effectBlock("Dust", VeltoParamEnum::DustState, 1, Colors::green)
            .withRow(Children{
                placeholder(0.3f),
                titled(control<ControlType::VerticalSlider>(tags, VeltoParamEnum::DustDensity), "Density"),
                titled(control<ControlType::VerticalSlider>(tags, VeltoParamEnum::DustGain), "Gain"),
                placeholder(0.3f)});

    {
        // The nested containers below put the threshold knob in the upper half and the other two
        // side by side beneath it.
        Container threshold = titledKnob(tags, "Threshold", VeltoParamEnum::FeedbackGateThreshold);
        // Untitled with its title row kept: an empty row above the attack and release knobs.
        Container times =
            Container().withRow(Children{titledKnob(tags, "Attack", VeltoParamEnum::FeedbackGateAttack),
                                         titledKnob(tags, "Release", VeltoParamEnum::FeedbackGateRelease)});
        Container knobs =
            titleHidden(Container()).withColumn(Children{std::move(threshold), std::move(times)});
        // Its weight of 0.15 equals the placeholder at the left of the block, which keeps the
        // knobs centred although only one side holds a meter.
        Container level = weighted(
            titleHidden(control<ControlType::ValueVisualizer>(tags, VeltoParamEnum::FeedbackGateVisualizer)),
            0.15f);
        gateBlock = effectBlock("Gate", VeltoParamEnum::FeedbackGateState, 2, Colors::green)
                        .withRow(Children{placeholder(0.15f), std::move(knobs), std::move(level)});
    }

    // The upper knob gets the smaller weight, so the gain knob below is the prominent one.
    // Bitcrush and pitch shifter use the same 0.66 proportion.
    utilityBlock =
        effectBlock("Utility", VeltoParamEnum::FeedbackUtilityState, 8, Colors::white)
            .withColumn(Children{weighted(titledKnob(tags, "Pan", VeltoParamEnum::FeedbackUtilityPan), 0.66f),
                                 titledKnob(tags, "Gain", VeltoParamEnum::FeedbackUtilityGain)});

    // The four filter blocks share one weight constant, so their displays keep equal heights
    // whichever of them is on screen.
    highPassBlock =
        filterBlock(tags, effectBlock("High Pass Filter", VeltoParamEnum::HighPassState, 9, Colors::blue),
                    filterControlsWeight,
                    {{0ul, VeltoParamEnum::HighPassFrequency}, {1ul, VeltoParamEnum::HighPassResonance}},
                    Children{titledKnob(tags, "Freq", VeltoParamEnum::HighPassFrequency),
                             titledKnob(tags, "Res", VeltoParamEnum::HighPassResonance)});
    lowPassBlock =
        filterBlock(tags, effectBlock("Low Pass Filter", VeltoParamEnum::LowPassState, 10, Colors::blue),
                    filterControlsWeight,
                    {{0ul, VeltoParamEnum::LowPassFrequency}, {1ul, VeltoParamEnum::LowPassResonance}},
                    Children{titledKnob(tags, "Freq", VeltoParamEnum::LowPassFrequency),
                             titledKnob(tags, "Res", VeltoParamEnum::LowPassResonance)});
    bandPassBlock =
        filterBlock(tags, effectBlock("Band Pass Filter", VeltoParamEnum::BandPassState, 11, Colors::blue),
                    filterControlsWeight,
                    {{0ul, VeltoParamEnum::BandPassFrequency}, {1ul, VeltoParamEnum::BandPassResonance}},
                    Children{titledKnob(tags, "Freq", VeltoParamEnum::BandPassFrequency),
                             titledKnob(tags, "Res", VeltoParamEnum::BandPassResonance)});
    // The only filter block with a gain, hence a third map entry and a third knob. Leaving out the
    // map entry would leave the knob working but the display without the gain.
    peakFilterBlock =
        filterBlock(tags, effectBlock("Peak Filter", VeltoParamEnum::PeakFilterState, 12, Colors::blue),
                    filterControlsWeight,
                    {{0ul, VeltoParamEnum::PeakFilterFrequency},
                     {1ul, VeltoParamEnum::PeakFilterResonance},
                     {2ul, VeltoParamEnum::PeakFilterGain}},
                    Children{titledKnob(tags, "Freq", VeltoParamEnum::PeakFilterFrequency),
                             titledKnob(tags, "Res", VeltoParamEnum::PeakFilterResonance),
                             titledKnob(tags, "Gain", VeltoParamEnum::PeakFilterGain)});

    // The type list gets a narrow row of 0.3 above the amount knob. Neither shows a title, so the
    // block's own title is the only label.
    distortionBlock =
        effectBlock("Distortion", VeltoParamEnum::DistortionState, 0, Colors::red)
            .withColumn(Children{
                weighted(
                    titleHidden(control<ControlType::DropdownList>(tags, VeltoParamEnum::DistortionType)),
                    0.3f),
                titleHidden(control<ControlType::Knob>(tags, VeltoParamEnum::DistortionAmount))});

    bitcrushBlock =
        effectBlock("Bitcrush", VeltoParamEnum::BitcrushState, 3, Colors::orange)
            .withColumn(
                Children{weighted(titledKnob(tags, "Downsample", VeltoParamEnum::BitcrushDownsample), 0.66f),
                         titledKnob(tags, "Bit Depth", VeltoParamEnum::BitcrushBitDepth)});

    pitchShifterBlock =
        effectBlock("Pitch Shifter", VeltoParamEnum::PitchShifterState, 5, Colors::yellow)
            .withColumn(Children{
                weighted(titledKnob(tags, "Grain Size", VeltoParamEnum::PitchShifterGrainSize), 0.66f),
                titledKnob(tags, "Pitch", VeltoParamEnum::PitchShifterPitch)});

    ringModulatorBlock =
        effectBlock("Ring Modulator", VeltoParamEnum::RingModulatorState, 6, Colors::mauve)
            .withRow(Children{
                placeholder(0.3f),
                titled(control<ControlType::VerticalSlider>(tags, VeltoParamEnum::RingModulatorFrequency),
                       "Frequency"),
                titled(control<ControlType::VerticalSlider>(tags, VeltoParamEnum::RingModulatorAmount),
                       "Amount"),
                placeholder(0.3f)});

    {
        // The placeholder below the radio buttons keeps them in the upper part of the column,
        // instead of stretching them over its full height.
        Container syncMode = noMargins(titleHidden(Container()))
                                 .withColumn(Children{titleHidden(control<ControlType::VerticalRadioButton>(
                                                          tags, VeltoParamEnum::FeedbackDelaySyncMode)),
                                                      placeholder(1.0f)});
        // "Free" (0) shows the free time, "Sync" (1) the synced time in the same place.
        Container time = weighted(titledKnob(tags, "Time", VeltoParamEnum::FeedbackDelayFreeTime), 2.0f);
        // Both knobs are titled "Time", so the label stays the same when the mode swaps one for
        // the other.
        time.alternatives.push_back(titledKnob(tags, "Time", VeltoParamEnum::FeedbackDelaySyncTime));
        time.alternativeParameter = VeltoParamEnum::FeedbackDelaySyncMode;
        // This block is also titled "Delay", but the "Feedback FXs" page above it is a path stage,
        // which separates its parameters from those of the main delay.
        delayBlock =
            effectBlock("Delay", VeltoParamEnum::FeedbackDelayState, 7, Colors::mauve)
                .withRows(Lines{
                    line(1.0f, Children{std::move(syncMode), std::move(time), placeholder(1.0f)}),
                    line(1.0f, Children{titledKnob(tags, "Feedback", VeltoParamEnum::FeedbackDelayFeedback),
                                        titledKnob(tags, "Dry/Wet", VeltoParamEnum::FeedbackDelayDryWet)})});
    }

    // Only weighted blocks make slots: five of the thirteen. Which block sits in which slot follows from
    // "FeedbackEffects" alone; the order here only decides which blocks count.
    std::vector<Container> blocks =
        Children{std::move(bitcrushBlock), std::move(distortionBlock), std::move(dustBlock),
                 std::move(frequencyShifterBlock), std::move(pitchShifterBlock)};
    // Loops over pointers so that the members themselves are moved from; a braced list of
    // containers would copy them. The eight blocks here and the five above add up to the thirteen.
    for (Container* unslotted : {&ringModulatorBlock, &delayBlock, &gateBlock, &utilityBlock, &highPassBlock,
                                 &lowPassBlock, &bandPassBlock, &peakFilterBlock})
    {
        // The weight must be cleared before the block is moved into the list, since the list is
        // what the slots are made from.
        unslotted->hasWeight = false;
        blocks.push_back(std::move(*unslotted));
    }
    // The weight 7.5 is the sum of the three sections left of the mix section on the "Delay" page,
    // 0.6 + 1.9 + 5.0. The mix column therefore gets the same share on both pages and stays put
    // when switching.
    Container slots = noMargins(weighted(titleHidden(Container()), 7.5f));
    // Holds the current arrangement of the blocks; the `slotIndex` set in effectBlock is what its
    // values refer to.
    slots.slotParameter = VeltoParamEnum::FeedbackEffects;
    slots = std::move(slots).withRow(std::move(blocks));

    // The same mix controls as on the "Delay" page; kept out of the parameter paths so that those
    // parameters are listed under that page only.
    Container mixColumn = noPathStage(noMargins(weighted(titleHidden(Section()), mixSectionWeight)));
    // Stronger than noPathStage, which would drop only a title and still list the parameters below
    // it a second time.
    mixColumn.hiddenInPaths = true;
    // The last use of the member, so it can be moved. Its copy on the "Delay" page was made from
    // the same controls, without creating new ones.
    mixColumn = std::move(mixColumn).withRow(Children{std::move(mixSection)});

    Container page = titleHidden(titled(Page(), "Feedback FXs"));
    // Matches the "Delay" page, so both pages end at the same height.
    page.marginBottom = false;
    feedbackEffectsPage = std::move(page).withRow(Children{std::move(slots), std::move(mixColumn)});

    mainPages = weighted(noPathStage(titleHidden(titled(Page(), "Velto"))), 1.5f);
    // The pages are moved in last, after both are complete. "Velto" is no path stage, so the paths
    // start at the section or page titles below it.
    mainPages.pages = Children{std::move(delayPage), std::move(feedbackEffectsPage)};
}

// Builds one page per modulation source, plus one page for both macros. The factories receive only
// the first slot's parameters and derive the other slots from them.
void VeltoDesign::buildModulationPages()
{
    // Each source has four slots of seven parameters, so 28 entries from its first destination
    // onwards are addressed. Raising this count needs matching entries in the enumeration, or the
    // extra slots would bind to whatever follows.
    constexpr unsigned long kSlots = 4;

    // The page has no colour of its own and is left out of the colouring below, because each macro
    // brings its own. It is no path stage either, as "Macro 1" and "Macro 2" already tell the
    // parameters apart.
    macrosPage =
        noPathStage(titleHidden(titled(Page(), "Macros")))
            .withRow(Children{
                noMargins(makeMacro("Macro 1", Colors::blue, VeltoParamEnum::Macro1, kSlots,
                                    VeltoParamEnum::Macro1Destination1, VeltoParamEnum::Macro1Amount1,
                                    VeltoParamEnum::Macro1Curve1, VeltoParamEnum::Macro1Polarity1,
                                    VeltoParamEnum::Macro1Stereo1, VeltoParamEnum::Macro1Multiplier1,
                                    VeltoParamEnum::Macro1Visualizer1)),
                noMargins(makeMacro("Macro 2", Colors::green, VeltoParamEnum::Macro2, kSlots,
                                    VeltoParamEnum::Macro2Destination1, VeltoParamEnum::Macro2Amount1,
                                    VeltoParamEnum::Macro2Curve1, VeltoParamEnum::Macro2Polarity1,
                                    VeltoParamEnum::Macro2Stereo1, VeltoParamEnum::Macro2Multiplier1,
                                    VeltoParamEnum::Macro2Visualizer1))});

    // All parameters have the same type, so two swapped arguments would still compile and bind the
    // wrong control. The order to keep is that of the makeLfoPage signature.
    lfo1Page = makeLfoPage(
        "Lfo 1", VeltoParamEnum::Lfo1Visualizer, VeltoParamEnum::Lfo1FreeRate, VeltoParamEnum::Lfo1SyncRate,
        VeltoParamEnum::Lfo1Curve, VeltoParamEnum::Lfo1Phase, VeltoParamEnum::Lfo1TimeOffset,
        VeltoParamEnum::Lfo1Smooth, VeltoParamEnum::Lfo1Waveform, VeltoParamEnum::Lfo1SyncMode,
        VeltoParamEnum::Lfo1NoTriplets, kSlots, VeltoParamEnum::Lfo1Destination1, VeltoParamEnum::Lfo1Amount1,
        VeltoParamEnum::Lfo1Curve1, VeltoParamEnum::Lfo1Polarity1, VeltoParamEnum::Lfo1Stereo1,
        VeltoParamEnum::Lfo1Multiplier1, VeltoParamEnum::Lfo1Visualizer1);
    lfo2Page = makeLfoPage(
        "Lfo 2", VeltoParamEnum::Lfo2Visualizer, VeltoParamEnum::Lfo2FreeRate, VeltoParamEnum::Lfo2SyncRate,
        VeltoParamEnum::Lfo2Curve, VeltoParamEnum::Lfo2Phase, VeltoParamEnum::Lfo2TimeOffset,
        VeltoParamEnum::Lfo2Smooth, VeltoParamEnum::Lfo2Waveform, VeltoParamEnum::Lfo2SyncMode,
        VeltoParamEnum::Lfo2NoTriplets, kSlots, VeltoParamEnum::Lfo2Destination1, VeltoParamEnum::Lfo2Amount1,
        VeltoParamEnum::Lfo2Curve1, VeltoParamEnum::Lfo2Polarity1, VeltoParamEnum::Lfo2Stereo1,
        VeltoParamEnum::Lfo2Multiplier1, VeltoParamEnum::Lfo2Visualizer1);
    lfo3Page = makeLfoPage(
        "Lfo 3", VeltoParamEnum::Lfo3Visualizer, VeltoParamEnum::Lfo3FreeRate, VeltoParamEnum::Lfo3SyncRate,
        VeltoParamEnum::Lfo3Curve, VeltoParamEnum::Lfo3Phase, VeltoParamEnum::Lfo3TimeOffset,
        VeltoParamEnum::Lfo3Smooth, VeltoParamEnum::Lfo3Waveform, VeltoParamEnum::Lfo3SyncMode,
        VeltoParamEnum::Lfo3NoTriplets, kSlots, VeltoParamEnum::Lfo3Destination1, VeltoParamEnum::Lfo3Amount1,
        VeltoParamEnum::Lfo3Curve1, VeltoParamEnum::Lfo3Polarity1, VeltoParamEnum::Lfo3Stereo1,
        VeltoParamEnum::Lfo3Multiplier1, VeltoParamEnum::Lfo3Visualizer1);

    // The first group of parameters shapes the follower itself; those after kSlots are its first
    // destination slot, in the same order as for the LFOs and macros.
    envelopeFollower1Page = makeEnvelopeFollowerPage(
        "Env 1", VeltoParamEnum::EnvelopeFollower1Visualizer, VeltoParamEnum::EnvelopeFollower1Gain,
        VeltoParamEnum::EnvelopeFollower1Curve, VeltoParamEnum::EnvelopeFollower1Attack,
        VeltoParamEnum::EnvelopeFollower1Release, kSlots, VeltoParamEnum::EnvelopeFollower1Destination1,
        VeltoParamEnum::EnvelopeFollower1Amount1, VeltoParamEnum::EnvelopeFollower1Curve1,
        VeltoParamEnum::EnvelopeFollower1Polarity1, VeltoParamEnum::EnvelopeFollower1Stereo1,
        VeltoParamEnum::EnvelopeFollower1Multiplier1, VeltoParamEnum::EnvelopeFollower1Visualizer1);
    envelopeFollower2Page = makeEnvelopeFollowerPage(
        "Env 2", VeltoParamEnum::EnvelopeFollower2Visualizer, VeltoParamEnum::EnvelopeFollower2Gain,
        VeltoParamEnum::EnvelopeFollower2Curve, VeltoParamEnum::EnvelopeFollower2Attack,
        VeltoParamEnum::EnvelopeFollower2Release, kSlots, VeltoParamEnum::EnvelopeFollower2Destination1,
        VeltoParamEnum::EnvelopeFollower2Amount1, VeltoParamEnum::EnvelopeFollower2Curve1,
        VeltoParamEnum::EnvelopeFollower2Polarity1, VeltoParamEnum::EnvelopeFollower2Stereo1,
        VeltoParamEnum::EnvelopeFollower2Multiplier1, VeltoParamEnum::EnvelopeFollower2Visualizer1);

    {
        ControlTypeHelper* tags = this;
        // A weight this small makes the level meter a thin strip beside the settings. The LFO and
        // envelope pages use the same 0.035.
        Container level = weighted(
            titleHidden(control<ControlType::ValueVisualizer>(tags, VeltoParamEnum::GateModulatorVisualizer)),
            0.035f);
        // Placeholders of equal weight above and below centre the flip button vertically.
        Container flip =
            weighted(titleHidden(Container()), 0.24f)
                .withColumn(Children{
                    placeholder(1.0f),
                    titleHidden(control<ControlType::ToggleButton>(tags, VeltoParamEnum::GateModulatorFlip)),
                    placeholder(1.0f)});
        // The placeholder at the right mirrors the 0.24 of the flip button, so the three knobs sit
        // in the middle. The box title is no path stage, since the page is already called "Gate".
        Container settings =
            noPathStage(titled(Box(), "Gate"))
                .withRow(Children{
                    std::move(flip), titledKnob(tags, "Threshold", VeltoParamEnum::GateModulatorThreshold),
                    titledKnob(tags, "Attack", VeltoParamEnum::GateModulatorAttack),
                    titledKnob(tags, "Release", VeltoParamEnum::GateModulatorRelease), placeholder(0.24f)});
        Container section =
            weighted(titleHidden(Section()), 1.5f).withRow(Children{std::move(level), std::move(settings)});
        // Put together here and not in a factory, as there is only one gate. The destination part
        // still comes from makeNodes, so its slots behave like those of the other sources.
        gatePage =
            titleHidden(titled(Page(), "Gate"))
                .withRow(Children{
                    std::move(section),
                    makeNodes("Gate", kSlots, VeltoParamEnum::GateModulatorDestination1,
                              VeltoParamEnum::GateModulatorAmount1, VeltoParamEnum::GateModulatorCurve1,
                              VeltoParamEnum::GateModulatorPolarity1, VeltoParamEnum::GateModulatorStereo1,
                              VeltoParamEnum::GateModulatorMultiplier1,
                              VeltoParamEnum::GateModulatorVisualizer1)});
    }

    // Done once the pages are complete, so that the colour also reaches the destination slots made
    // by makeNodes, which sets no colours itself.
    lfo1Page = coloured(std::move(lfo1Page), Colors::mauve);
    lfo2Page = coloured(std::move(lfo2Page), Colors::blue);
    lfo3Page = coloured(std::move(lfo3Page), Colors::green);
    envelopeFollower1Page = coloured(std::move(envelopeFollower1Page), Colors::yellow);
    envelopeFollower2Page = coloured(std::move(envelopeFollower2Page), Colors::red);
    gatePage = coloured(std::move(gatePage), Colors::white);

    // The order of these pages numbers the slot page selectors, which the saved state refers to.
    modulationPages = noMargins(titleHidden(titled(Page(), "Modulations")));
    // The first LFO is at position 0 and the macros are at 6. A new page placed anywhere but at
    // the end would shift those after it.
    modulationPages.pages = Children{std::move(lfo1Page),
                                     std::move(lfo2Page),
                                     std::move(lfo3Page),
                                     std::move(envelopeFollower1Page),
                                     std::move(envelopeFollower2Page),
                                     std::move(gatePage),
                                     std::move(macrosPage)};
}

// Makes the destination area shared by every modulation source: a section with one page per slot,
// each bound to its own seven parameters. `name` only forms the hidden title, and the parameters
// are those of the first slot.
Container VeltoDesign::makeNodes(const std::string& name, unsigned long slotCount, Parameter destination,
                                 Parameter amount, Parameter curve, Parameter polarity, Parameter stereo,
                                 Parameter multiplier, Parameter visualizer)
{
    ControlTypeHelper* tags = this;
    // Matches the seven parameter arguments: destination, amount, curve, polarity, stereo,
    // multiplier and visualizer. The enumeration must repeat them in the same layout for each
    // slot, so adding one there means changing this number as well.
    constexpr unsigned long kSlotStride = 7; // parameters per destination slot

    // Left out of the paths, so a slot is listed directly under its source and not under an extra
    // "destinations" level.
    Container nodes = noPathStage(titleHidden(titled(Section(), name + " destinations")));
    for (unsigned long k = 0; k < slotCount; ++k)
    {
        // For the third slot k is 2 and the offset is 14, so its amount is the first slot's amount
        // plus 14.
        const unsigned long by = kSlotStride * k;
        // Kept in a variable because it is used twice: by the dropdown that sets it and by the
        // condition that watches it.
        const Parameter slotDestination = shifted(destination, by);

        // Stays outside the body that carries the condition. Inside it, an empty slot would
        // disable the very list needed to choose a destination.
        Container dropdown = weighted(
            titled(control<ControlType::ParameterDropdownList>(tags, slotDestination), "Destination"), 1.4f);
        Container amountKnob = weighted(titledKnob(tags, "Amount", shifted(amount, by)), 2.8f);
        // The buttons run from multiplier through stereo to polarity, the reverse of the argument
        // order, which matters when matching them to the signature.
        Container buttons =
            noMargins(titleHidden(Container()))
                .withColumn(Children{
                    titleHidden(control<ControlType::ToggleButton>(tags, shifted(multiplier, by))),
                    titleHidden(control<ControlType::IncrementButton>(tags, shifted(stereo, by))),
                    titleHidden(control<ControlType::IncrementButton>(tags, shifted(polarity, by)))});
        Container curveSlider =
            weighted(titleHidden(control<ControlType::VerticalSlider>(tags, shifted(curve, by))), 0.8f);
        Container level =
            weighted(titleHidden(control<ControlType::ValueVisualizer>(tags, shifted(visualizer, by))), 0.4f);
        // Everything but the destination list is inactive until a destination is chosen.
        Container body = noMargins(weighted(titleHidden(Container()), 2.2f))
                             .withActivationCondition(
                                 condition(slotDestination, Korvel::ParameterCondition::NotEqual, 0.0f))
                             .withRow(Children{std::move(amountKnob), std::move(buttons),
                                               std::move(curveSlider), std::move(level)});

        // Page titles count from 1 while k counts from 0. The title is hidden on the page but
        // remains a path stage, so equal labels such as "Amount" differ by slot number.
        nodes.pages.push_back(titleHidden(titled(Page(), std::to_string(k + 1)))
                                  .withRow(Children{std::move(dropdown), std::move(body)}));
    }
    // A slotCount of 0 would give a section without pages. Weighting and colouring are left to the
    // caller.
    return nodes;
}

Container VeltoDesign::makeMacro(const std::string& name, Color colour, Parameter macro,
                                 unsigned long slotCount, Parameter destination, Parameter amount,
                                 Parameter curve, Parameter polarity, Parameter stereo, Parameter multiplier,
                                 Parameter visualizer)
{
    // Coloured first, so everything added below takes the macro's colour. The hidden title stays a stage
    // of the paths below it.
    Container area = coloured(titleHidden(titled(Container(), name)), colour);
    // The macro's own knob gets a section to itself and is created before the slots, so its tag
    // precedes all of theirs.
    Container knob = titleHidden(Section()).withRow(Children{control<ControlType::Knob>(this, macro)});
    // The destination area takes 2.8 parts beside the knob, as each macro gets only half of the
    // page's width and the slot needs most of it.
    return std::move(area).withRow(
        Children{std::move(knob), weighted(makeNodes(name, slotCount, destination, amount, curve, polarity,
                                                     stereo, multiplier, visualizer),
                                           2.8f)});
}

// Lays out the LFO's own controls above its destination slots. The names `lfoVisualizer` and
// `lfoCurve` belong to the LFO, while `visualizer` and `curve` belong to the first slot; mixing
// them up still compiles.
Container VeltoDesign::makeLfoPage(const std::string& name, Parameter lfoVisualizer, Parameter freeRate,
                                   Parameter syncRate, Parameter lfoCurve, Parameter phase,
                                   Parameter timeOffset, Parameter smooth, Parameter waveform,
                                   Parameter syncMode, Parameter noTriplets, unsigned long slotCount,
                                   Parameter destination, Parameter amount, Parameter curve,
                                   Parameter polarity, Parameter stereo, Parameter multiplier,
                                   Parameter visualizer)
{
    ControlTypeHelper* tags = this;

    // Given no weight here because it is alone in its line, and the line's 0.035 sets the width.
    Container level = titleHidden(control<ControlType::ValueVisualizer>(tags, lfoVisualizer));
    Container waveforms =
        weighted(titleHidden(control<ControlType::HorizontalRadioButton>(tags, waveform)), 0.35f);
    Container curveSlider = weighted(titleHidden(control<ControlType::VerticalSlider>(tags, lfoCurve)), 0.4f);
    // No Triplets only means something while the rate is synced ("Sync" or "Beat").
    Container mode =
        weighted(titleHidden(Container()), 1.4f)
            .withColumn(
                Children{titleHidden(control<ControlType::HorizontalRadioButton>(tags, syncMode)),
                         weighted(titleHidden(control<ControlType::ToggleButton>(tags, noTriplets)), 0.75f)
                             .withActivationCondition(condition(syncMode, Korvel::ParameterCondition::Equal,
                                                                1.0f, {1.0f, 2.0f}))});
    // "Free" (0) shows the free rate; "Sync" (1) and "Beat" (2) show the synced rate in its place.
    Container rate = titledKnob(tags, "Free Rate", freeRate);
    // Unlike on the delay time, the two knobs have different titles, so the label changes along
    // with the mode.
    rate.alternatives.push_back(titledKnob(tags, "Sync Rate", syncRate));
    rate.alternativeParameter = syncMode;
    // Maps the three modes to two knobs: modes 1 and 2 both lead to index 1, the synced rate.
    // Without the table, mode 2 would ask for a second alternative that was never added.
    rate.alternativeIndices = {0, 1, 1};
    Container box = titleHidden(Box()).withRow(
        Children{std::move(curveSlider), std::move(mode), std::move(rate), titledKnob(tags, "Phase", phase),
                 titledKnob(tags, "Offset", timeOffset), titledKnob(tags, "Smooth", smooth)});

    // Titled like the page around it, so it is kept out of the paths; otherwise "Lfo 1" would
    // appear there twice in a row.
    Container settings = noPathStage(weighted(titleHidden(titled(Section(), name)), 1.5f));
    // With Columns each line becomes a column: the thin meter at the left, then the waveform
    // buttons stacked above the box. Weight and title are set before, since this call fills the
    // existing container in place.
    settings.initWithLines(Lines{line(0.035f, Children{std::move(level)}),
                                 line(1.0f, Children{std::move(waveforms), std::move(box)})},
                           Container::Columns);

    // The page title is not drawn but is the stage that groups the source's parameters and slots
    // in the paths.
    return titleHidden(titled(Page(), name))
        .withRow(Children{std::move(settings), makeNodes(name, slotCount, destination, amount, curve,
                                                         polarity, stereo, multiplier, visualizer)});
}

// Same structure as the LFO page, with fewer controls and no modes to switch. `followerCurve`
// shapes the source, `curve` only the first slot.
Container VeltoDesign::makeEnvelopeFollowerPage(const std::string& name, Parameter followerVisualizer,
                                                Parameter gain, Parameter followerCurve, Parameter attack,
                                                Parameter release, unsigned long slotCount,
                                                Parameter destination, Parameter amount, Parameter curve,
                                                Parameter polarity, Parameter stereo, Parameter multiplier,
                                                Parameter visualizer)
{
    ControlTypeHelper* tags = this;

    Container level =
        weighted(titleHidden(control<ControlType::ValueVisualizer>(tags, followerVisualizer)), 0.035f);
    // The curve slider at the left and the placeholder at the right both weigh 0.24, which centres
    // the three knobs. The box shows a generic title because "Env 1" or "Env 2" comes from the
    // page.
    Container box =
        noPathStage(titled(Box(), "Envelope Follower"))
            .withRow(Children{
                weighted(titleHidden(control<ControlType::VerticalSlider>(tags, followerCurve)), 0.24f),
                titledKnob(tags, "Gain", gain), titledKnob(tags, "Attack", attack),
                titledKnob(tags, "Release", release), placeholder(0.24f)});
    // A single row is enough here, so the meter carries its weight itself instead of getting it
    // from a line as on the LFO page.
    Container settings =
        weighted(titleHidden(Section()), 1.5f).withRow(Children{std::move(level), std::move(box)});

    return titleHidden(titled(Page(), name))
        .withRow(Children{std::move(settings), makeNodes(name, slotCount, destination, amount, curve,
                                                         polarity, stereo, multiplier, visualizer)});
}
