/*
 * Compares the constructed VeltoParameterList with a description written out by hand. Tables of
 * expected rows are joined into one map from index to expectation, and one function compares each
 * owned parameter with its entry. The other tests look at what single rows do not show: lookup by
 * ID, the typed lists and their order, the destination choices, the conversion between values,
 * positions and text, and the effect order at the start. Each test builds its own list, so changed
 * values do not reach another test.
 */
#include "effect/engine/VeltoParameterList.h"

#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/ChoiceParameter.h"
#include "dsp/framework/DestinationParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/FractionParameter.h"
#include "dsp/framework/IntParameter.h"
#include "dsp/framework/SourceParameter.h"
#include "dsp/framework/StringParameter.h"
#include "dsp/framework/StringArrayParameter.h"
#include "dsp/framework/UIParameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <typeindex>
#include <type_traits>
#include <typeinfo>
#include <vector>

using namespace Korvel::DSP;

namespace
{
// One entry for each concrete class that the product's list holds; typeOf turns the entry into the
// class.
enum class Kind
{
    Float,
    Int,
    Switch,
    Choice,
    Fraction,
    UI,
    Destination,
    TextList
};

// The three combinations of modulatable and randomisable that occur in the tables. The host,
// preset and meta flags are the same for every numeric parameter, so expectParameter checks them
// as constants.
enum class Flags
{
    Standard,      // host, preset, modulatable, randomisable; not meta
    NotRandomized, // the same without randomisable
    Fixed          // neither modulatable nor randomisable
};

// Short names that keep each row of the tables below on one line.
constexpr auto Cont = ParameterValueType::Continuous;
constexpr auto Disc = ParameterValueType::Discrete;

// What the parameter description states for one parameter, written out by hand. For a fraction the
// default is the position of the default fraction in the sorted list. `sampleText` is the text of
// `sampleValue` ("" for none).
struct Expected
{
    std::string id;
    // The defaults suit an entry without a value: withoutValue sets only the name and the kind,
    // and expectParameter stops before it reads the numeric fields of such an entry.
    Kind kind = Kind::UI;
    float defaultValue = 0, min = 0, max = 0;
    ParameterValueType type = Disc;
    // Seconds over which a new value is approached, 0 for a jump. It is compared for continuous
    // parameters only; the 0 in a discrete row is not checked.
    float rampTime = 0;
    Flags flags = Flags::Standard;
    // The sample need not be the default. Many rows pick a value at which the text changes its
    // unit or is rounded, such as 2500 shown as 2.5kHz or -37.5 shown as -38dB.
    float sampleValue = 0;
    std::string sampleText;
};

// Entries without a value.
Expected withoutValue(std::string id, Kind kind)
{
    Expected e;
    e.id = std::move(id);
    e.kind = kind;
    return e;
}

Expected uiOnly(std::string id)
{
    return withoutValue(std::move(id), Kind::UI);
}

// The bound of the main TimeOffset, which runs from minus a third to plus a third.
const float kThird = 1.0f / 3.0f;

// Indices 0 to 65, in index order.
const std::vector<Expected> kMain = {
    {"InputGain", Kind::Float, 0, -48, 6, Cont, 0.02f, Flags::Standard, -48, "-48dB"},
    {"InputFilterState", Kind::Switch, 0, 0, 1, Disc, 0, Flags::NotRandomized, 1, "On"},
    {"InputHighPassFrequency", Kind::Float, 30, 20, 20000, Cont, 0.02f, Flags::Standard, 2500, "2.5kHz"},
    {"InputHighPassResonance", Kind::Float, -3, -24, 24, Cont, 0.02f, Flags::Standard, -3, "-3dB"},
    {"InputLowPassFrequency", Kind::Float, 10000, 20, 20000, Cont, 0.02f, Flags::Standard, 10000, "10.0kHz"},
    {"InputLowPassResonance", Kind::Float, -3, -24, 24, Cont, 0.02f, Flags::Standard, 24, "24dB"},
    {"SyncMode", Kind::Choice, 1, 0, 1, Disc, 0, Flags::Standard, 1, "1.0"},
    {"Inertia", Kind::Float, 20, 0, 500, Cont, 0.02f, Flags::Standard, 20, "20ms"},
    {"FreeTime", Kind::Float, 250, 1, 2000, Cont, 0, Flags::Standard, 1500, "1.5s"},
    {"SyncTime", Kind::Fraction, 6, 0, 12, Cont, 0, Flags::Standard, 6, "3/16"},
    {"TimeOffset", Kind::Float, 0, -kThird, kThird, Cont, 0, Flags::Standard, 0.25f, "25%"},
    {"Freeze", Kind::Switch, 0, 0, 1, Cont, 0.02f, Flags::NotRandomized, 0, "Off"},
    {"Kill", Kind::Switch, 0, 0, 1, Cont, 0.02f, Flags::NotRandomized, 1, "On"},
    {"PingPongState", Kind::Switch, 0, 0, 1, Disc, 0, Flags::Standard, 0, "Off"},
    {"PingPongMode", Kind::Choice, 0, 0, 1, Disc, 0, Flags::Standard, 1, "1.0"},
    {"PingPongStereo", Kind::Float, 0.9f, 0, 1, Cont, 0.02f, Flags::Standard, 0.9f, "80%"},
    {"InterpolationMode", Kind::Choice, 1, 0, 1, Disc, 0, Flags::Standard, 0, "0.0"},
    {"CascadeShifter", Kind::Float, 0, -2000, 2000, Cont, 0.02f, Flags::Fixed, -250, "-250Hz"},
    {"CascadeShifterOnOff", Kind::Switch, 0, 0, 1, Cont, 0.02f, Flags::Fixed, 1, "On"},
    {"Feedback", Kind::Float, 0.3f, 0, 1.25f, Cont, 0.02f, Flags::Standard, 1.25f, "125%"},
    {"DryWet", Kind::Float, 0.5f, 0, 1, Cont, 0.02f, Flags::Standard, 0.5f, "50%"},
    {"DustState", Kind::Switch, 0, 0, 1, Disc, 0, Flags::Standard, 1, "On"},
    {"DustDensity", Kind::Float, 0, 0, 1, Cont, 0.02f, Flags::Standard, 0.5f, "50%"},
    {"DustGain", Kind::Float, 0, -50, 0, Cont, 0.02f, Flags::Standard, -37.5f, "-38dB"},
    {"ShifterFrequencyState", Kind::Switch, 0, 0, 1, Disc, 0, Flags::Standard, 1, "On"},
    {"ShifterFrequency", Kind::Float, 0, -1000, 1000, Cont, 0.02f, Flags::Standard, 500, "500Hz"},
    {"PitchShifterState", Kind::Switch, 0, 0, 1, Disc, 0, Flags::Standard, 1, "On"},
    {"PitchShifterGrainSize", Kind::Float, 100, 15, 200, Cont, 0.02f, Flags::Standard, 100, "100ms"},
    {"PitchShifterPitch", Kind::Int, 0, -12, 12, Cont, 0.02f, Flags::Standard, 12, "12st"},
    {"RingModulatorState", Kind::Switch, 0, 0, 1, Disc, 0, Flags::Standard, 1, "On"},
    {"RingModulatorFrequency", Kind::Float, 1, 1, 10000, Cont, 0.02f, Flags::Standard, 1000, "1.0kHz"},
    {"RingModulatorAmount", Kind::Float, 0, 0, 1, Cont, 0.02f, Flags::Standard, 0.25f, "25%"},
    {"DistortionState", Kind::Switch, 0, 0, 1, Disc, 0, Flags::Standard, 1, "On"},
    {"DistortionType", Kind::Choice, 0, 0, 2, Disc, 0, Flags::Standard, 2, "2.0"},
    {"DistortionAmount", Kind::Float, 0, 0, 1, Cont, 0.02f, Flags::Standard, 0.5f, "50%"},
    {"BitcrushState", Kind::Switch, 0, 0, 1, Disc, 0, Flags::Standard, 1, "On"},
    {"BitcrushBitDepth", Kind::Float, 16, 1, 16, Cont, 0.02f, Flags::Standard, 16, "16.0"},
    {"BitcrushDownsample", Kind::Int, 1, 1, 64, Cont, 0.02f, Flags::Standard, 4, "4x"},
    {"FeedbackDelayState", Kind::Switch, 0, 0, 1, Disc, 0, Flags::Standard, 1, "On"},
    {"FeedbackDelaySyncMode", Kind::Choice, 1, 0, 1, Disc, 0, Flags::Standard, 1, "1.0"},
    {"FeedbackDelayFreeTime", Kind::Float, 250, 1, 2000, Cont, 0, Flags::Standard, 250, "250ms"},
    {"FeedbackDelaySyncTime", Kind::Fraction, 4, 0, 12, Cont, 0, Flags::Standard, 12, "1bar"},
    {"FeedbackDelayFeedback", Kind::Float, 0.3f, 0, 0.75f, Cont, 0.02f, Flags::Standard, 0.75f, "75%"},
    {"FeedbackDelayDryWet", Kind::Float, 0.5f, 0, 1, Cont, 0.02f, Flags::Standard, 0.5f, "50%"},
    {"HighPassState", Kind::Switch, 0, 0, 1, Disc, 0, Flags::Standard, 1, "On"},
    {"HighPassFrequency", Kind::Float, 1000, 20, 20000, Cont, 0.02f, Flags::Standard, 1000, "1.0kHz"},
    {"HighPassResonance", Kind::Float, -3, -12, 12, Cont, 0.02f, Flags::Standard, -12, "-12dB"},
    {"LowPassState", Kind::Switch, 0, 0, 1, Disc, 0, Flags::Standard, 1, "On"},
    {"LowPassFrequency", Kind::Float, 1000, 20, 20000, Cont, 0.02f, Flags::Standard, 20, "20Hz"},
    {"LowPassResonance", Kind::Float, -3, -12, 12, Cont, 0.02f, Flags::Standard, 12, "12dB"},
    {"BandPassState", Kind::Switch, 0, 0, 1, Disc, 0, Flags::Standard, 1, "On"},
    {"BandPassFrequency", Kind::Float, 1000, 20, 20000, Cont, 0.02f, Flags::Standard, 1000, "1.0kHz"},
    {"BandPassResonance", Kind::Float, 0, -12, 12, Cont, 0.02f, Flags::Standard, 0, "0dB"},
    {"PeakFilterState", Kind::Switch, 0, 0, 1, Disc, 0, Flags::Standard, 1, "On"},
    {"PeakFilterFrequency", Kind::Float, 1000, 20, 20000, Cont, 0.02f, Flags::Standard, 1000, "1.0kHz"},
    {"PeakFilterResonance", Kind::Float, 0, -12, 12, Cont, 0.02f, Flags::Standard, 0, "0dB"},
    {"PeakFilterGain", Kind::Float, 0, -12, 12, Cont, 0.02f, Flags::Standard, 6, "6dB"},
    {"FeedbackGateState", Kind::Switch, 0, 0, 1, Disc, 0, Flags::Standard, 1, "On"},
    {"FeedbackGateAttack", Kind::Float, 20, 1, 200, Cont, 0.02f, Flags::Standard, 200, "200ms"},
    {"FeedbackGateRelease", Kind::Float, 100, 10, 1000, Cont, 0.02f, Flags::Standard, 1000, "1.0s"},
    {"FeedbackGateThreshold", Kind::Float, -10, -90, 0, Cont, 0.02f, Flags::Standard, -10, "-10dB"},
    uiOnly("FeedbackGateVisualizer"),
    {"FeedbackUtilityState", Kind::Switch, 0, 0, 1, Disc, 0, Flags::Standard, 1, "On"},
    {"FeedbackUtilityPan", Kind::Float, 0, -1, 1, Cont, 0.02f, Flags::Standard, -1, "-100%"},
    {"FeedbackUtilityGain", Kind::Float, 0, -48, 6, Cont, 0.02f, Flags::Standard, 6, "6dB"},
    withoutValue("FeedbackEffects", Kind::TextList),
};

// The modulation sources, by the sources' rule: own fields by offset from the source's first index,
// then four slots of seven fields.
struct OwnField
{
    // Distance from the source's first index. allExpected places the field by this number and not
    // by its position in the vector.
    unsigned long offset;
    Expected field; // `id` is the field name, appended to the source name
};

// The single own field has no name of its own, so the parameter at index 66 is called Macro1 and
// the one at 95 Macro2.
const std::vector<OwnField> kMacro = {
    {0, {"", Kind::Float, 0, 0, 1, Cont, 0.02f, Flags::Standard, 0.5f, "0.5"}},
};

// Two samples show a conversion and not just a unit: a FreeRate of 4 reads 250ms, the length of
// one cycle at four per second, and a Phase of 0.25 reads 90 degrees, a quarter of 360. The degree
// sign is written as its two UTF-8 bytes, so the text does not depend on the encoding of the
// source file.
const std::vector<OwnField> kLfo = {
    {0, uiOnly("Visualizer")},
    {1, {"FreeRate", Kind::Float, 1, 0.015625f, 40, Cont, 0.02f, Flags::Standard, 4, "250ms"}},
    {2, {"SyncRate", Kind::Fraction, 8, 0, 20, Cont, 0, Flags::Standard, 0, "128bars"}},
    {3, {"Curve", Kind::Float, 0, -0.99f, 0.99f, Cont, 0.02f, Flags::Standard, 0.5f, ".50"}},
    {4, {"Phase", Kind::Float, 0, -0.5f, 0.5f, Cont, 0.02f, Flags::Standard, 0.25f, "90\xC2\xB0"}},
    {5, {"TimeOffset", Kind::Float, 0, 0, 1, Cont, 0.02f, Flags::Standard, 0.5f, "50%"}},
    {6, {"Smooth", Kind::Float, 0, 0, 500, Cont, 0.02f, Flags::Standard, 250, "250ms"}},
    {7, {"Waveform", Kind::Choice, 0, 0, 5, Disc, 0, Flags::Standard, 5, "5.0"}},
    {8, {"SyncMode", Kind::Choice, 0, 0, 2, Disc, 0, Flags::Standard, 2, "2.0"}},
    {9, {"NoTriplets", Kind::Switch, 0, 0, 1, Disc, 0, Flags::Standard, 1, "On"}},
};

// The curve's text drops the zero before the point, so -0.99 reads -.99. The times here are in
// milliseconds, and 1000 of them switch the text to seconds.
const std::vector<OwnField> kEnvelopeFollower = {
    {0, uiOnly("Visualizer")},
    {1, {"Gain", Kind::Float, 0, -24, 24, Cont, 0.02f, Flags::Standard, 6, "6dB"}},
    {2, {"Curve", Kind::Float, 0, -0.99f, 0.99f, Cont, 0.02f, Flags::Standard, -0.99f, "-.99"}},
    {3, {"Attack", Kind::Float, 20, 1, 1000, Cont, 0.02f, Flags::Standard, 20, "20ms"}},
    {4, {"Release", Kind::Float, 200, 50, 1000, Cont, 0.02f, Flags::Standard, 1000, "1.0s"}},
};

// Shaped like the follower table, with five own fields and times in milliseconds, but with a
// switch at offset 2 and a release that goes up to 5000.
const std::vector<OwnField> kGateModulator = {
    {0, uiOnly("Visualizer")},
    {1, {"Threshold", Kind::Float, 0, -90, 0, Cont, 0.02f, Flags::Standard, -90, "-90dB"}},
    {2, {"Flip", Kind::Switch, 0, 0, 1, Disc, 0, Flags::Standard, 0, "Off"}},
    {3, {"Attack", Kind::Float, 20, 1, 1000, Cont, 0.02f, Flags::Standard, 20, "20ms"}},
    {4, {"Release", Kind::Float, 200, 50, 5000, Cont, 0.02f, Flags::Standard, 5000, "5.0s"}},
};

// Fields j = 0 to 6 of a destination slot.
const std::vector<Expected> kSlot = {
    {"Amount", Kind::Float, 0, -1, 1, Cont, 0.02f, Flags::Standard, -0.5f, "-50%"},
    {"Curve", Kind::Float, 0, -0.99f, 0.99f, Cont, 0.02f, Flags::Standard, 0.5f, ".50"},
    {"Polarity", Kind::Choice, 0, 0, 1, Disc, 0, Flags::Standard, 1, "1.0"},
    {"Stereo", Kind::Choice, 0, 0, 1, Disc, 0, Flags::Standard, 1, "1.0"},
    {"Multiplier", Kind::Switch, 0, 0, 1, Disc, 0, Flags::Standard, 1, "On"},
    uiOnly("Visualizer"),
    {"Destination", Kind::Destination, 0, 0, 137, Disc, 0, Flags::Standard, 0, ""},
};

// Every index's expectation: the main table and the sources' rule.
std::map<unsigned long, Expected> allExpected()
{
    std::map<unsigned long, Expected> expected;
    // The position in kMain is the index, so a row added or removed in the middle shifts all that
    // follow.
    for (unsigned long i = 0; i < kMain.size(); ++i)
        expected[i] = kMain[i];
    struct Source
    {
        std::string name;
        unsigned long first;
        // A reference is enough, as the field tables live at namespace scope and outlast this
        // function.
        const std::vector<OwnField>& own;
    };
    const std::vector<Source> sources = {{"Macro1", 66, kMacro},
                                         {"Macro2", 95, kMacro},
                                         {"Lfo1", 124, kLfo},
                                         {"Lfo2", 162, kLfo},
                                         {"Lfo3", 200, kLfo},
                                         {"EnvelopeFollower1", 238, kEnvelopeFollower},
                                         {"EnvelopeFollower2", 271, kEnvelopeFollower},
                                         {"GateModulator", 304, kGateModulator}};
    for (const auto& source : sources)
    {
        for (const auto& field : source.own)
        {
            // Works on a copy, because the same table serves several sources and each needs its
            // own name in front.
            Expected e = field.field;
            e.id = source.name + e.id;
            expected[source.first + field.offset] = e;
        }
        // The slots begin right after the own fields. This holds because the offsets in each field
        // table run from 0 without a gap.
        const unsigned long slots = source.first + source.own.size();
        for (unsigned long s = 1; s <= 4; ++s)
            for (unsigned long j = 0; j < kSlot.size(); ++j)
            {
                // The name is put together as source, field and slot number. For
                // EnvelopeFollower2Curve3 the slots start at 271 + 5 = 276, slot 3 adds 14 and
                // Curve adds 1, which gives index 291. The factor 7 below has to match the size of
                // kSlot.
                Expected e = kSlot[j];
                e.id = source.name + e.id + std::to_string(s);
                expected[slots + 7 * (s - 1) + j] = e;
            }
    }
    return expected;
}

// Gives the exact class expected for a kind, in a form that can be compared with the dynamic type
// of a parameter.
std::type_index typeOf(Kind kind)
{
    switch (kind)
    {
    case Kind::Float:
        return typeid(FloatParameter);
    case Kind::Int:
        return typeid(IntParameter);
    case Kind::Switch:
        return typeid(BoolParameter);
    case Kind::Choice:
        return typeid(ChoiceParameter);
    case Kind::Fraction:
        return typeid(FractionParameter);
    case Kind::UI:
        return typeid(UIParameter);
    case Kind::Destination:
        return typeid(DestinationParameter);
    case Kind::TextList:
        return typeid(StringArrayParameter);
    }
    // Reached only for a value outside the enumeration. No parameter has the type void, so the
    // comparison in expectParameter would then fail.
    return typeid(void);
}

// Compares one parameter with its description, the common part first and then the numeric part. A
// failing ASSERT leaves only this function, so the caller still goes on to the remaining indices.
void expectParameter(const VeltoParameterList& list, unsigned long index, const Expected& e)
{
    // Adds the index and the expected name to every failure below, since the same lines run for
    // all 337 parameters.
    SCOPED_TRACE("index " + std::to_string(index) + " " + e.id);
    ParameterBase* base = list.ownedParameters.at(index).get();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->ID, e.id);
    // The index is optional and is read on the next line, so an absent one has to end the
    // comparison here.
    ASSERT_TRUE(base->index.has_value());
    EXPECT_EQ(*base->index, index);
    // typeid on the object gives its most derived class. Unlike a dynamic_cast, this does not
    // accept a class derived from the expected one.
    EXPECT_EQ(std::type_index(typeid(*base)), typeOf(e.kind));
    // Expected to be off for the UIParameter entries too: those are told apart by their class and
    // not by this flag.
    EXPECT_FALSE(base->isUIOnly.load());
    // Also holds for entries without a value, whose flags stay at Standard; the effect order is
    // therefore expected to be randomisable.
    EXPECT_EQ(base->isRandomizable, e.flags == Flags::Standard);
    // The cast separates the numeric parameters from the rest. UI entries and the text list are
    // not of class Parameter, so the null pointer is the expected result for them and the
    // comparison ends there.
    auto* p = dynamic_cast<Parameter*>(base);
    if (e.kind == Kind::UI || e.kind == Kind::TextList)
    {
        EXPECT_EQ(p, nullptr);
        return;
    }
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->defaultValue, e.defaultValue);
    // A fraction parameter's value holds no fraction until the defaults are loaded (the core's default
    // preset does that); every other value starts at its default.
    if (e.kind != Kind::Fraction)
    {
        EXPECT_FLOAT_EQ(p->getRawValue(), e.defaultValue);
    }
    EXPECT_FLOAT_EQ(p->minValue, e.min);
    EXPECT_FLOAT_EQ(p->maxValue, e.max);
    EXPECT_EQ(p->valueType, e.type);
    // Discrete parameters are left out here, so their rows say nothing binding about a ramp.
    if (e.type == Cont)
    {
        EXPECT_FLOAT_EQ(p->parameterValue->getRampDuration(), e.rampTime);
    }
    EXPECT_TRUE(p->isHostParameter);
    EXPECT_TRUE(p->isSavedInPreset);
    EXPECT_FALSE(p->isMetaParameter);
    // The flag alone does not make a parameter a destination. Discrete ones such as SyncMode carry
    // it as well, yet they are missing from the destination choices below.
    EXPECT_EQ(p->isModulatable, e.flags != Flags::Fixed);
    // An empty sample text stands for a parameter without a text function. Among the numeric rows
    // only the Destination fields have none.
    if (e.sampleText.empty())
    {
        EXPECT_FALSE(p->stringFromValueFunction);
    }
    else
    {
        // The text is asked for at the sample value, without setting it, so the parameter keeps
        // its default.
        EXPECT_EQ(p->stringFromValueFunction(e.sampleValue, 0), e.sampleText);
    }
}

