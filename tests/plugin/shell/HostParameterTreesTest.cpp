/*
 * Checks how a model parameter list and a UI design become JUCE host parameters. The fixture
 * builds a small list with awkward values (fractional int bounds, a bool default of 0.5, a hidden
 * float), puts paged containers in a design and hands both to trees.build. Its tests then compare
 * the resulting value trees, the index tables and the range, default and text conversions with the
 * model. Further tests pass models straight to createParameterLayout, and the last one makes the
 * comparison with the product's own list and design. Host parameters point back at their models,
 * so the models are declared before the trees and outlive them.
 */
#include "plugin/HostParameterTrees.h"

#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/ChoiceParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/FractionParameter.h"
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/IntParameter.h"
#include "dsp/framework/ListParameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StringArrayParameter.h"
#include "dsp/framework/StringHelper.h"
#include "dsp/framework/UIParameter.h"
#include "effect/engine/ParameterAttributesTemplates.h"
#include "effect/engine/VeltoParameterList.h"
#include "effect/design/VeltoDesign.h"
#include "plugin/ModulatableBoolParameter.h"
#include "plugin/ModulatableChoiceParameter.h"
#include "plugin/ModulatableFloatParameter.h"
#include "plugin/ModulatableIntParameter.h"
#include "ui/layout/Page.h"
#include "ui/layout/Section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
class FixtureDesign : public UI::Design
{
public:
    // Returns the member itself, not a copy: trees.build writes the selector numbers into these
    // containers and the tests read them from design.stack afterwards.
    UI::Container& getStack() override { return stack; }
    PluginSize getPluginSize() const override { return {100, 50, 0.5f, 2.0f}; }

    UI::Container stack = UI::Page();
};

// The title is all that tells one page from another here; it becomes the choice text of the page
// selector.
UI::Container page(const std::string& title)
{
    UI::Container c = UI::Page();
    c.title = title;
    return c;
}

// One container with the given pages. Two or more pages earn it a page selector, a single page
// only a number.
UI::Container paged(std::vector<UI::Container> pages)
{
    UI::Container c = UI::Section();
    c.pages = std::move(pages);
    return c;
}

// Containers with 3, 1 and 2 pages, numbered 0, 1 and 2 in walk order.
void addThreePagedContainers(FixtureDesign& design)
{
    // withRow's result is assigned back to the stack, and the three containers end up side by side
    // in lines[0], where the tests look for them.
    design.stack = design.stack.withRow({paged({page("Main"), page("Mod"), page("Fx")}),
                                         paged({page("Only")}), paged({page("A"), page("B")})});
}

// Enum entries and int literals both become unsigned long here and then the Nullable index that
// the parameter constructors are given.
Nullable<unsigned long> at(unsigned long i)
{
    return i;
}

// Stands in for the plug-in processor: the exposed tree lives on it.
class HostProcessor : public DummyProcessor
{
};

// Keeps the last plain value heard for each parameter ID; a later change overwrites an earlier
// one. The tests read it with at(), which throws for an ID that was never heard, so a missing
// notification fails the test.
class Recorder : public juce::AudioProcessorValueTreeState::Listener
{
public:
    void parameterChanged(const juce::String& id, float value) override { changes[id.toStdString()] = value; }
    std::map<std::string, float> changes;
};

// The model parameter's value object, replaced to see what the host parameter passes on.
class SpyValue : public ParameterValue
{
public:
    void setValue(float v) override { value = v; }
    // Counts the call and keeps the amount but leaves value untouched, so a test can tell
    // modulation from an ordinary setValue.
    void setMonophonicModulation(float amount) override
    {
        ++modulationCalls;
        lastAmount = amount;
    }
    float getRawValue() override { return value; }
    ValueContainer getValue(unsigned long) override { return {}; }
    ValueContainer getExternalModulationValue(unsigned long) override { return {}; }
    float getRampDuration() override { return 0.0f; }

    float value = 0.0f;
    int modulationCalls = 0;
    float lastAmount = 0.0f;
};

// Indices of the fixture list; declaration order differs from index order on purpose.
enum Fixture : unsigned long
{
    Gain,       // float, linear, exposed
    Switch,     // bool, default 0.5
    Steps,      // int -2.5..7.9, default 3.7
    Mode,       // choice, meta
    Cutoff,     // float with the product's frequency curve
    Phase,      // float with degree texts, hidden
    Visualizer, // editor-only entry: no value, no host parameter
    Order,      // string array: no host parameter
    FixtureCount
};

