/*
 * Checks what a PresetManager holds on construction, how it resets its parameters to their
 * defaults and how it turns them into preset JSON. Three of the tests use one parameter list that
 * mixes the parameter kinds. The manager shares that list with the test through a shared pointer,
 * so values set directly on the list are what the JSON shows and what the reset undoes.
 */
#include "plugin/model/PresetManager.h"

#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/ChoiceParameter.h"
#include "dsp/framework/DestinationParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/FractionParameter.h"
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/IntParameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StateListener.h"
#include "dsp/framework/StringArrayParameter.h"
#include "dsp/framework/StringParameter.h"
#include "dsp/framework/UIParameter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
Nullable<unsigned long> at(unsigned long i)
{
    return Nullable<unsigned long>(i);
}

std::vector<StringArrayParameter::Value> effects()
{
    return {{at(0), "Delay"}, {at(1), "Gate"}, {at(2), "Crush"}};
}

// IDs 0 to 10 match the order of adding and fill the 11 places given to the constructor. Two
// entries stay out of the preset JSON: "Zoom", marked as not saved in presets, and the UIParameter
// "Visualizer".
std::shared_ptr<ParameterList> makeList()
{
    auto list = std::make_shared<ParameterList>(11);
    list->addParameter(std::make_unique<FloatParameter>(
        at(0), "Mix", 0.3f, FloatParameterAttributes(0, 1, ParameterUnit::Percent)));
    list->addParameter(std::make_unique<BoolParameter>(at(1), "Sync", true, BoolParameterAttributes()));
    list->addParameter(std::make_unique<FractionParameter>(
        at(2), "Division", Fraction{1, 4, 0.25f},
        FractionParameterAttributes({{1, 8, 0.125f}, {1, 4, 0.25f}, {1, 2, 0.5f}}, false)));
    list->addParameter(
        std::make_unique<IntParameter>(at(3), "Steps", 3, IntParameterAttributes(0, 8, ParameterUnit::None)));
    list->addParameter(std::make_unique<ChoiceParameter>(
        at(4), "Shape", 1, ChoiceParameterAttributes({"Sine", "Saw", "Square"})));
    list->addParameter(std::make_unique<DestinationParameter>(at(5), "Destination"));
    FloatParameterAttributes stateOnly(0, 1, ParameterUnit::None);
    stateOnly.isSavedInPreset = false;
    list->addParameter(std::make_unique<FloatParameter>(at(6), "Zoom", 0.5f, stateOnly));
    list->addParameter(std::make_unique<StringParameter>(at(7), "Note", "hello"));
    // The default chain is the second effect and then the first, so a lost order would show:
    // "Gate", "Delay" against the "Delay", "Gate" of the options.
    list->addParameter(std::make_unique<StringArrayParameter>(at(8), "Chain", effects(),
                                                              std::vector{effects()[1], effects()[0]}));
    list->addParameter(std::make_unique<UIParameter>(at(9), "Visualizer"));
    list->addParameter(std::make_unique<FloatParameter>(
        at(10), "Time", 250.0f, FloatParameterAttributes(1, 2000, ParameterUnit::Milliseconds)));
    return list;
}

// Counts load reports and checks that each asks for both the DSP and the history to be cleared.
struct Loads : StateListener
{
    void onStateLoaded(bool clearDsp, bool clearHistory) override
    {
        ++calls;
        EXPECT_TRUE(clearDsp);
        EXPECT_TRUE(clearHistory);
    }
    int calls = 0;
};
} // namespace

TEST(PresetManager, StartsWithTheFixedBanksAndTheBuiltInDefault)
{
    PresetManager presets(makeList(), "krvlvlt", {"Bass", "Lead"});
    ASSERT_EQ(presets.banks.size(), 3u);
    EXPECT_EQ(presets.banks[0]->name, "All");
    EXPECT_EQ(presets.banks[1]->name, "User");
    EXPECT_EQ(presets.banks[2]->name, "Favorites");
    EXPECT_EQ(presets.banks[2]->index, PresetBank::kFavorites);
    EXPECT_EQ(presets.selectedBank, presets.banks[0].get());
    ASSERT_EQ(presets.factoryPresets.size(), 1u);
    const Preset& builtIn = *presets.factoryPresets[0];
    EXPECT_EQ(presets.currentPreset, &builtIn);
    EXPECT_EQ(builtIn.name, "Default");
    EXPECT_EQ(builtIn.type, Preset::BuiltIn);
    EXPECT_TRUE(builtIn.path.empty());
    EXPECT_EQ(builtIn.banks, (std::vector<std::string>{"All"}));
    EXPECT_TRUE(builtIn.categories.empty());
    EXPECT_EQ(presets.currentRecord.name, "Default");
    EXPECT_EQ(presets.extension, "krvlvlt");
    EXPECT_EQ(presets.presetCategories, (std::vector<std::string>{"Bass", "Lead"}));
    EXPECT_EQ(presets.stateListener, nullptr);

    EXPECT_EQ(Preset().banks, (std::vector<std::string>{"All"}));
    // The bank passed in ends up between two that the constructor adds: "All" in front and, for a
    // user preset, "User" at the end.
    EXPECT_EQ(Preset(Preset::User, "Pad", "Ambient/Pad.krvlvlt", {"Ambient"}, {"Lead"}).banks,
              (std::vector<std::string>{"All", "Ambient", "User"}));
}