// The destination choices as the parameter description lists them.
const std::vector<std::string> kDestinationChoices = {"- None -",
                                                      "InputGain",
                                                      "InputHighPassFrequency",
                                                      "InputHighPassResonance",
                                                      "InputLowPassFrequency",
                                                      "InputLowPassResonance",
                                                      "Inertia",
                                                      "FreeTime",
                                                      "SyncTime",
                                                      "TimeOffset",
                                                      "PingPongStereo",
                                                      "Feedback",
                                                      "DryWet",
                                                      "Freeze",
                                                      "Kill",
                                                      "DistortionAmount",
                                                      "DustDensity",
                                                      "DustGain",
                                                      "BitcrushDownsample",
                                                      "BitcrushBitDepth",
                                                      "ShifterFrequency",
                                                      "PitchShifterGrainSize",
                                                      "PitchShifterPitch",
                                                      "RingModulatorFrequency",
                                                      "RingModulatorAmount",
                                                      "FeedbackDelayFreeTime",
                                                      "FeedbackDelaySyncTime",
                                                      "FeedbackDelayFeedback",
                                                      "FeedbackDelayDryWet",
                                                      "FeedbackGateThreshold",
                                                      "FeedbackGateAttack",
                                                      "FeedbackGateRelease",
                                                      "FeedbackUtilityPan",
                                                      "FeedbackUtilityGain",
                                                      "HighPassFrequency",
                                                      "HighPassResonance",
                                                      "LowPassFrequency",
                                                      "LowPassResonance",
                                                      "BandPassFrequency",
                                                      "BandPassResonance",
                                                      "PeakFilterFrequency",
                                                      "PeakFilterResonance",
                                                      "PeakFilterGain",
                                                      "Macro1",
                                                      "Macro1Amount1",
                                                      "Macro1Curve1",
                                                      "Macro1Amount2",
                                                      "Macro1Curve2",
                                                      "Macro1Amount3",
                                                      "Macro1Curve3",
                                                      "Macro1Amount4",
                                                      "Macro1Curve4",
                                                      "Macro2",
                                                      "Macro2Amount1",
                                                      "Macro2Curve1",
                                                      "Macro2Amount2",
                                                      "Macro2Curve2",
                                                      "Macro2Amount3",
                                                      "Macro2Curve3",
                                                      "Macro2Amount4",
                                                      "Macro2Curve4",
                                                      "Lfo1FreeRate",
                                                      "Lfo1SyncRate",
                                                      "Lfo1Smooth",
                                                      "Lfo1Curve",
                                                      "Lfo1Phase",
                                                      "Lfo1TimeOffset",
                                                      "Lfo1Amount1",
                                                      "Lfo1Curve1",
                                                      "Lfo1Amount2",
                                                      "Lfo1Curve2",
                                                      "Lfo1Amount3",
                                                      "Lfo1Curve3",
                                                      "Lfo1Amount4",
                                                      "Lfo1Curve4",
                                                      "Lfo2FreeRate",
                                                      "Lfo2SyncRate",
                                                      "Lfo2Smooth",
                                                      "Lfo2Curve",
                                                      "Lfo2Phase",
                                                      "Lfo2TimeOffset",
                                                      "Lfo2Amount1",
                                                      "Lfo2Curve1",
                                                      "Lfo2Amount2",
                                                      "Lfo2Curve2",
                                                      "Lfo2Amount3",
                                                      "Lfo2Curve3",
                                                      "Lfo2Amount4",
                                                      "Lfo2Curve4",
                                                      "Lfo3FreeRate",
                                                      "Lfo3SyncRate",
                                                      "Lfo3Smooth",
                                                      "Lfo3Curve",
                                                      "Lfo3Phase",
                                                      "Lfo3TimeOffset",
                                                      "Lfo3Amount1",
                                                      "Lfo3Curve1",
                                                      "Lfo3Amount2",
                                                      "Lfo3Curve2",
                                                      "Lfo3Amount3",
                                                      "Lfo3Curve3",
                                                      "Lfo3Amount4",
                                                      "Lfo3Curve4",
                                                      "EnvelopeFollower1Gain",
                                                      "EnvelopeFollower1Curve",
                                                      "EnvelopeFollower1Attack",
                                                      "EnvelopeFollower1Release",
                                                      "EnvelopeFollower1Amount1",
                                                      "EnvelopeFollower1Curve1",
                                                      "EnvelopeFollower1Amount2",
                                                      "EnvelopeFollower1Curve2",
                                                      "EnvelopeFollower1Amount3",
                                                      "EnvelopeFollower1Curve3",
                                                      "EnvelopeFollower1Amount4",
                                                      "EnvelopeFollower1Curve4",
                                                      "EnvelopeFollower2Gain",
                                                      "EnvelopeFollower2Curve",
                                                      "EnvelopeFollower2Attack",
                                                      "EnvelopeFollower2Release",
                                                      "EnvelopeFollower2Amount1",
                                                      "EnvelopeFollower2Curve1",
                                                      "EnvelopeFollower2Amount2",
                                                      "EnvelopeFollower2Curve2",
                                                      "EnvelopeFollower2Amount3",
                                                      "EnvelopeFollower2Curve3",
                                                      "EnvelopeFollower2Amount4",
                                                      "EnvelopeFollower2Curve4",
                                                      "GateModulatorThreshold",
                                                      "GateModulatorAttack",
                                                      "GateModulatorRelease",
                                                      "GateModulatorAmount1",
                                                      "GateModulatorCurve1",
                                                      "GateModulatorAmount2",
                                                      "GateModulatorCurve2",
                                                      "GateModulatorAmount3",
                                                      "GateModulatorCurve3",
                                                      "GateModulatorAmount4",
                                                      "GateModulatorCurve4"

};

