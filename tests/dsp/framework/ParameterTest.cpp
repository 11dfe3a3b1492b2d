/*
 * Pins down the single parameter types: how names, attribute records and initial values end up in
 * a parameter, and what happens to a value on its way in and out. A set value is clamped or
 * converted, then either stored directly or recorded in a HistoryManager, depending on the
 * parameter's flags and on whether it has a manager. Fraction, string and string array parameters
 * are also followed through undo and redo, since they store something other than the plain number
 * or text position that callers pass. Listeners in the tests count and keep the notifications.
 */
#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/ChoiceParameter.h"
#include "dsp/framework/ContinuousParameterValue.h"
#include "dsp/framework/DestinationParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/FractionParameter.h"
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/IntParameter.h"
#include "dsp/framework/ListParameter.h"
#include "dsp/framework/StringArrayParameter.h"
#include "dsp/framework/StringParameter.h"
#include "dsp/framework/UIParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
const Nullable<unsigned long> kIndex(4);

// Deliberately unsorted: the parameter orders them by value, so index 0 is 1/8, index 1 is 1/4 and
// index 2 is 1/2. The fraction tests below rely on these indices.
std::vector<Fraction> eighthQuarterHalf()
{
    return {{1, 2, 0.5f}, {1, 8, 0.125f}, {1, 4, 0.25f}};
}

// The order of the fields matters, because flagsOf and the base case below fill them by position.
struct Flags
{
    bool host, preset, modulatable, meta, random;
    bool operator==(const Flags&) const = default;
};

// A template because the attribute records are different types that share these field names.
template <typename Record> void setFlags(Record& r, const Flags& f)
{
    r.isHostParameter = f.host;
    r.isSavedInPreset = f.preset;
    r.isModulatable = f.modulatable;
    r.isMetaParameter = f.meta;
    r.isRandomizable = f.random;
}

Flags flagsOf(const Parameter& p)
{
    return {p.isHostParameter, p.isSavedInPreset, p.isModulatable, p.isMetaParameter, p.isRandomizable};
}

struct ArrayListener : ArrayParameter<std::string>::Listener
{
    void updateArrayParameter(Nullable<unsigned long>,
                              std::vector<ArrayParameter<std::string>::Value> v) override
    {
        ++calls;
        last = std::move(v);
    }
    int calls = 0;
    std::vector<ArrayParameter<std::string>::Value> last;
};

// Each item's index equals its position, so Item7 has index 7; the tests use both interchangeably.
std::vector<StringArrayParameter::Value> thirteenItems()
{
    std::vector<StringArrayParameter::Value> items;
    for (unsigned long i = 0; i < 13; ++i)
        items.push_back({Nullable<unsigned long>(i), "Item" + std::to_string(i)});
    return items;
}

// The number of initial values sets the length of the chain: whatever is set later is cut or
// padded to these five positions.
std::vector<StringArrayParameter::Value> fiveEmptyPositions()
{
    return std::vector<StringArrayParameter::Value>(
        5, {Nullable<unsigned long>(), StringArrayParameter::kNoneText});
}

std::vector<std::string> textsOf(const std::vector<StringArrayParameter::Value>& values)
{
    std::vector<std::string> texts;
    for (const auto& v : values)
        texts.push_back(v.text);
    return texts;
}
} // namespace