TEST(PresetManager, LoadDefaultPresetResetsEveryKindAndReportsOneLoad)
{
    auto list = makeList();
    HistoryManager history;
    list->setHistoryManager(&history);
    PresetManager presets(list, "krvlvlt", {});
    Loads loads;
    presets.stateListener = &loads;
    for (auto* p : list->parameters)
        p->setValue(p->maxValue);
    // Text values are kept in lists of their own and need separate calls.
    list->stringParameters[0]->setValue("other");
    list->stringArrayParameters[0]->setValues(effects());
    presets.stateLoaded = false;

    presets.loadDefaultPreset();
    for (auto* p : list->parameters)
        EXPECT_EQ(p->getRawValue(), p->clamp(p->defaultValue)) << p->ID;
    EXPECT_EQ(list->stringParameters[0]->value, "hello");
    EXPECT_EQ(list->stringArrayParameters[0]->valueTexts, (std::vector<std::string>{"Gate", "Delay"}));
    EXPECT_TRUE(presets.stateLoaded);
    // Many values change, yet the listener hears of it once.
    EXPECT_EQ(loads.calls, 1);
}

TEST(PresetManager, PresetJsonHoldsEveryPresetParameterByKind)
{
    auto list = makeList();
    PresetManager presets(list, "krvlvlt", {});
    // For a list of choices the number is an index: 2 picks the third fraction, 1/2, and the third
    // shape, "Square". Steps takes whole numbers, so 4.5 becomes 5.
    static_cast<Parameter*>(list->getParameter("Division"))->setValue(2.0f);
    static_cast<Parameter*>(list->getParameter("Steps"))->setValue(4.5f);
    static_cast<Parameter*>(list->getParameter("Shape"))->setValue(2.0f);
    static_cast<Parameter*>(list->getParameter("Sync"))->setValue(0.0f);

    const auto json = presets.getPresetJson();
    // Keys keep the order of the list, as ordered_json does not sort them. Choices are written by
    // name and fractions by value. 0.3f has no exact binary form, and widened to double it prints
    // as 0.30000001192092896.
    EXPECT_EQ(json.dump(), R"({"Mix":0.30000001192092896,"Sync":false,"Division":0.5,"Steps":5,)"
                           R"("Shape":"Square","Destination":"- None -","Time":250.0,"Note":"hello",)"
                           R"("Chain":["Gate","Delay"]})");

    // Categories are written only when given, and go ahead of the parameters.
    const auto withCategories = presets.getPresetJson({"Bass"});
    EXPECT_EQ(withCategories.begin().key(), "Categories");
    EXPECT_EQ(withCategories["Categories"], nlohmann::ordered_json({"Bass"}));
}

TEST(PresetManager, ADestinationIsStoredAsItsTargetsId)
{
    auto list = std::make_shared<ParameterList>(3);
    list->addParameter(std::make_unique<DestinationParameter>(at(0), "Destination"));
    list->addParameter(std::make_unique<FloatParameter>(at(1), "Mix", 0.0f,
                                                        FloatParameterAttributes(0, 1, ParameterUnit::None)));
    list->addParameter(std::make_unique<FloatParameter>(at(2), "Feedback", 0.0f,
                                                        FloatParameterAttributes(0, 1, ParameterUnit::None)));
    PresetManager presets(list, "krvlvlt", {});
    // Value 2 selects "Feedback". The JSON carries that ID and not the number, so the stored text
    // says nothing about the target's position.
    list->parameters[0]->setValue(2.0f);
    EXPECT_EQ(presets.getPresetJson()["Destination"], "Feedback");
    list->parameters[0]->setValue(7.0f); // clamped to the last target
    EXPECT_EQ(presets.getPresetJson()["Destination"], "Feedback");
}

TEST(PresetManager, NothingToWriteIsNull)
{
    auto list = std::make_shared<ParameterList>(1);
    list->addParameter(std::make_unique<UIParameter>(at(0), "Visualizer"));
    PresetManager presets(list, "krvlvlt", {});
    // A UIParameter adds nothing to the JSON. The result is then null and not an empty object, so
    // a caller can tell the case apart with is_null.
    EXPECT_TRUE(presets.getPresetJson().is_null());
}
