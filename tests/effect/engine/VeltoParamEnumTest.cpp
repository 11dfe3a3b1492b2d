/*
 * Checks the numbering of the parameter enumeration against a second, hand-written description.
 * The parameter table is expanded into pairs of index and name, while the expected names come from
 * a literal list for the main parameters and from a rule for the modulation sources. The two sides
 * share no macros, so a slip in one cannot hide in the other. Separate tests feed the table's own
 * index check with broken copies and pin single values as plain numbers.
 */
#include "effect/engine/VeltoParamEnum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
struct Row
{
    unsigned long index;
    std::string id;
};

// Every row of the table as (index, ID), in declaration order.
std::vector<Row> tableRows()
{
// Turns a table row into a Row initializer. The number is taken from the enumerator and the index
// argument is left unused, so the test sees the value that code using the enumeration gets. The
// name is the enumerator's own spelling, made a string by the # operator.
#define VELTO_TEST_ROW(id, index, ...) {static_cast<unsigned long>(id), #id},
// Every kind of row maps to the same macro, because only the index and the name matter here. A new
// kind in the table needs a line in this group as well, or its rows would not expand.
#define VELTO_FLOAT VELTO_TEST_ROW
#define VELTO_INT VELTO_TEST_ROW
#define VELTO_SWITCH VELTO_TEST_ROW
#define VELTO_CHOICE VELTO_TEST_ROW
#define VELTO_FRACTION VELTO_TEST_ROW
#define VELTO_UI VELTO_TEST_ROW
#define VELTO_DESTINATION VELTO_TEST_ROW
#define VELTO_STRING_ARRAY VELTO_TEST_ROW
    return {
#include "effect/engine/VeltoParameterTable.inc"
    };
#undef VELTO_TEST_ROW
}

// Written out from the parameter description, in index order.
const std::vector<std::string> kMainIds = {"InputGain",
                                           "InputFilterState",
                                           "InputHighPassFrequency",
                                           "InputHighPassResonance",
                                           "InputLowPassFrequency",
                                           "InputLowPassResonance",
                                           "SyncMode",
                                           "Inertia",
                                           "FreeTime",
                                           "SyncTime",
                                           "TimeOffset",
                                           "Freeze",
                                           "Kill",
                                           "PingPongState",
                                           "PingPongMode",
                                           "PingPongStereo",
                                           "InterpolationMode",
                                           "CascadeShifter",
                                           "CascadeShifterOnOff",
                                           "Feedback",
                                           "DryWet",
                                           "DustState",
                                           "DustDensity",
                                           "DustGain",
                                           "ShifterFrequencyState",
                                           "ShifterFrequency",
                                           "PitchShifterState",
                                           "PitchShifterGrainSize",
                                           "PitchShifterPitch",
                                           "RingModulatorState",
                                           "RingModulatorFrequency",
                                           "RingModulatorAmount",
                                           "DistortionState",
                                           "DistortionType",
                                           "DistortionAmount",
                                           "BitcrushState",
                                           "BitcrushBitDepth",
                                           "BitcrushDownsample",
                                           "FeedbackDelayState",
                                           "FeedbackDelaySyncMode",
                                           "FeedbackDelayFreeTime",
                                           "FeedbackDelaySyncTime",
                                           "FeedbackDelayFeedback",
                                           "FeedbackDelayDryWet",
                                           "HighPassState",
                                           "HighPassFrequency",
                                           "HighPassResonance",
                                           "LowPassState",
                                           "LowPassFrequency",
                                           "LowPassResonance",
                                           "BandPassState",
                                           "BandPassFrequency",
                                           "BandPassResonance",
                                           "PeakFilterState",
                                           "PeakFilterFrequency",
                                           "PeakFilterResonance",
                                           "PeakFilterGain",
                                           "FeedbackGateState",
                                           "FeedbackGateAttack",
                                           "FeedbackGateRelease",
                                           "FeedbackGateThreshold",
                                           "FeedbackGateVisualizer",
                                           "FeedbackUtilityState",
                                           "FeedbackUtilityPan",
                                           "FeedbackUtilityGain",
                                           "FeedbackEffects"};