TEST(ParameterBase, IdAndDisplayNameFromTheEnumeratorText)
{
    struct Case
    {
        const char* name;
        const char* id;
        const char* displayName;
    };
    // The id drops everything up to the first "::", so "A::B::C12" keeps "B::C12". The display
    // name gets a space where a word or a number begins, a run of capitals such as LFO stays
    // together, and a leading digit gets a space in front as well. Underscores are left alone.
    const Case cases[] = {
        {"DryWet", "DryWet", "Dry Wet"},
        {"Macro1Amount1", "Macro1Amount1", "Macro 1 Amount 1"},
        {"LFO1Rate", "LFO1Rate", "LFO 1 Rate"},
        {"InputHighPassFrequency", "InputHighPassFrequency", "Input High Pass Frequency"},
        {"VeltoParamEnum::DryWet", "DryWet", "Dry Wet"},
        {"A::B::C12", "B::C12", "B:: C 12"},
        {"1Mix", "1Mix", " 1 Mix"},
        {"delay_time2", "delay_time2", "delay_time 2"},
        {"", "", ""},
    };
    for (const auto& c : cases)
    {
        const UIParameter p(kIndex, c.name);
        EXPECT_EQ(p.ID, c.id) << c.name;
        EXPECT_EQ(p.displayName, c.displayName) << c.name;
        EXPECT_EQ(p.index, kIndex);
        EXPECT_TRUE(p.isRandomizable);
        EXPECT_FALSE(p.isUIOnly.load());
    }
}

TEST(Parameter, SetValueClampsToTheRange)
{
    FloatParameterAttributes continuous(-1.0f, 2.0f, ParameterUnit::None);
    FloatParameterAttributes discrete = continuous;
    discrete.valueType = ParameterValueType::Discrete;
    // Both value types are tried, as clamping must not depend on how the value is held.
    for (const auto& record : {continuous, discrete})
    {
        FloatParameter p(kIndex, "Gain", 0.0f, record);
        // NaN has no place in the range and ends at the maximum, 2; minus infinity ends at the
        // minimum, -1.
        const std::pair<float, float> cases[] = {{5.0f, 2.0f}, {-7.0f, -1.0f}, {std::nanf(""), 2.0f},
                                                 {0.5f, 0.5f}, {2.0f, 2.0f},   {-INFINITY, -1.0f}};
        for (auto [in, stored] : cases)
        {
            p.setValue(in);
            EXPECT_EQ(p.getRawValue(), stored) << in;
        }
    }
}

TEST(Parameter, EveryFlagReachesItsNamesake)
{
    const Flags base{true, true, true, false, true};
    std::vector<Flags> variants = {base};
    // Each round flips one flag of the base, which gives six variants with the base itself. With
    // one flag differing at a time, two flags swapped on the way into a parameter would show up.
    for (int flip = 0; flip < 5; ++flip)
    {
        Flags f = base;
        // The pointers refer to the local copy f, so the flip has to come before f is pushed.
        bool* fields[] = {&f.host, &f.preset, &f.modulatable, &f.meta, &f.random};
        *fields[flip] = !*fields[flip];
        variants.push_back(f);
    }
    for (const auto& f : variants)
    {
        // Fresh records for each variant, so no flag is left over from the round before.
        FloatParameterAttributes fa(0, 1, ParameterUnit::None);
        IntParameterAttributes ia(0, 4, ParameterUnit::None);
        BoolParameterAttributes ba;
        ChoiceParameterAttributes ca({"A", "B"});
        FractionParameterAttributes xa(eighthQuarterHalf(), false);
        setFlags(fa, f);
        setFlags(ia, f);
        setFlags(ba, f);
        setFlags(ca, f);
        setFlags(xa, f);
        EXPECT_EQ(flagsOf(FloatParameter(kIndex, "F", 0.0f, fa)), f);
        EXPECT_EQ(flagsOf(IntParameter(kIndex, "I", 0, ia)), f);
        EXPECT_EQ(flagsOf(BoolParameter(kIndex, "B", false, ba)), f);
        EXPECT_EQ(flagsOf(ChoiceParameter(kIndex, "C", 0, ca)), f);
        EXPECT_EQ(flagsOf(FractionParameter(kIndex, "X", {1, 4, 0.25f}, xa)), f);
    }
}

