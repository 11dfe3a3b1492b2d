/*
 * Checks the randomise rules by running them against a real parameter list and reading back the
 * raw values. A Rig ties a parameter list, its undo history and a recording listener to one rules
 * object, and is built anew for each seed so that one draw can't colour the next. Two tests loop
 * over fixed seeds, the first holding each result to hard limits and the second counting how often
 * chances come true. The other two check that a single undo reverts a randomise and which
 * parameters the product's own rules claim. std::srand is called right before the rules run, so
 * that setup can't shift the sequence.
 */
#include "effect/engine/VeltoRandomManager.h"

#include "dsp/framework/DestinationParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/StateListener.h"
#include "dsp/framework/StringArrayParameter.h"
#include "effect/engine/VeltoParameterList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
// Stores the flags of each call in order, so a test can check both how often the rules notified
// and with what.
struct RecordingStateListener : StateListener
{
    void onStateLoaded(bool clearDsp, bool clearHistory) override
    {
        calls.push_back({clearDsp, clearHistory});
    }
    std::vector<std::pair<bool, bool>> calls;
};

// The list with its history and the product's rules, as the core wires them.
struct Rig
{
    // The rules keep working on the list and listener handed over here. Members are destroyed in
    // reverse order, so the rules go first and the history, which the list was given by address,
    // goes last.
    Rig()
    {
        list->setHistoryManager(&history);
        rules = std::make_unique<VeltoRandomManager>(list, &stateListener);
    }

    // The enum value doubles as the position in ownedParameters, so the enum and the list's order
    // must stay in step.
    Parameter& p(VeltoParamEnum i) { return *dynamic_cast<Parameter*>(list->ownedParameters.at(i).get()); }
    float raw(VeltoParamEnum i) { return p(i).getRawValue(); }
    // Same parameter as raw(), but read on the normalised scale that the frequency limits are
    // written in.
    float position(VeltoParamEnum i) { return p(i).getNormalizedRawValue(); }
    StringArrayParameter& effects()
    {
        return *dynamic_cast<StringArrayParameter*>(list->ownedParameters.at(FeedbackEffects).get());
    }

    HistoryManager history;
    std::shared_ptr<VeltoParameterList> list = std::make_shared<VeltoParameterList>();
    RecordingStateListener stateListener;
    std::unique_ptr<VeltoRandomManager> rules;
};

constexpr VeltoParamEnum kEffectStates[] = {DustState,          ShifterFrequencyState, PitchShifterState,
                                            RingModulatorState, DistortionState,       BitcrushState,
                                            FeedbackDelayState, HighPassState,         LowPassState,
                                            BandPassState,      PeakFilterState,       FeedbackGateState};

// A half-open range: for Feedback, 0.05 passes and 0.8 fails. The unit depends on the table, raw
// values in kRanges and normalised positions in kPositions.
struct RangeCase
{
    VeltoParamEnum id;
    float low;  // included
    float high; // excluded
};

// Plain draws of the rules (values, not positions).
constexpr RangeCase kRanges[] = {
    {FreeTime, 1.0f, 1000.0f},
    {Feedback, 0.05f, 0.8f},
    {DryWet, 0.3f, 0.7f},
    {FeedbackDelayFeedback, 0.05f, 0.5f},
    {InputHighPassResonance, -6.0f, 6.0f},
    {InputLowPassResonance, -6.0f, 6.0f},
    {HighPassResonance, -6.0f, 6.0f},
    {LowPassResonance, -6.0f, 6.0f},
    {PeakFilterGain, -6.0f, 6.0f},
    {BandPassResonance, -12.0f, -6.0f},
};

// Normalised positions on the frequency curves; the curve round trip costs a little precision.
constexpr RangeCase kPositions[] = {
    {InputHighPassFrequency, 0.0f, 0.7f},
    {HighPassFrequency, 0.0f, 0.5f},
    {LowPassFrequency, 0.5f, 1.0f},
};
// Widens the position limits at both ends. HighPassFrequency, with limits 0 and 0.5, may thus read
// from -0.0001 to just under 0.5001.
constexpr float kCurveTolerance = 1e-4f;

// Serves as both the loop bound and the divisor for the shares, so one hit weighs 0.005. Changing
// it also changes how tight the margins in the chances test are.
constexpr unsigned kSeeds = 200;
} // namespace