// The IDs of indices 66 to 336 by the sources' rule, built independently of the table's macros.
std::map<unsigned long, std::string> modulationIds()
{
    struct Source
    {
        std::string name;
        // Index of the source's first own field; its slots follow directly after the last own
        // field.
        unsigned long first;
        std::vector<std::string> own; // by offset; "" is the source name alone
    };
    const std::vector<std::string> lfo = {"Visualizer", "FreeRate", "SyncRate", "Curve",    "Phase",
                                          "TimeOffset", "Smooth",   "Waveform", "SyncMode", "NoTriplets"};
    const std::vector<std::string> follower = {"Visualizer", "Gain", "Curve", "Attack", "Release"};
    const std::vector<std::string> gate = {"Visualizer", "Threshold", "Flip", "Attack", "Release"};
    // The first indices leave no gaps. A source takes its own fields plus 4 * 7 = 28 slot fields:
    // Macro1 takes 29, so Macro2 starts at 66 + 29 = 95; an Lfo takes 38, a follower or the gate
    // 33. The gate modulator therefore ends at 304 + 33 - 1 = 336.
    const std::vector<Source> sources = {{"Macro1", 66, {""}},
                                         {"Macro2", 95, {""}},
                                         {"Lfo1", 124, lfo},
                                         {"Lfo2", 162, lfo},
                                         {"Lfo3", 200, lfo},
                                         {"EnvelopeFollower1", 238, follower},
                                         {"EnvelopeFollower2", 271, follower},
                                         {"GateModulator", 304, gate}};
    const std::vector<std::string> slotFields = {"Amount",     "Curve",      "Polarity",   "Stereo",
                                                 "Multiplier", "Visualizer", "Destination"};
    std::map<unsigned long, std::string> ids;
    for (const auto& source : sources)
    {
        for (unsigned long offset = 0; offset < source.own.size(); ++offset)
            ids[source.first + offset] = source.name + source.own[offset];
        // Slots count from 1 in the names but from 0 in the offsets. For Lfo2Polarity3 the slots
        // start at 162 + 10 = 172, slot 3 adds 7 * 2 = 14 and Polarity adds 2, which gives 188.
        const unsigned long slots = source.first + source.own.size();
        for (unsigned long s = 1; s <= 4; ++s)
            for (unsigned long j = 0; j < slotFields.size(); ++j)
                ids[slots + 7 * (s - 1) + j] = source.name + slotFields[j] + std::to_string(s);
    }
    return ids;
}
} // namespace

TEST(VeltoParamEnum, TheTableCheckRefusesASlipInTheIndexColumn)
{
    // The table itself passes at compile time; here the check has to catch each kind of slip.
    using VeltoParameterTableCheck::everyIndexOnce;
    using VeltoParameterTableCheck::kRows;
    // The untouched table has to pass first; otherwise the refusals below would prove nothing.
    EXPECT_TRUE(everyIndexOnce(kRows));
    struct Slip
    {
        const char* what;
        std::size_t row;
        unsigned long index;
    };
    // Each slip changes one row. The first two create a duplicate, which also leaves the
    // overwritten row's index unused; the other two leave the range 0 to 336, once just past its
    // end and once far beyond it.
    const Slip slips[] = {
        {"a row repeats its neighbour's index", 21, static_cast<unsigned long>(kRows[20])},
        {"the first row takes the last index", 0, kVeltoParameterCount - 1},
        {"an index one past the last", 336, kVeltoParameterCount},
        {"an index far past the last", 100, 500}, // still a value the enumeration can hold
    };
    for (const auto& slip : slips)
    {
        // A fresh copy for each slip, so that every refusal comes from that slip alone and not
        // from an earlier one.
        VeltoParamEnum rows[kVeltoParameterCount];
        std::copy(std::begin(kRows), std::end(kRows), rows);
        rows[slip.row] = static_cast<VeltoParamEnum>(slip.index);
        EXPECT_FALSE(everyIndexOnce(rows)) << slip.what;
    }
}

TEST(VeltoParamEnum, IdsFollowTheDescriptionAtEveryIndex)
{
    std::map<unsigned long, std::string> expected = modulationIds();
    for (unsigned long i = 0; i < kMainIds.size(); ++i)
        expected[i] = kMainIds[i];
    // 66 main entries and 271 from the sources. An overlap between the two, or between two
    // sources, would overwrite a map entry and make the sum fall short of 337.
    ASSERT_EQ(expected.size(), 337u);

    // The rows come in declaration order, so each is looked up by its index and not by its
    // position. An index outside the map makes at() throw, which fails the test.
    for (const auto& row : tableRows())
        EXPECT_EQ(row.id, expected.at(row.index)) << "at index " << row.index;
}

TEST(VeltoParamEnum, SpotValues)
{
    // Plain numbers, independent of both the name list and the sources' rule. They lie mostly at
    // the edges of groups, where a shifted block shows first: FeedbackEffects at 65 is followed by
    // Macro1 at 66, and Macro1Destination4 at 94 by Macro2 at 95.
    EXPECT_EQ(InputGain, 0);
    EXPECT_EQ(SyncTime, 9);
    EXPECT_EQ(CascadeShifter, 17);
    EXPECT_EQ(DryWet, 20);
    EXPECT_EQ(FeedbackGateVisualizer, 61);
    EXPECT_EQ(FeedbackEffects, 65);
    EXPECT_EQ(Macro1, 66);
    EXPECT_EQ(Macro1Destination4, 94);
    EXPECT_EQ(Macro2, 95);
    EXPECT_EQ(Lfo1Visualizer, 124);
    EXPECT_EQ(Lfo1NoTriplets, 133);
    EXPECT_EQ(Lfo1Amount1, 134);
    EXPECT_EQ(Lfo2Polarity3, 188);
    EXPECT_EQ(EnvelopeFollower1Visualizer, 238);
    EXPECT_EQ(EnvelopeFollower1Destination4, 270);
    EXPECT_EQ(GateModulatorVisualizer, 304);
    EXPECT_EQ(GateModulatorRelease, 308);
    EXPECT_EQ(GateModulatorDestination4, 336);
}