TEST(Parameter, KeepsWhatItNeedsAfterItsRecordIsGone)
{
    // Held in an optional so that it can be destroyed while the parameter lives on; a parameter
    // that kept a reference to it would fail in the checks below.
    std::optional<FloatParameterAttributes> record(FloatParameterAttributes(20, 20000, ParameterUnit::Hertz));
    record->rampTime = 0.05f;
    // Converts n values in place. For 10010 in the range 20 to 20000 this gives 9990 / 19980 =
    // 0.5, the result expected further down.
    record->valueToRatioFunction = [](float min, float max, float* b, unsigned long n)
    {
        for (unsigned long i = 0; i < n; ++i)
            b[i] = (b[i] - min) / (max - min);
    };
    FloatParameter p(kIndex, "Cutoff", 1000.0f, *record);
    record.reset();
    EXPECT_EQ(p.minValue, 20.0f);
    EXPECT_EQ(p.maxValue, 20000.0f);
    EXPECT_EQ(p.defaultValue, 1000.0f);
    EXPECT_EQ(p.unit, ParameterUnit::Hertz);
    EXPECT_EQ(p.valueType, ParameterValueType::Continuous);
    EXPECT_EQ(p.parameterValue->getRampDuration(), 0.05f);
    // Formatting writes no space before the unit, while parsing accepts one.
    EXPECT_EQ(p.stringFromValueFunction(1500.0f, 0), "1.5kHz");
    EXPECT_EQ(p.valueFromStringFunction("2 kHz"), 2000.0f);
    p.setValue(10010.0f);
    EXPECT_FLOAT_EQ(p.getNormalizedRawValue(), 0.5f);
    EXPECT_NE(dynamic_cast<ContinuousParameterValue*>(p.parameterValue.get()), nullptr);
}

TEST(Parameter, NormalizedRawValue)
{
    // A float parameter without conversion hands back its raw value; the base normalises linearly.
    FloatParameter f(kIndex, "F", 0.0f, FloatParameterAttributes(0, 10, ParameterUnit::None));
    f.setValue(5.0f);
    EXPECT_EQ(f.getNormalizedRawValue(), 5.0f);
    std::vector<std::string> eleven(11, "x");
    ChoiceParameter c(kIndex, "C", 5, ChoiceParameterAttributes(eleven));
    // Eleven choices give the range 0 to 10, so index 5 is 0.5.
    EXPECT_EQ(c.getNormalizedRawValue(), 0.5f);
    EXPECT_EQ(c.getModulatedValue(), nullptr); // a discrete value shows nothing
}

TEST(Parameter, ValuesAreSetDirectlyOrRecordedAsTheParameterSays)
{
    HistoryManager history;
    FloatParameterAttributes internalRecord(0, 1, ParameterUnit::None);
    internalRecord.isHostParameter = false;
    FloatParameter host(kIndex, "Host", 0.0f, FloatParameterAttributes(0, 1, ParameterUnit::None));
    FloatParameter uiOnly(Nullable<unsigned long>(5), "UiOnly", 0.0f,
                          FloatParameterAttributes(0, 1, ParameterUnit::None));
    FloatParameter internal(Nullable<unsigned long>(6), "Internal", 0.0f, internalRecord);
    FloatParameter orphan(Nullable<unsigned long>(7), "Orphan", 0.0f,
                          FloatParameterAttributes(0, 1, ParameterUnit::None));
    uiOnly.isUIOnly = true;
    HistoryUser list;
    list.setHistoryManager(&history);
    // The manager was given to `list` before, so each user gets it on being added. orphan is left
    // out and stays without one.
    for (auto* p : {&host, &uiOnly, &internal})
        list.addHistoryUser(p);

    host.setValue(0.5f);
    EXPECT_EQ(host.getRawValue(), 0.5f);
    // No step was begun explicitly: the first recorded change opens one by itself.
    EXPECT_EQ(history.getStepCount(), 1);
    host.setValue(0.5f); // nothing changes: nothing recorded
    history.beginNewStep();
    host.setValue(0.5f);
    // Beginning a step does not add to the count; only a recorded change does, and setting 0.5
    // again is none.
    EXPECT_EQ(history.getStepCount(), 1);

    uiOnly.setValue(0.3f);
    internal.setValue(0.4f);
    orphan.setValue(0.6f); // no history manager: set directly
    EXPECT_EQ(uiOnly.getRawValue(), 0.3f);
    EXPECT_EQ(internal.getRawValue(), 0.4f);
    EXPECT_EQ(orphan.getRawValue(), 0.6f);
    // Still one step: the first two have a manager but bypass it because of their flags, and
    // orphan has none.
    EXPECT_EQ(history.getStepCount(), 1);

    history.undo();
    EXPECT_EQ(host.getRawValue(), 0.0f);
    // Undo touches only what was recorded, so the directly set value stays.
    EXPECT_EQ(uiOnly.getRawValue(), 0.3f);
}