// Fetches a parameter by index as the class the test needs. The result is null if the parameter is
// of another class, and an index beyond the list throws. The list keeps ownership, so the pointer
// is good only while the list lives.
template <typename T> T* at(const VeltoParameterList& list, VeltoParamEnum index)
{
    return dynamic_cast<T*>(list.ownedParameters.at(index).get());
}
} // namespace

TEST(VeltoParameterList, EveryParameterAsDescribed)
{
    const VeltoParameterList list;
    // The size is settled before the loop, because expectParameter reaches into the list by index.
    ASSERT_EQ(list.ownedParameters.size(), 337u);
    EXPECT_EQ(list.parameterCount, 337u);
    const auto expected = allExpected();
    // Shows that the description itself is complete: two entries with the same index would have
    // merged in the map and left fewer than 337.
    ASSERT_EQ(expected.size(), 337u);
    for (const auto& [index, e] : expected)
        expectParameter(list, index, e);
}

// The irregular rows once more, each stated on its own.
TEST(VeltoParameterList, IrregularRows)
{
    const VeltoParameterList list;
    // Switches whose value is ramped, so that they can be modulation targets.
    for (const VeltoParamEnum i : {Freeze, Kill, CascadeShifterOnOff})
        EXPECT_EQ(at<Parameter>(list, i)->valueType, ParameterValueType::Continuous) << i;
    // The counterpart to the three above: a switch that stays discrete and so does not appear
    // among the destination choices. It shares with Freeze and Kill only that it is not
    // randomised.
    EXPECT_EQ(at<Parameter>(list, InputFilterState)->valueType, ParameterValueType::Discrete);
    EXPECT_FALSE(at<Parameter>(list, InputFilterState)->isRandomizable);
    // Delay times jump.
    for (const VeltoParamEnum i : {FreeTime, SyncTime, TimeOffset, FeedbackDelayFreeTime,
                                   FeedbackDelaySyncTime, Lfo1SyncRate, Lfo3SyncRate})
        EXPECT_EQ(at<Parameter>(list, i)->parameterValue->getRampDuration(), 0.0f) << i;
    // A time as well, but one that is ramped, which shows that the jump belongs to the rows above
    // and not to every value in milliseconds.
    EXPECT_FLOAT_EQ(at<Parameter>(list, Inertia)->parameterValue->getRampDuration(), 0.02f);
    // The cascade shift is neither a modulation target nor randomised.
    EXPECT_FALSE(at<Parameter>(list, CascadeShifter)->isModulatable);
    EXPECT_FALSE(at<Parameter>(list, CascadeShifter)->isRandomizable);
    // The gate modulator's release reaches further than the envelope followers'.
    EXPECT_FLOAT_EQ(at<Parameter>(list, GateModulatorRelease)->maxValue, 5000.0f);
    // The same field name with a different limit, so the two tables of own fields cannot simply
    // share their release row.
    EXPECT_FLOAT_EQ(at<Parameter>(list, EnvelopeFollower2Release)->maxValue, 1000.0f);
    // Both thresholds run from -90 to 0 but start at different points: the modulator's at the top
    // of the range, the feedback gate's at -10.
    EXPECT_FLOAT_EQ(at<Parameter>(list, GateModulatorThreshold)->defaultValue, 0.0f);
    EXPECT_FLOAT_EQ(at<Parameter>(list, FeedbackGateThreshold)->defaultValue, -10.0f);
    // First and last rows.
    EXPECT_EQ(at<Parameter>(list, InputGain)->ID, "InputGain");
    // The display name is the ID with spaces between its words; as the last line of this test
    // shows, numbers are set apart too.
    EXPECT_EQ(at<Parameter>(list, InputGain)->displayName, "Input Gain");
    EXPECT_EQ(at<DestinationParameter>(list, GateModulatorDestination4)->ID, "GateModulatorDestination4");
    EXPECT_EQ(at<UIParameter>(list, Lfo2Visualizer3)->displayName, "Lfo 2 Visualizer 3");
}