// Neither a switch nor a unitless int has a parser of its own.
float readNumber(const std::string& text)
{
    // Hands the number on uncut: "2.9" gives 2.9, so a 2 seen at the host can only come from the
    // text adapter.
    return StringHelper::stringToFloat(text);
}

// Parameters are added in the order Gain, Cutoff, Switch, Steps, Mode, Phase, Visualizer, Order.
// Host order follows these calls, while ownedParameters is looked up by index, so moving a call
// changes the published order but not the table positions.
std::unique_ptr<ParameterList> makeFixtureList(ParameterAttributesTemplates& templates)
{
    auto list = std::make_unique<ParameterList>(FixtureCount);

    FloatParameterAttributes decibels(-48.0f, 6.0f, ParameterUnit::Decibels);
    list->addParameter(std::make_unique<FloatParameter>(at(Gain), "Fixture::Gain", 0.0f, decibels));

    list->addParameter(std::make_unique<FloatParameter>(at(Cutoff), "Fixture::Cutoff", 1000.0f,
                                                        templates.frequencyAttributes));

    auto boolean =
        std::make_unique<BoolParameter>(at(Switch), "Fixture::Switch", false, BoolParameterAttributes());
    // Set after construction because the constructor takes a bool, which cannot express 0.5. It
    // has to happen before trees.build, which reads the default.
    boolean->defaultValue = 0.5f; // a table default between the two states
    boolean->valueFromStringFunction = readNumber;
    list->addParameter(std::move(boolean));

    // The constructor gets whole placeholder bounds; the fractional ones are then written straight
    // into the fields, so that the published range shows how they are cut.
    IntParameterAttributes steps(0, 1, ParameterUnit::None);
    steps.minValue = -2.5f;
    steps.maxValue = 7.9f;
    auto integer = std::make_unique<IntParameter>(at(Steps), "Fixture::Steps", 3, steps);
    integer->defaultValue = 3.7f;
    integer->valueFromStringFunction = readNumber;
    list->addParameter(std::move(integer));

    ChoiceParameterAttributes modes({"Off", "Slow", "Fast"});
    // Mode is the one entry given this flag, so the tests can see both that it reaches the host
    // and that it does not spread to the others.
    modes.isMetaParameter = true;
    list->addParameter(std::make_unique<ChoiceParameter>(at(Mode), "Fixture::Mode", 1, modes));

    // A copy, so hiding this parameter leaves the shared template as it was.
    FloatParameterAttributes degrees = templates.normalizedDegreesAttributes;
    degrees.isHostParameter = false;
    list->addParameter(std::make_unique<FloatParameter>(at(Phase), "Fixture::Phase", 0.25f, degrees));

    list->addParameter(std::make_unique<UIParameter>(at(Visualizer), "Fixture::Visualizer"));
    list->addParameter(std::make_unique<StringArrayParameter>(
        at(Order), "Fixture::Order", std::vector<StringArrayParameter::Value>{{0ul, "One"}, {1ul, "Two"}},
        std::vector<StringArrayParameter::Value>{{0ul, "One"}}));
    return list;
}

// The members are destroyed in reverse order, so trees goes first, while the list, design,
// recorder and processor it was built with still exist.
class HostParameterTreesTest : public ::testing::Test
{
protected:
    // Each test calls this first, because list is null until then. The containers must be in the
    // design before trees.build, which numbers them and adds their selectors to the list.
    void build()
    {
        list = makeFixtureList(templates);
        list->setHistoryManager(&history);
        addThreePagedContainers(design);
        trees.build(*list, design, &recorder);
    }

    // Valid after build(). The result is null for Visualizer and Order, which have a record but no
    // host parameter.
    juce::RangedAudioParameter* host(Fixture index) { return trees.audioParameters.at(index).audioParameter; }

    // Declared first so that JUCE is initialised before the other members are made and shut down
    // after they are gone.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ParameterAttributesTemplates templates;
    HistoryManager history;
    std::unique_ptr<ParameterList> list;
    FixtureDesign design;
    Recorder recorder;
    HostProcessor processor;
    HostParameterTrees trees{processor}; // after the processor: destroyed before it
};

// juce::String's plain const char* constructor is meant for ASCII, so texts with bytes above 127
// have to be decoded explicitly.
juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}
} // namespace