TEST(VeltoRandomManagerTest, EveryRandomiseKeepsTheRules)
{
    for (unsigned seed = 1; seed <= kSeeds; ++seed)
    {
        // Adds the seed to a failure message. The ASSERT checks leave the test at the first bad
        // seed, so this is what tells which one to replay.
        SCOPED_TRACE("seed " + std::to_string(seed));
        Rig rig;
        // Not randomisable: away from their defaults so that a reset would show too.
        rig.p(Freeze).setValue(1.0f);
        rig.p(Kill).setValue(1.0f);
        rig.p(CascadeShifterOnOff).setValue(1.0f);
        rig.p(CascadeShifter).setValue(0.4f);
        rig.p(InputFilterState).setValue(1.0f);

        std::srand(seed);
        rig.rules->randomize();

        // These states must come out on whatever the seed, so they are compared exactly and not as
        // a share.
        for (VeltoParamEnum id : kEffectStates)
            ASSERT_EQ(rig.raw(id), 1.0f) << rig.p(id).ID;
        for (const auto& r : kRanges)
        {
            ASSERT_GE(rig.raw(r.id), r.low) << rig.p(r.id).ID;
            ASSERT_LT(rig.raw(r.id), r.high) << rig.p(r.id).ID;
        }
        for (const auto& r : kPositions)
        {
            ASSERT_GE(rig.position(r.id), r.low - kCurveTolerance) << rig.p(r.id).ID;
            ASSERT_LT(rig.position(r.id), r.high + kCurveTolerance) << rig.p(r.id).ID;
        }
        // The input low-pass sits at least 0.1 above the input high-pass, in position.
        ASSERT_GE(rig.position(InputLowPassFrequency),
                  rig.position(InputHighPassFrequency) + 0.1f - kCurveTolerance);

        // The fourth destination slot of each modulation source must end at zero. Only slots one
        // to three are open to chance, as counted in the next test.
        for (VeltoParamEnum slot4 :
             {Macro1Destination4, Macro2Destination4, Lfo1Destination4, Lfo2Destination4, Lfo3Destination4,
              EnvelopeFollower1Destination4, EnvelopeFollower2Destination4, GateModulatorDestination4})
            ASSERT_EQ(rig.raw(slot4), 0.0f) << rig.p(slot4).ID;
        // Destinations are drawn from a list whose length sets maxValue, so a draw past the end
        // would show here.
        for (auto* d : rig.list->destinationParameters)
            ASSERT_LE(d->getRawValue(), d->maxValue);

        EXPECT_EQ(rig.raw(Freeze), 1.0f);
        EXPECT_EQ(rig.raw(Kill), 1.0f);
        EXPECT_EQ(rig.raw(CascadeShifterOnOff), 1.0f);
        EXPECT_FLOAT_EQ(rig.raw(CascadeShifter), 0.4f);
        EXPECT_EQ(rig.raw(InputFilterState), 1.0f);

        // Slots without an index are empty and skipped. Comparing the set with the count exposes
        // repeats: indexes 7, 7 and 2 give a count of 3 but a set of 2.
        std::set<unsigned long> effects;
        unsigned long count = 0;
        for (const auto& v : rig.effects().values)
            if (v.index.has_value())
            {
                effects.insert(*v.index);
                ++count;
            }
        ASSERT_LE(count, 5u);
        ASSERT_EQ(effects.size(), count) << "distinct effects";

        // One notification per randomise, not one per changed parameter. The pair is in the order
        // clearDsp, clearHistory.
        ASSERT_EQ(rig.stateListener.calls.size(), 1u);
        EXPECT_EQ(rig.stateListener.calls[0], std::make_pair(true, false))
            << "clear the tree, keep the history";
    }
}