TEST(VeltoParameterList, LookupAndTypedLists)
{
    const VeltoParameterList list;
    // The lookup by ID has to lead to the parameter that carries the index of the enumeration,
    // here 20 for DryWet. The null check comes first because the next line reads through the
    // pointer.
    ASSERT_NE(list.getParameter("DryWet"), nullptr);
    EXPECT_EQ(*list.getParameter("DryWet")->index, 20u);
    EXPECT_EQ(*list.getParameter("FeedbackEffects")->index, 65u);
    ParameterBase* visualizer = list.getParameter("FeedbackGateVisualizer");
    ASSERT_NE(visualizer, nullptr);
    EXPECT_EQ(*visualizer->index, 61u);
    // An unknown ID gives a null pointer and not an exception, so callers have to check the
    // result.
    EXPECT_EQ(list.getParameter("NoSuchParameter"), nullptr);
    // As many entries as there are parameters, which is only possible if no two share an ID.
    EXPECT_EQ(list.parametersById.size(), 337u);

    // 337 parameters less the 39 UI entries and the one text list leave 297 numeric ones. All of
    // them are host parameters, so the internal list stays empty.
    EXPECT_EQ(list.parameters.size(), 297u);
    EXPECT_EQ(list.hostParameters.size(), 297u);
    EXPECT_TRUE(list.internalParameters.empty());
    // 42 from the main table, 9 for each macro, 14 for each Lfo, 12 for each follower and 11 for
    // the gate: 42 + 18 + 42 + 24 + 11 = 137.
    EXPECT_EQ(list.modulatableParameters.size(), 137u);
    // Eight sources with four slots each.
    EXPECT_EQ(list.destinationParameters.size(), 32u);
    EXPECT_TRUE(list.sourceParameters.empty());
    EXPECT_TRUE(list.stringParameters.empty());
    ASSERT_EQ(list.stringArrayParameters.size(), 1u);
    // The same object and not an equal one: the typed lists point to the parameters that the list
    // owns.
    EXPECT_EQ(list.stringArrayParameters[0], list.getParameter("FeedbackEffects"));

    // Counts the UI entries by their class and makes sure that none of them has found its way into
    // the numeric list.
    unsigned long uiOnlyEntries = 0;
    for (const auto& p : list.ownedParameters)
        if (dynamic_cast<UIParameter*>(p.get()) != nullptr)
        {
            ++uiOnlyEntries;
            for (const Parameter* numeric : list.parameters)
                EXPECT_NE(static_cast<const void*>(numeric), static_cast<const void*>(p.get()));
        }
    // One for the feedback gate, one for each of the three Lfos, two followers and the gate
    // modulator, and one for each of the 32 slots: 1 + 6 + 32 = 39.
    EXPECT_EQ(uiOnlyEntries, 39u);

    // The typed lists follow declaration order, not index order.
    EXPECT_EQ(list.parameters[5]->ID, "InputLowPassResonance");
    // CascadeShifter has index 17 but stands at position 6, directly after the input filter. Code
    // that needs a parameter by its index has to use ownedParameters, because a position in this
    // list says nothing about the index.
    EXPECT_EQ(list.parameters[6]->ID, "CascadeShifter");
    EXPECT_EQ(*list.parameters[6]->index, 17u);
    EXPECT_EQ(list.parameters[8]->ID, "InterpolationMode");
    // The last numeric parameter is also the last destination, so both lists end with the same
    // row.
    EXPECT_EQ(list.parameters.back()->ID, "GateModulatorDestination4");
    EXPECT_EQ(list.destinationParameters.front()->ID, "Macro1Destination1");
    EXPECT_EQ(list.destinationParameters.back()->ID, "GateModulatorDestination4");
}