// The fixture's containers with 3, 1 and 2 pages cover a gap in the middle: number 1 is used up
// without a selector, so the last one is PageSelector2 and not PageSelector1.
TEST_F(HostParameterTreesTest, PageSelectorsForContainersWithTwoOrMorePages)
{
    build();

    // Numbered in walk order; a single page keeps its number and an empty slot.
    const auto& line = design.stack.lines[0];
    EXPECT_EQ(line.containers[0].pageSelectorIndex, 0ul);
    EXPECT_EQ(line.containers[1].pageSelectorIndex, 1ul);
    EXPECT_EQ(line.containers[2].pageSelectorIndex, 2ul);
    // The owned slots are indexed by selector number and therefore include a null at 1, whereas
    // extraParameters, checked below, holds just the two real selectors. Code that walks the owned
    // slots has to expect null.
    ASSERT_EQ(list->ownedExtraParameters.size(), 3u);
    EXPECT_EQ(list->ownedExtraParameters[1], nullptr);
    ASSERT_EQ(trees.systemAudioParameters.size(), 3u);
    EXPECT_EQ(trees.systemAudioParameters[1].parameter, nullptr);
    EXPECT_EQ(trees.systemAudioParameters[1].audioParameter, nullptr);
    EXPECT_EQ(trees.systemAudioParameters[1].valueTreeState, nullptr);
    EXPECT_EQ(list->getParameter("PageSelector1"), nullptr);

    struct Expected
    {
        // The selector number, which is also the table index. It is not the row's position: the
        // second row has number 2.
        unsigned long number;
        const char* id;
        const char* name;
        std::vector<std::string> pages;
    };
    const Expected table[] = {{0, "PageSelector0", "Page Selector 0", {"Main", "Mod", "Fx"}},
                              {2, "PageSelector2", "Page Selector 2", {"A", "B"}}};
    ASSERT_EQ(list->extraParameters.size(), 2u);
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.id);
        const AudioParameterData& record = trees.systemAudioParameters[row.number];
        // The record holds a general parameter pointer. A wrong kind makes the cast null, and the
        // assertion stops the test before the pointer is used.
        auto* model = dynamic_cast<ChoiceParameter*>(record.parameter);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model, list->ownedExtraParameters[row.number].get());
        EXPECT_EQ(model, list->getParameter(row.id));
        EXPECT_EQ(model->index, row.number);
        EXPECT_EQ(model->choices, row.pages);
        EXPECT_EQ(model->defaultValue, 0.0f);
        // This mark goes with the undo check at the end of the test, where turning a page must not
        // add a history step.
        EXPECT_TRUE(model->isUIOnly.load());
        EXPECT_EQ(record.valueTreeState, trees.systemParameters.get());

        auto* selector = dynamic_cast<ModulatableChoiceParameter*>(record.audioParameter);
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector, trees.systemParameters->getParameter(row.id));
        EXPECT_EQ(selector->getName(100), row.name);
        EXPECT_EQ(selector->choices.size(), static_cast<int>(row.pages.size()));
        EXPECT_EQ(selector->getIndex(), 0);
        EXPECT_EQ(selector->getCurrentChoiceName(), juce::String(row.pages[0]));
        // Closes the loop: the record leads to both sides, and the host side leads back to the
        // same model object.
        EXPECT_EQ(selector->modelParameter, model);
    }

    // Only the page selectors are system parameters, and none is published.
    EXPECT_EQ(trees.systemParameters->getParameter("PageSelector1"), nullptr);
    // The five are Gain, Cutoff, Switch, Steps and Mode.
    EXPECT_EQ(processor.getParameters().size(), 5);
    EXPECT_EQ(trees.dummyProcessor.getParameters().size(), 1 + 2); // Phase and the two selectors

    // A page turn reaches the listener, and the model's selector takes it without an undo step,
    // while an exposed parameter's change makes one.
    auto* selector = trees.systemAudioParameters[2].audioParameter;
    // setValueNotifyingHost takes a normalised value, while the listener gets the plain one. With
    // two pages the index runs from 0 to 1, so page 1 is 1.0 in both forms.
    selector->setValueNotifyingHost(selector->convertTo0to1(1.0f));
    EXPECT_EQ(recorder.changes.at("PageSelector2"), 1.0f);
    // The recorder only notes what it hears, so the test sets the model's selector itself.
    auto* model = static_cast<Parameter*>(list->ownedExtraParameters[2].get());
    model->setValue(1.0f);
    EXPECT_EQ(model->getRawValue(), 1.0f);
    EXPECT_EQ(history.getStepCount(), 0);
    // The counter-check: without a step here, the zero above could just mean that no history
    // manager was attached.
    static_cast<Parameter*>(list->ownedParameters[Gain].get())->setValue(-6.0f);
    EXPECT_EQ(history.getStepCount(), 1);
}