// How often the chances come true over many seeds, with generous margins.
TEST(VeltoRandomManagerTest, ChancesOverManySeeds)
{
    int utilityOn = 0;
    int slot1Kept = 0, slot2Kept = 0, slot3Kept = 0;
    int timeOffsetDefault = 0, lfoPhaseDefault = 0, bitDepthDefault = 0, gateCurveDefault = 0;
    std::set<std::size_t> effectCounts;
    std::set<unsigned long> effectsSeen;
    for (unsigned seed = 1; seed <= kSeeds; ++seed)
    {
        Rig rig;
        // Spreads the seeds out, 7919, 15838 and so on, so this test mostly sees other sequences
        // than the limits test.
        std::srand(seed * 7919u);
        rig.rules->randomize();
        // Each comparison adds 0 or 1, turning the counters into hit counts.
        utilityOn += rig.raw(FeedbackUtilityState) == 1.0f;
        slot1Kept += rig.raw(Lfo1Destination1) != 0.0f;
        slot2Kept += rig.raw(Lfo1Destination2) != 0.0f;
        slot3Kept += rig.raw(Lfo1Destination3) != 0.0f;
        // Exact equality with the default stands for "left alone", so a draw that happens to land
        // on the default is counted too.
        timeOffsetDefault += rig.raw(TimeOffset) == rig.p(TimeOffset).defaultValue;
        lfoPhaseDefault += rig.raw(Lfo2Phase) == rig.p(Lfo2Phase).defaultValue;
        bitDepthDefault += rig.raw(BitcrushBitDepth) == rig.p(BitcrushBitDepth).defaultValue;
        gateCurveDefault += rig.raw(GateModulatorCurve1) == rig.p(GateModulatorCurve1).defaultValue;
        std::size_t count = 0;
        for (const auto& v : rig.effects().values)
            if (v.index.has_value())
            {
                effectsSeen.insert(*v.index);
                ++count;
            }
        effectCounts.insert(count);
    }
    // The cast comes before the division, since whole-number division would turn 75 hits of 200
    // into 0 instead of 0.375.
    const auto share = [](int hits) { return static_cast<double>(hits) / kSeeds; };
    EXPECT_NEAR(share(utilityOn), 0.5, 0.1);
    // A margin of 0.1 accepts about 55 to 95 hits around the expected 75. The seeds are fixed, so
    // a change in the order or number of draws can move these counts even when the chances stay
    // the same.
    EXPECT_NEAR(share(slot1Kept), 0.375, 0.1);
    EXPECT_NEAR(share(slot2Kept), 0.25, 0.1);
    // The margin is narrower because 0.1 around 0.125 would let a share as low as 0.025 pass.
    EXPECT_NEAR(share(slot3Kept), 0.125, 0.07);
    EXPECT_NEAR(share(timeOffsetDefault), 0.8, 0.1);
    EXPECT_NEAR(share(lfoPhaseDefault), 0.8, 0.1);
    EXPECT_NEAR(share(bitDepthDefault), 0.5, 0.1);
    // Not required to be zero, as a drawn curve may equal its default by chance; fewer than 10
    // hits of 200 pass.
    EXPECT_LT(share(gateCurveDefault), 0.05) << "the gate modulator's slot curves are always drawn";
    // Set equality works both ways: each count from 0 to 5 must turn up at least once, and no
    // other may.
    EXPECT_EQ(effectCounts, (std::set<std::size_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(effectsSeen.size(), 13u) << "every effect can be drawn";
}

TEST(VeltoRandomManagerTest, OneUndoStepRestoresEverything)
{
    Rig rig;
    // 0.9 lies outside the range the rules draw Feedback from, so a randomise has to change it and
    // the undo has real work to do.
    rig.p(Feedback).setValue(0.9f);
    rig.p(Lfo1Destination1).setValue(3.0f);
    rig.effects().setValues(std::vector<StringArrayParameter::Value>{{7ul, "FeedbackDelay"}});
    // Closes the step holding the edits above. The undo below must come back to these values, not
    // to the defaults.
    rig.history.beginNewStep();

    // Taken in list order, so the loop after the undo can match values by index. The effects are
    // saved apart because their value is an array, not a float.
    std::vector<float> before;
    for (auto* p : rig.list->parameters)
        before.push_back(p->getRawValue());
    const auto effectsBefore = rig.effects().values;

    std::srand(42);
    rig.rules->randomize();
    // Read after the randomise, so that together with the restored values it proves the whole
    // randomise sits in one step: from position 5, the undo must land on 4.
    const int position = rig.history.getPosition();
    rig.history.undo();
    EXPECT_EQ(rig.history.getPosition(), position - 1);

    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(rig.list->parameters[i]->getRawValue(), before[i]) << rig.list->parameters[i]->ID;
    EXPECT_EQ(rig.effects().values, effectsBefore);
}

// Each rule read on its own: which parameters the product sets itself and which it leaves.
TEST(VeltoRandomManagerTest, CustomRulesClaimOnlyTheirParameters)
{
    Rig rig;
    // These are kEffectStates plus the parameters in kRanges and kPositions, and
    // InputLowPassFrequency, whose limit depends on the input high-pass. A new rule belongs here
    // as well as in those tables.
    const std::set<VeltoParamEnum> claimed = {DustState,
                                              ShifterFrequencyState,
                                              PitchShifterState,
                                              RingModulatorState,
                                              DistortionState,
                                              BitcrushState,
                                              FeedbackDelayState,
                                              HighPassState,
                                              LowPassState,
                                              BandPassState,
                                              PeakFilterState,
                                              FeedbackGateState,
                                              InputHighPassFrequency,
                                              InputLowPassFrequency,
                                              HighPassFrequency,
                                              LowPassFrequency,
                                              InputHighPassResonance,
                                              InputLowPassResonance,
                                              HighPassResonance,
                                              LowPassResonance,
                                              PeakFilterGain,
                                              BandPassResonance,
                                              FreeTime,
                                              Feedback,
                                              DryWet,
                                              FeedbackDelayFeedback};
    std::srand(1);
    for (auto* p : rig.list->parameters)
    {
        // The parameter's own index is read as the enum value, which needs the same numbering that
        // Rig relies on.
        const bool expected = claimed.count(static_cast<VeltoParamEnum>(*p->index)) != 0;
        // A true result means the rule has set the parameter itself; false leaves it to the
        // general randomise.
        EXPECT_EQ(rig.rules->customRandomize(p), expected) << p->ID;
    }
    // The effects do change in a randomise, yet this hook must not claim them, so their draw
    // happens elsewhere.
    EXPECT_FALSE(rig.rules->customRandomize(&rig.effects()));
}