TEST(VeltoParameterList, EveryDestinationListHoldsTheSameTargetsInDeclarationOrder)
{
    const VeltoParameterList list;
    // The 137 modulatable parameters and the entry for no destination in front of them.
    ASSERT_EQ(kDestinationChoices.size(), 138u);
    for (DestinationParameter* d : list.destinationParameters)
    {
        // The whole list is compared, order included, because a destination is stored as a
        // position in it. An entry moved or inserted would make a stored number point at another
        // target.
        EXPECT_EQ(d->choices, kDestinationChoices) << d->ID;
        // The highest position, one less than the number of choices.
        EXPECT_FLOAT_EQ(d->maxValue, 137.0f) << d->ID;
        // Position 0 is the entry for no destination, so a fresh slot leads nowhere.
        EXPECT_FLOAT_EQ(d->getRawValue(), 0.0f) << d->ID;
        // Choosing 43 makes the first macro the slot's destination.
        EXPECT_FLOAT_EQ(d->valueFromStringFunction("Macro1"), 43.0f) << d->ID;
    }
    // The entry for no destination shifts everything by one: choice n stands for
    // modulatableParameters[n - 1]. Macro1 is choice 43 and so stands at position 42 of that list.
    for (std::size_t i = 0; i < list.modulatableParameters.size(); ++i)
        EXPECT_EQ(list.modulatableParameters[i]->ID, kDestinationChoices[i + 1]);

    // Discrete values and the cascade parameters are never targets.
    for (const std::string id : {"CascadeShifter", "CascadeShifterOnOff", "InputFilterState", "SyncMode",
                                 "DustState", "Lfo1Waveform", "Macro1Polarity1", "Macro1Destination1"})
        EXPECT_EQ(std::count(kDestinationChoices.begin(), kDestinationChoices.end(), id), 0) << id;
}