TEST_F(HostParameterTreesTest, TreesAndTablesLinkEveryModelParameter)
{
    build();

    // The order exposed, hidden, system is part of what is checked, so code that goes through this
    // vector by position may depend on it.
    ASSERT_EQ(trees.valueTreeStates.size(), 3u);
    EXPECT_EQ(trees.valueTreeStates[0], trees.exposedParameters.get());
    EXPECT_EQ(trees.valueTreeStates[1], trees.hiddenParameters.get());
    EXPECT_EQ(trees.valueTreeStates[2], trees.systemParameters.get());
    EXPECT_EQ(trees.exposedParameters->state.getType().toString(), "ExposedParameters");
    EXPECT_EQ(trees.hiddenParameters->state.getType().toString(), "HiddenParameters");
    EXPECT_EQ(trees.systemParameters->state.getType().toString(), "SystemParameters");

    // The host sees the exposed list, in list order, with IDs (version hint 1) and display names.
    const std::vector<std::pair<std::string, std::string>> published = {
        {"Gain", "Gain"}, {"Cutoff", "Cutoff"}, {"Switch", "Switch"}, {"Steps", "Steps"}, {"Mode", "Mode"}};
    const auto& hostParameters = processor.getParameters();
    ASSERT_EQ(hostParameters.size(), static_cast<int>(published.size()));
    // Position i is compared with list order, not enum order: Switch has index 1 but is published
    // third, after Cutoff.
    for (int i = 0; i < hostParameters.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(hostParameters[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParameterID(), juce::String(published[i].first));
        EXPECT_EQ(p->getVersionHint(), 1);
        EXPECT_EQ(p->getName(100), juce::String(published[i].second));
        EXPECT_EQ(p->getLabel(), juce::String());
        EXPECT_EQ(p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE(p->isAutomatable());
        EXPECT_FALSE(p->isOrientationInverted());
        EXPECT_EQ(p->isMetaParameter(), published[i].first == "Mode");
    }

    // Every record of the table, by index.
    ASSERT_EQ(trees.audioParameters.size(), static_cast<std::size_t>(FixtureCount));
    // Entries without a host parameter still have a record, which keeps the table aligned with the
    // model indices.
    for (unsigned long i = 0; i < FixtureCount; ++i)
    {
        SCOPED_TRACE(i);
        const AudioParameterData& record = trees.audioParameters[i];
        EXPECT_EQ(record.parameter, list->ownedParameters[i].get());
        const bool hasHost = i != Visualizer && i != Order;
        EXPECT_EQ(record.audioParameter != nullptr, hasHost);
        if (!hasHost)
        {
            EXPECT_EQ(record.valueTreeState, nullptr);
            // The checks below look up a tree and follow the host pointer, and both are null for
            // these entries.
            continue;
        }
        auto* tree = i == Phase ? trees.hiddenParameters.get() : trees.exposedParameters.get();
        EXPECT_EQ(record.valueTreeState, tree);
        EXPECT_EQ(record.audioParameter, tree->getParameter(juce::String(list->ownedParameters[i]->ID)));
        // Float, int, bool and choice host parameters share the ModulatableParameter base, so one
        // cast reaches the model link whatever the kind.
        EXPECT_EQ(dynamic_cast<ModulatableParameter*>(record.audioParameter)->modelParameter,
                  record.parameter);
    }

    // A hidden parameter has a host parameter, on the inert processor, and the host never sees it.
    auto* phase = host(Phase);
    EXPECT_FALSE(processor.getParameters().contains(phase));
    EXPECT_TRUE(trees.dummyProcessor.getParameters().contains(phase));
    EXPECT_EQ(trees.exposedParameters->getParameter("Phase"), nullptr);

    // The listener hears every tree, with plain values.
    host(Gain)->setValueNotifyingHost(host(Gain)->convertTo0to1(-12.0f));
    // Phase runs from 0 to 1, so normalised and plain value are the same 0.5 and can be compared
    // exactly.
    phase->setValueNotifyingHost(0.5f);
    // -12 travels as (-12 + 48) / 54, about 0.667, and back again; the tolerance covers the
    // rounding on the way.
    EXPECT_NEAR(recorder.changes.at("Gain"), -12.0f, 1e-4f);
    EXPECT_EQ(recorder.changes.at("Phase"), 0.5f);
}

TEST_F(HostParameterTreesTest, HostAttributesFollowTheModel)
{
    build();

    // A bool whose model default is between the states is published as true.
    auto* boolean = dynamic_cast<ModulatableBoolParameter*>(host(Switch));
    ASSERT_NE(boolean, nullptr);
    // Cutting 0.5 toward zero, as ints and choices are, would publish 0, so a bool needs its own
    // rule.
    EXPECT_EQ(host(Switch)->getDefaultValue(), 1.0f);
    EXPECT_EQ(host(Switch)->getText(0.0f, 100), "Off");
    EXPECT_EQ(host(Switch)->getText(1.0f, 100), "On");

    // An int range and default are cut toward zero.
    auto* integer = dynamic_cast<ModulatableIntParameter*>(host(Steps));
    ASSERT_NE(integer, nullptr);
    // -2.5 becomes -2, where rounding down would give -3, and 7.9 becomes 7, where rounding to
    // nearest would give 8. Both published ends therefore lie inside the model's range.
    EXPECT_EQ(integer->getRange().getStart(), -2);
    EXPECT_EQ(integer->getRange().getEnd(), 7);
    EXPECT_EQ(integer->get(), 3);
    // getText wants a normalised value: over -2..7, plain 5 is 7/9, and the text shows the plain
    // number again.
    EXPECT_EQ(host(Steps)->getText(integer->convertTo0to1(5.0f), 100), "5");

    // A choice over the model's texts, default cut toward zero.
    auto* choice = dynamic_cast<ModulatableChoiceParameter*>(host(Mode));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->choices, juce::StringArray({"Off", "Slow", "Fast"}));
    EXPECT_EQ(choice->getIndex(), 1);

    // A float without conversions maps its range linearly.
    auto* linear = dynamic_cast<ModulatableFloatParameter*>(host(Gain));
    ASSERT_NE(linear, nullptr);
    const auto& range = linear->getNormalisableRange();
    EXPECT_EQ(range.start, -48.0f);
    EXPECT_EQ(range.end, 6.0f);
    // Interval 0 means no snapping to steps, and skew 1 means no curve.
    EXPECT_EQ(range.interval, 0.0f);
    EXPECT_EQ(range.skew, 1.0f);
    // For example, x = 0.25 gives -48 + 13.5 = -34.5.
    for (float x : {0.0f, 0.25f, 0.5f, 1.0f})
        EXPECT_FLOAT_EQ(range.convertFrom0to1(x), -48.0f + 54.0f * x);
    // The host's default is normalised: 0 dB lies at 48/54 of the range, about 0.889.
    EXPECT_EQ(host(Gain)->getDefaultValue(), range.convertTo0to1(0.0f));

    // A float with the product's frequency curve converts both ways as the model does.
    auto* cutoff = dynamic_cast<ModulatableFloatParameter*>(host(Cutoff));
    auto* model = dynamic_cast<FloatParameter*>(list->ownedParameters[Cutoff].get());
    ASSERT_NE(cutoff, nullptr);
    for (float x : {0.0f, 0.1f, 0.5f, 0.77f, 1.0f})
    {
        // The model's functions convert an array in place, here of length 1, so each direction
        // works on its own copy.
        float value = x;
        model->ratioToValueFunction(model->minValue, model->maxValue, &value, 1);
        // Compared exactly, because the host parameter is expected to run the model's own
        // function. A second formula for the same curve could differ in the last bits.
        EXPECT_EQ(cutoff->convertFrom0to1(x), value) << x;
        float ratio = value;
        model->valueToRatioFunction(model->minValue, model->maxValue, &ratio, 1);
        EXPECT_EQ(cutoff->convertTo0to1(value), ratio) << x;
        // Only the round trip gets a tolerance, since going there and back through the curve need
        // not return the same float.
        EXPECT_NEAR(ratio, x, 1e-5f);
    }
    EXPECT_EQ(host(Cutoff)->getText(0.5f, 100),
              juce::String(model->stringFromValueFunction(cutoff->convertFrom0to1(0.5f), 100)));

    // Value texts reach JUCE as UTF-8: the degree sign survives.
    auto* phase = host(Phase);
    // The value counts turns, so 0.25 reads as 90 degrees. C2 B0 is the degree sign in UTF-8; read
    // byte by byte it would turn into two characters.
    EXPECT_EQ(phase->getText(phase->convertTo0to1(0.25f), 100), utf8("90\xC2\xB0"));
    EXPECT_EQ(phase->convertFrom0to1(phase->getValueForText(utf8("180\xC2\xB0"))), 0.5f);
}

// Each row goes from text through the model's parser to the host kind's own conversion and then to
// a normalised value.
TEST_F(HostParameterTreesTest, TextAdaptersTurnModelResultsIntoTheHostKind)
{
    build();

    struct Row
    {
        Fixture parameter;
        const char* text;
        // Written as a plain value so that the rows stay readable; the loop converts the
        // normalised answer back before comparing.
        float expected; // plain host value
    };
    const Row rows[] = {
        {Gain, "-6.5", -6.5f},   // float: unchanged
        {Switch, "0", 0.0f},     // bool: 0 is false
        {Switch, "0.2", 1.0f},   // anything else true
        {Switch, "nan", 1.0f},   // NaN included
        {Steps, "2.9", 2.0f},    // int: cut toward zero
        {Steps, "-1.9", -1.0f},  //
        {Steps, "nan", 0.0f},    // unreadable as an int: 0, not undefined behaviour
        {Steps, "1e20", 7.0f},   // beyond int: clamped by the range
        {Steps, "-1e20", -2.0f}, //
        {Mode, "2.7", 2.0f},     // choice: the model's parser, cut toward zero
        {Mode, "slow", 1.0f},    // the model's case-insensitive choice match
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        auto* p = host(row.parameter);
        // Traced for Steps and "2.9": the parser gives 2.9, the cut gives 2, normalised over -2..7
        // that is 4/9, and converting back gives 2.
        EXPECT_EQ(p->convertFrom0to1(p->getValueForText(utf8(row.text))), row.expected);
    }

    // The adapter asks the model parameter each time, so a parser replaced later is used.
    auto* mode = dynamic_cast<Parameter*>(list->ownedParameters[Mode].get());
    // C3 A9 is one accented letter in UTF-8. The lambda answers 2 only for exactly these bytes, so
    // this also shows that JUCE text reaches the model's parser as UTF-8; any other encoding would
    // give 0.
    mode->valueFromStringFunction = [](const std::string& text) { return text == "\xC3\xA9" ? 2.0f : 0.0f; };
    EXPECT_EQ(host(Mode)->convertFrom0to1(host(Mode)->getValueForText(utf8("\xC3\xA9"))), 2.0f);
}

TEST(HostParameterLayout, WithoutModelTextFunctionsTheJuceDefaultsStay)
{
    FloatParameterAttributes plain(0.0f, 10.0f, ParameterUnit::None);
    // Empty functions stand for a model without text conversions of its own; the host parameter
    // must then not try to call them.
    plain.stringFromValueFunction = {};
    plain.valueFromStringFunction = {};
    FloatParameter model(at(0), "Plain", 2.5f, plain);
    IntParameterAttributes steps(0, 8, ParameterUnit::None);
    // Clearing the formatter is enough here, since a unitless int comes without a parser.
    steps.stringFromValueFunction = {};
    IntParameter integer(at(1), "Steps", 3, steps);

    // The layout is made from bare model pointers, with no list or design, and is then moved into
    // a tree that passes the host parameters on to the processor.
    auto layout = HostParameterTrees::createParameterLayout({&model, &integer});
    DummyProcessor processor;
    juce::AudioProcessorValueTreeState tree(processor, nullptr, "T", std::move(layout));

    // A plain JUCE parameter with the same range and default supplies the expected texts, so the
    // test does not fix JUCE's own number format.
    juce::AudioParameterFloat referenceFloat({"Reference", 1}, "Reference", {0.0f, 10.0f}, 2.5f);
    // AudioParameterFloat overrides getText and getValueForText as private members, so they are
    // called through the public base class. The static_cast for the int below has the same reason.
    juce::AudioProcessorParameter& reference = referenceFloat;
    auto* host = tree.getParameter("Plain");
    ASSERT_NE(host, nullptr);
    for (float v : {0.0f, 0.123f, 0.5f})
    {
        EXPECT_EQ(host->getText(v, 100), reference.getText(v, 100));
        EXPECT_EQ(host->getValueForText("7.5"), reference.getValueForText("7.5"));
    }
    juce::AudioParameterInt referenceInt({"R", 1}, "R", 0, 8, 3);
    EXPECT_EQ(tree.getParameter("Steps")->getText(0.5f, 100),
              static_cast<juce::AudioProcessorParameter&>(referenceInt).getText(0.5f, 100));
}

TEST(HostParameterLayout, KindsAndOrderFollowTheModel)
{
    // A fraction is published as an int over its indices, a list as a choice over its texts; a
    // numeric parameter of none of the four kinds gets no host parameter.
    FractionParameter fraction(
        at(0), "Time", Fraction{1, 4, 0.25f},
        FractionParameterAttributes({{1, 8, 0.125f}, {1, 4, 0.25f}, {1, 2, 0.5f}}, false));
    // The chooser gets one value but publishes two choices: the list parameter puts "- None -" in
    // front by itself.
    ListParameter chooser(at(1), "Target");
    chooser.addValue("Gain");
    // Built from the base class: it is numeric but neither float, int, bool nor choice, and it
    // sits second in the layout to show that skipping it leaves no gap.
    Parameter other(at(2), "Other", 0.0f, 0.0f, 1.0f, ParameterValueType::Discrete, 0.0f, ParameterUnit::None,
                    {}, {}, true, true, true, false, true);
    FloatParameter gain(at(3), "Gain", 0.0f, FloatParameterAttributes(-1.0f, 1.0f, ParameterUnit::None));

    auto layout = HostParameterTrees::createParameterLayout({&fraction, &other, &chooser, &gain});
    DummyProcessor processor;
    juce::AudioProcessorValueTreeState tree(processor, nullptr, "T", std::move(layout));

    const auto& hosted = processor.getParameters();
    ASSERT_EQ(hosted.size(), 3);
    auto* time = dynamic_cast<ModulatableIntParameter*>(hosted[0]);
    ASSERT_NE(time, nullptr);
    // Three fractions give the indices 0 to 2. The default 1/4 is the second of them, hence index
    // 1, and the text shows the fraction instead of the index.
    EXPECT_EQ(time->getRange(), juce::Range<int>(0, 2));
    EXPECT_EQ(time->get(), 1);
    EXPECT_EQ(time->getCurrentValueAsText(), "1/4");
    auto* target = dynamic_cast<ModulatableChoiceParameter*>(hosted[1]);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->choices, juce::StringArray({"- None -", "Gain"}));
    EXPECT_NE(dynamic_cast<ModulatableFloatParameter*>(hosted[2]), nullptr);
    EXPECT_EQ(tree.getParameter("Other"), nullptr);
}