TEST(FractionParameter, ShowsTheIndexAndHoldsTheFractionsValue)
{
    HistoryManager history;
    FractionParameter p(kIndex, "Division", {1, 4, 0.25f},
                        FractionParameterAttributes(eighthQuarterHalf(), false));
    EXPECT_EQ(p.defaultValue, 1.0f);
    EXPECT_EQ(p.minValue, 0.0f);
    EXPECT_EQ(p.maxValue, 2.0f);
    EXPECT_EQ(p.parameterValue->getRawValue(), 0.0f); // the value starts at 0
    EXPECT_FALSE(p.snapFunction);
    // 3/4 is not in the list, and a default that is not found becomes index -1, outside the range
    // 0 to 2.
    EXPECT_EQ(
        FractionParameter(kIndex, "D", {3, 4, 0.75f}, FractionParameterAttributes(eighthQuarterHalf(), false))
            .defaultValue,
        -1.0f);

    p.setHistoryManager(&history);
    history.beginNewStep();
    p.setValue(1.0f);
    // Index 1 goes in and the fraction 0.25 is stored; getRawValue turns it back into the index,
    // and 1 of 0 to 2 normalises to 0.5.
    EXPECT_EQ(p.parameterValue->getRawValue(), 0.25f);
    EXPECT_EQ(p.getRawValue(), 1.0f);
    EXPECT_EQ(p.getNormalizedRawValue(), 0.5f);
    EXPECT_EQ(p.stringFromValueFunction(p.getRawValue(), 0), "1/4");

    history.beginNewStep();
    p.setValue(2.0f);
    p.setValue(1.6f); // merged into the same step, rounded to the index of 1/2
    EXPECT_EQ(p.parameterValue->getRawValue(), 0.5f);
    history.undo(); // the event holds values, so undo does not convert a second time
    EXPECT_EQ(p.parameterValue->getRawValue(), 0.25f);
    EXPECT_EQ(p.getRawValue(), 1.0f);
    history.redo();
    EXPECT_EQ(p.getRawValue(), 2.0f);
}

TEST(FractionParameter, DisplayValuesAreConvertedBackToIndices)
{
    FractionParameter p(kIndex, "Division", {1, 4, 0.25f},
                        FractionParameterAttributes(eighthQuarterHalf(), false));
    auto* shown = p.parameterValue->getModulatedValue();
    // An ASSERT, as the pointer is used right below.
    ASSERT_NE(shown, nullptr);
    shown->setChannelCount(2);
    // Stands in for fractions left by processing, one for each of the two channels.
    shown->lastValues = {0.5f, 0.125f};
    // This call does the conversion, so it has to come before the check of `values`: 0.5 becomes
    // index 2 and 0.125 becomes index 0.
    EXPECT_EQ(p.getModulatedValue(), shown);
    EXPECT_EQ(shown->values, (std::vector<float>{2.0f, 0.0f}));
    // The source fractions stay as they were, so converting does not feed on its own result.
    EXPECT_EQ(shown->lastValues, (std::vector<float>{0.5f, 0.125f}));
}

TEST(IntParameter, WithoutConversionsBehavesLikeAPlainParameter)
{
    IntParameter p(kIndex, "Steps", 3, IntParameterAttributes(0, 8, ParameterUnit::None));
    EXPECT_EQ(p.getRawValue(), 3.0f);
    p.setValue(9.0f);
    EXPECT_EQ(p.getRawValue(), 8.0f);
    p.setValue(2.4f); // the setter does not snap; modulation does
    EXPECT_EQ(p.getRawValue(), 2.4f);
    EXPECT_EQ(p.stringFromValueFunction(3.0f, 0), "3");
}