TEST(VeltoParameterList, FractionParametersShowPositionsAndHoldBars)
{
    VeltoParameterList list;
    // As the core's default preset does; without a history yet, the setters set the values directly.
    for (Parameter* p : list.parameters)
        p->setValue(p->defaultValue);

    // A fraction parameter has two raw values. Its own is the position in the sorted list of
    // fractions; the one inside parameterValue is the length in bars. At the default they are 6
    // and 3/16 = 0.1875.
    auto* syncTime = at<FractionParameter>(list, SyncTime);
    ASSERT_NE(syncTime, nullptr);
    EXPECT_FLOAT_EQ(syncTime->getRawValue(), 6.0f);
    EXPECT_FLOAT_EQ(syncTime->parameterValue->getRawValue(), 0.1875f);
    // The text function takes a position and not a length. The list runs from short to long, from
    // 1/32 at 0 to one bar at 12.
    EXPECT_EQ(syncTime->stringFromValueFunction(12, 0), "1bar");
    EXPECT_EQ(syncTime->stringFromValueFunction(6, 0), "3/16");
    EXPECT_EQ(syncTime->stringFromValueFunction(0, 0), "1/32");
    // The way back also ends at a position: 1/4 comes right after 3/16, so it is 7 and not 0.25.
    EXPECT_FLOAT_EQ(syncTime->valueFromStringFunction("1/4"), 7.0f);

    // Setting a position has to change the length as well. Position 12 is the last one and holds a
    // whole bar.
    syncTime->setValue(12);
    EXPECT_FLOAT_EQ(syncTime->getRawValue(), 12.0f);
    EXPECT_FLOAT_EQ(syncTime->parameterValue->getRawValue(), 1.0f);

    auto* delaySync = at<FractionParameter>(list, FeedbackDelaySyncTime);
    // Its default position is 4, which stands for an eighth of a bar.
    EXPECT_FLOAT_EQ(delaySync->parameterValue->getRawValue(), 0.125f);

    auto* lfoRate = at<FractionParameter>(list, Lfo2SyncRate);
    // The default position is 8. The Lfo has a list of its own that runs from long to short: 128
    // bars at 0, one bar at 7, half a bar at 8 and 1/64 at 20. The same position therefore means a
    // different length than in the delay's list.
    EXPECT_FLOAT_EQ(lfoRate->parameterValue->getRawValue(), 0.5f);
    EXPECT_EQ(lfoRate->stringFromValueFunction(0, 0), "128bars");
    EXPECT_EQ(lfoRate->stringFromValueFunction(7, 0), "1bar");
    EXPECT_EQ(lfoRate->stringFromValueFunction(20, 0), "1/64");
}