TEST(HostParameterLayout, ModulationCapabilities)
{
    FloatParameter continuous(at(0), "Amount", 0.0f,
                              FloatParameterAttributes(0.0f, 1.0f, ParameterUnit::None));
    BoolParameter discrete(at(1), "Switch", false, BoolParameterAttributes());
    ChoiceParameter choice(at(2), "Mode", 0, ChoiceParameterAttributes({"A", "B"}));
    auto spy = std::make_unique<SpyValue>();
    // Taken before the move, because spy is empty afterwards. The object lives on inside
    // continuous, so the pointer stays usable to the end of the test.
    SpyValue* seen = spy.get();
    continuous.parameterValue = std::move(spy);

    DummyProcessor processor;
    juce::AudioProcessorValueTreeState tree(
        processor, nullptr, "T",
        HostParameterTrees::createParameterLayout({&continuous, &discrete, &choice}));

    struct Row
    {
        const char* id;
        bool monophonic;
    };
    for (const Row row : {Row{"Amount", true}, Row{"Switch", false}, Row{"Mode", false}})
    {
        auto* p = dynamic_cast<ModulatableParameter*>(tree.getParameter(row.id));
        ASSERT_NE(p, nullptr) << row.id;
        EXPECT_EQ(p->supportsMonophonicModulation(), row.monophonic) << row.id;
        EXPECT_FALSE(p->supportsPolyphonicModulation()) << row.id;
        // Called on all three kinds; the spy's count below also shows that the call on Amount did
        // not end up as monophonic modulation.
        p->applyPolyphonicModulation(1, 0, 0, 60, 0.5); // does nothing
    }

    // 0.75 is exact in binary, so narrowing it to float loses nothing and the amount can be
    // compared for equality.
    dynamic_cast<ModulatableParameter*>(tree.getParameter("Amount"))->applyMonophonicModulation(0.75);
    EXPECT_EQ(seen->modulationCalls, 1);
    EXPECT_EQ(seen->lastAmount, 0.75f);
    EXPECT_EQ(seen->value, 0.0f); // modulation leaves the value alone

    // A discrete value ignores it, through the model's own value object.
    dynamic_cast<ModulatableParameter*>(tree.getParameter("Switch"))->applyMonophonicModulation(0.5);
    EXPECT_EQ(discrete.getRawValue(), 0.0f);
}