TEST(ListParameter, StartsWithNoneAndGrows)
{
    DestinationParameter p(kIndex, "Lfo1Destination1");
    EXPECT_EQ(p.choices, (std::vector<std::string>{"- None -"}));
    EXPECT_EQ(p.minValue, 0.0f);
    // With a single choice the maximum is 1, not 0, so the range never has zero width. From two
    // choices on it is the last index, 2 for three choices.
    EXPECT_EQ(p.maxValue, 1.0f);
    EXPECT_EQ(p.valueType, ParameterValueType::Discrete);
    EXPECT_FALSE(p.stringFromValueFunction);
    EXPECT_TRUE(p.isHostParameter && p.isModulatable && p.isSavedInPreset && p.isRandomizable);
    EXPECT_FALSE(p.isMetaParameter);
    p.addValue("DryWet");
    p.addValue("Feedback");
    EXPECT_EQ(p.choices, (std::vector<std::string>{"- None -", "DryWet", "Feedback"}));
    EXPECT_EQ(p.maxValue, 2.0f);
    // Names are found without regard to case.
    EXPECT_EQ(p.valueFromStringFunction("feedback"), 2.0f);
}

TEST(StringParameter, ChangesAreUndoableAndReachTheListener)
{
    struct Log : StringParameter::Listener
    {
        void updateStringParameter(Nullable<unsigned long> i, std::string v) override
        {
            // A null index would show as 99, which none of the parameters here uses.
            texts.push_back(std::to_string(i.value_or(99)) + ":" + v);
        }
        std::vector<std::string> texts;
    } log;
    HistoryManager history;
    StringParameter a(Nullable<unsigned long>(1), "A", "start");
    StringParameter b(Nullable<unsigned long>(2), "B");
    a.listener = b.listener = &log;
    a.setHistoryManager(&history);
    b.setHistoryManager(&history);

    // One gesture: a, b, then a again (merged, moved to the end). Undo runs newest first.
    a.setValue("x");
    b.setValue("y");
    a.setValue("z");
    EXPECT_EQ(a.value, "z");
    // Drops the reports of the three sets, so that the log holds only what undo sends.
    log.texts.clear();
    history.undo();
    // a's merged event lies last and is undone first. It goes back to "start", the text before the
    // gesture, not to the "x" in between; b then returns to its empty initial text.
    EXPECT_EQ(log.texts, (std::vector<std::string>{"1:start", "2:"}));

    a.isUIOnly = true;
    log.texts.clear();
    a.setValue("quiet");
    // An editor-only parameter takes the value at once and tells no listener.
    EXPECT_EQ(a.value, "quiet");
    EXPECT_TRUE(log.texts.empty());
}

TEST(StringArrayParameter, SettingValuesFollowsTheListRules)
{
    using V = StringArrayParameter::Value;
    const auto items = thirteenItems();
    const V unknown{Nullable<unsigned long>(42), "Ghost"};
    const V none{Nullable<unsigned long>(), "- None -"};
    struct Case
    {
        const char* what;
        std::vector<V> set;
        // `values` is the full chain, padded with none entries to five, whereas `texts` lists just
        // the accepted entries without padding.
        std::vector<std::string> values;
        std::vector<std::string> texts;
    };
    // Only real items are checked for duplicates: a second Item3 is dropped, a second none is kept
    // because it marks an empty position.
    const Case cases[] = {
        {"duplicates skipped",
         {items[3], items[3], items[7]},
         {"Item3", "Item7", "- None -", "- None -", "- None -"},
         {"Item3", "Item7"}},
        {"unknown items skipped",
         {unknown, items[1]},
         {"Item1", "- None -", "- None -", "- None -", "- None -"},
         {"Item1"}},
        {"surplus truncated",
         {items[0], items[1], items[2], items[3], items[4], items[5], items[6]},
         {"Item0", "Item1", "Item2", "Item3", "Item4"},
         {"Item0", "Item1", "Item2", "Item3", "Item4"}},
        {"null values kept, also twice",
         {none, items[2], none},
         {"- None -", "Item2", "- None -", "- None -", "- None -"},
         {"- None -", "Item2", "- None -"}},
        {"empty", {}, {"- None -", "- None -", "- None -", "- None -", "- None -"}, {}},
    };
    for (const auto& c : cases)
    {
        StringArrayParameter p(kIndex, "EffectChain", items, fiveEmptyPositions());
        ArrayListener listener;
        p.listener = &listener;
        p.setValues(c.set);
        EXPECT_EQ(textsOf(p.values), c.values) << c.what;
        EXPECT_EQ(p.valueTexts, c.texts) << c.what;
        // One notification for a whole set, also when entries were skipped or the set was empty,
        // and it carries the padded chain.
        EXPECT_EQ(listener.calls, 1) << c.what;
        EXPECT_EQ(textsOf(listener.last), c.values) << c.what;
    }
}