TEST(VeltoParameterList, CurvesReachTheParameters)
{
    VeltoParameterList list;
    auto* highPass = at<FloatParameter>(list, InputHighPassFrequency);
    // 632.456 is the square root of 20 * 20000, so it lies halfway between the limits on a
    // logarithmic scale. On a linear scale it would be at about 0.03 and not at 0.5.
    highPass->setValue(632.456f);
    EXPECT_NEAR(highPass->getNormalizedRawValue(), 0.5f, 1e-4);
    float ratio = 0.5f;
    // The function converts in place: it takes a pointer and a count, and the ratio is replaced by
    // the value. This checks the direction opposite to the line above it, from 0.5 back to the
    // frequency.
    highPass->ratioToValueFunction(highPass->minValue, highPass->maxValue, &ratio, 1);
    EXPECT_NEAR(ratio, 632.456f, 0.1f);

    auto* cascade = at<FloatParameter>(list, CascadeShifter);
    // A linear range from -2000 to 2000 would put 250 at 0.5625. The expected 0.75 is halfway
    // through the upper half and fits a cubic curve around zero, as 250 / 2000 = 0.125 is 0.5
    // cubed. Small shifts thus get more of the range than large ones.
    cascade->setValue(250.0f);
    EXPECT_NEAR(cascade->getNormalizedRawValue(), 0.75f, 1e-6);

    auto* dryWet = at<FloatParameter>(list, DryWet);
    // No curve is set for this parameter, so the function is empty and must not be called without
    // a check.
    EXPECT_FALSE(dryWet->ratioToValueFunction);
    // The text is in percent but the value is a ratio, so reading it includes the division by 100.
    EXPECT_FLOAT_EQ(dryWet->valueFromStringFunction("50%"), 0.5f);

    auto* pitch = at<IntParameter>(list, PitchShifterPitch);
    // Like the curve, snapping works in place on an array, here of one value. 3.4 becomes the
    // whole semitone 3.
    float semitones = 3.4f;
    pitch->snapFunction(pitch->minValue, pitch->maxValue, &semitones, 1);
    EXPECT_FLOAT_EQ(semitones, 3.0f);
}