TEST(HostParameterTreesProduct, TheProductsParametersAndPageSelectors)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    VeltoParameterList list;
    VeltoDesign design;
    HostProcessor processor;
    HostParameterTrees trees(processor);
    // No listener is passed, which build has to accept.
    trees.build(list, design, nullptr);

    // The host sees the numeric parameters, in list order; the visualisers and the effect order
    // (not numeric) have no host parameter.
    const auto& published = processor.getParameters();
    // Adding or removing a host parameter in the product changes this number, so it has to be
    // updated along with the list.
    ASSERT_EQ(published.size(), 297);
    ASSERT_EQ(list.hostParameters.size(), 297u);
    for (int i = 0; i < published.size(); ++i)
    {
        Parameter* model = list.hostParameters[static_cast<std::size_t>(i)];
        auto* host = dynamic_cast<juce::RangedAudioParameter*>(published[i]);
        SCOPED_TRACE(model->ID);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->getParameterID(), juce::String(model->ID));
        EXPECT_EQ(host->getName(100), juce::String(model->displayName));
        EXPECT_EQ(dynamic_cast<ModulatableParameter*>(host)->modelParameter, model);
        // hostParameters goes by list position but audioParameters by model index, so the index is
        // used for this lookup.
        EXPECT_EQ(trees.audioParameters.at(*model->index).audioParameter, host);

        // Published defaults come back as the model's (ints and choices are whole already).
        const float plainDefault = host->convertFrom0to1(host->getDefaultValue());
        // The tolerance grows with the default: a default of 1000 may be off by 1, while anything
        // up to 1 in size may be off by 0.001.
        EXPECT_NEAR(plainDefault, model->defaultValue,
                    1e-3f * std::max(1.0f, std::fabs(model->defaultValue)));

        // A choice names its own model's choices, whether its list is shared (the destination choosers)
        // or its own.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(host))
        {
            const auto* names = dynamic_cast<ChoiceParameter*>(model);
            ASSERT_NE(names, nullptr);
            // An assertion, not an expectation, because the loop below indexes both lists up to
            // this size.
            ASSERT_EQ(choice->choices.size(), static_cast<int>(names->choices.size()));
            for (int c = 0; c < choice->choices.size(); ++c)
                EXPECT_EQ(choice->choices[c],
                          juce::String::fromUTF8(names->choices[static_cast<std::size_t>(c)].c_str()));
        }
    }
    EXPECT_EQ(trees.exposedParameters->getParameter("FeedbackEffects"), nullptr);
    EXPECT_EQ(trees.audioParameters.at(FeedbackEffects).audioParameter, nullptr);
    // The record still leads to the model although its host side is null, so a lookup by index
    // also works for non-numeric entries.
    EXPECT_EQ(trees.audioParameters.at(FeedbackEffects).parameter, list.getParameter("FeedbackEffects"));
    for (const auto& slot : list.ownedParameters)
    {
        // The cast to Parameter separates numeric entries from the rest; only the rest must be
        // without a host parameter.
        if (dynamic_cast<Parameter*>(slot.get()) != nullptr) continue;
        EXPECT_EQ(trees.audioParameters.at(*slot->index).audioParameter, nullptr) << slot->ID;
    }

    // Nothing is hidden.
    EXPECT_TRUE(list.internalParameters.empty());
    for (const auto& record : trees.audioParameters)
        EXPECT_NE(record.valueTreeState, trees.hiddenParameters.get());

    // One page selector per paged container of the design, over its page titles, on the first page.
    VeltoDesign numbered;
    // Numbers a fresh design of the same class, so the expected numbers and titles do not depend
    // on what build left in the first one.
    const auto records = HostParameterTrees::numberPageContainers(numbered);
    ASSERT_FALSE(records.empty());
    // Containers with a single page count here too, as they take a number and an empty record.
    ASSERT_EQ(trees.systemAudioParameters.size(), records.size());
    int selectors = 0;
    for (const auto& [number, titles] : records)
    {
        const std::string id = "PageSelector" + std::to_string(*number);
        SCOPED_TRACE(id);
        auto* host = dynamic_cast<juce::AudioParameterChoice*>(trees.systemParameters->getParameter(id));
        // The same limit as in the fixture: fewer than two pages leaves nothing to select, so the
        // ID must not exist.
        if (titles.size() < 2)
        {
            EXPECT_EQ(host, nullptr);
            continue;
        }
        ++selectors;
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(trees.systemAudioParameters[*number].audioParameter, host);
        ASSERT_EQ(host->choices.size(), static_cast<int>(titles.size()));
        for (int i = 0; i < host->choices.size(); ++i)
            EXPECT_EQ(host->choices[i], juce::String::fromUTF8(titles[i].c_str()));
        EXPECT_EQ(host->getIndex(), 0);
    }
    // Without this, a design in which every container was skipped would pass unnoticed.
    EXPECT_GT(selectors, 0);
    EXPECT_EQ(static_cast<int>(list.extraParameters.size()), selectors);
    // With no hidden parameters, the inert processor holds the page selectors and nothing else.
    EXPECT_EQ(trees.dummyProcessor.getParameters().size(), selectors);
}