TEST(StringArrayParameter, PositionsIndexAllValuesAndBeyondMeansEmpty)
{
    StringArrayParameter p(kIndex, "EffectChain", thirteenItems(), fiveEmptyPositions());
    const auto all = p.getAllValues();
    // The 13 items plus one none entry at the end, which therefore has position 13.
    ASSERT_EQ(all.size(), 14u);
    EXPECT_EQ(all.back().text, "- None -");
    EXPECT_FALSE(all.back().index.has_value());

    using P = Nullable<unsigned long>;
    // Null, 13 (the none entry itself) and 99 (beyond the end) all give an empty position. They
    // keep their place, so Item0 stays fifth.
    p.setValues(std::vector<P>{P(12), P(), P(13), P(99), P(0)});
    EXPECT_EQ(textsOf(p.values),
              (std::vector<std::string>{"Item12", "- None -", "- None -", "- None -", "Item0"}));
    EXPECT_EQ(p.valueTexts,
              (std::vector<std::string>{"Item12", "- None -", "- None -", "- None -", "Item0"}));

    p.setValues(std::vector<P>{P()});
    EXPECT_EQ(textsOf(p.values), std::vector<std::string>(5, "- None -"));
    // The one null that was passed counts as an entry; the four positions filled up after it do
    // not.
    EXPECT_EQ(p.valueTexts, (std::vector<std::string>{"- None -"}));
}

TEST(StringArrayParameter, ChangesAreUndoable)
{
    HistoryManager history;
    const auto items = thirteenItems();
    // Two initial values make this a chain of two positions, which is why a single item is padded
    // with just one none below.
    StringArrayParameter p(kIndex, "EffectChain", items, {items[0], items[1]});
    EXPECT_EQ(p.valueTexts, (std::vector<std::string>{"Item0", "Item1"}));
    p.setHistoryManager(&history);
    ArrayListener listener;
    p.listener = &listener;

    // Opens the first step without beginNewStep; the explicit call after it keeps the second
    // change from merging into this one.
    p.setValues(std::vector<Nullable<unsigned long>>{Nullable<unsigned long>(5)});
    history.beginNewStep();
    p.setValues({items[9], items[8]});
    EXPECT_EQ(history.getStepCount(), 2);
    history.undo();
    EXPECT_EQ(textsOf(p.values), (std::vector<std::string>{"Item5", "- None -"}));
    history.undo();
    EXPECT_EQ(textsOf(p.values), (std::vector<std::string>{"Item0", "Item1"}));
    history.redo();
    history.redo();
    EXPECT_EQ(textsOf(p.values), (std::vector<std::string>{"Item9", "Item8"}));
    // Two sets, two undos and two redos each notify once.
    EXPECT_EQ(listener.calls, 6);

    // Editor-only: set at once, no listener, no history.
    p.isUIOnly = true;
    p.setValues({items[2]});
    EXPECT_EQ(listener.calls, 6);
    EXPECT_EQ(history.getStepCount(), 2);
    EXPECT_EQ(p.valueTexts, (std::vector<std::string>{"Item2"}));
}