TEST(VeltoParameterList, FeedbackEffectsStartsEmpty)
{
    const VeltoParameterList list;
    auto* effects = at<StringArrayParameter>(list, FeedbackEffects);
    ASSERT_NE(effects, nullptr);
    EXPECT_TRUE(effects->isRandomizable);
    // The number of values is fixed at five, one for each position in the feedback path. Both
    // sizes are asserted because the loop below reads the two vectors by index.
    ASSERT_EQ(effects->values.size(), 5u);
    ASSERT_EQ(effects->defaultValues.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
    {
        // An empty position is marked twice, by an absent index and by the text. Both are checked,
        // as a value with the right text could still carry an index.
        EXPECT_FALSE(effects->values[i].index.has_value());
        EXPECT_EQ(effects->values[i].text, "- None -");
        EXPECT_FALSE(effects->defaultValues[i].index.has_value());
        EXPECT_EQ(effects->defaultValues[i].text, "- None -");
    }
    // All effects that can be put into a position, in the order that gives them their index.
    // VeltoEngine::setEffects finds them by these texts, so a renamed item has to be changed in
    // its callers too.
    const std::vector<std::string> items = {
        "FeedbackDistortion",       "FeedbackDust",         "FeedbackGate",          "FeedbackBitcrush",
        "FeedbackFrequencyShifter", "FeedbackPitchShifter", "FeedbackRingModulator", "FeedbackDelay",
        "FeedbackUtility",          "FeedbackHighPass",     "FeedbackLowPass",       "FeedbackBandPass",
        "FeedbackPeakFilter"};
    // Asserted first, since the loop reads allValues up to the number of expected items.
    ASSERT_EQ(effects->allValues.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        // The index of an item is its place in allValues. It is compared as a nullable, so an item
        // without an index fails and is not read as 0.
        EXPECT_EQ(effects->allValues[i].index, Korvel::Nullable<unsigned long>(i));
        EXPECT_EQ(effects->allValues[i].text, items[i]);
    }
}

// The kinds the list, the host trees and the presets sort parameters by are the classes each parameter is
// one of, as a dynamic_cast finds them: every parameter of the product, and a text and a source chooser,
// which it has none of.
TEST(VeltoParameterList, EveryParameterIsOfTheKindsOfItsClasses)
{
    VeltoParameterList list;
    // The two extra parameters get no index, as they belong to no list. They live on the stack,
    // and the vector below only borrows them.
    StringParameter text(Korvel::Nullable<unsigned long>(), "Text");
    SourceParameter source(Korvel::Nullable<unsigned long>(), "Source");
    std::vector<ParameterBase*> all{&text, &source};
    for (const auto& p : list.ownedParameters)
        all.push_back(p.get());
    // How often each kind was met, by name. A parameter can count under several names, for example
    // a FloatParameter under Parameter as well.
    std::map<std::string, int> seen;
    // The second argument only carries a type. It is always a null pointer, and the class is taken
    // from its declaration. Inside the lambda, Kind means that class and hides the enumeration of
    // the same name.
    auto check = [&](ParameterBase* p, auto* kind, const char* name)
    {
        using Kind = std::remove_pointer_t<decltype(kind)>;
        // Compares the pointers and not just whether there is one. Where the parameter is not of
        // the class both sides have to be null, so a kind reported too often is caught as well as
        // one that is missing.
        EXPECT_EQ(p->as<Kind>(), dynamic_cast<Kind*>(p)) << p->ID << " as " << name;
        // The same question through a pointer to const, which has to give the same answer.
        EXPECT_EQ(static_cast<const ParameterBase*>(p)->as<Kind>(), dynamic_cast<const Kind*>(p)) << p->ID;
        if (p->as<Kind>() != nullptr) ++seen[name];
    };
    for (auto* p : all)
    {
        // The lambda reads through the pointer, so a null entry has to end the test here.
        ASSERT_NE(p, nullptr);
        check(p, static_cast<Parameter*>(nullptr), "Parameter");
        check(p, static_cast<FloatParameter*>(nullptr), "Float");
        check(p, static_cast<BoolParameter*>(nullptr), "Bool");
        check(p, static_cast<IntParameter*>(nullptr), "Int");
        check(p, static_cast<FractionParameter*>(nullptr), "Fraction");
        check(p, static_cast<ChoiceParameter*>(nullptr), "Choice");
        check(p, static_cast<DestinationParameter*>(nullptr), "Destination");
        check(p, static_cast<SourceParameter*>(nullptr), "Source");
        check(p, static_cast<StringParameter*>(nullptr), "String");
        check(p, static_cast<StringArrayParameter*>(nullptr), "StringArray");
    }
    // Every kind met at least once, so each of the checks above was a real one.
    for (const char* kind : {"Parameter", "Float", "Bool", "Int", "Fraction", "Choice", "Destination", "Source",
                             "String", "StringArray"})
        EXPECT_GT(seen[kind], 0) << kind;
}
