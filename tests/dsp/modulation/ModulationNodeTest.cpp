#include "ModulationFixture.h"

#include "dsp/framework/ContinuousParameterValue.h"
#include "dsp/framework/ParameterFunctionUtils.h"
#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
using F = ModulationFixtureList;

// Macro 1's first slot on one destination of the fixture, with the macro (the source signal) at
// `source`. The macro and the amount settle before the route starts. An editor shows the route's depth.
struct Route
{
    Route(unsigned long ModulationFixtureList::*destination, float source, float amount)
        : target(rig.fixture.*destination)
    {
        rig.core.setHasUI(true);
        rig.change(rig.fixture.macros[0], source);
        rig.change(ids().amount, amount);
        rig.settle();
        rig.route(F::Macro1, 0, target);
    }
    const SlotIds& ids() const { return rig.fixture.slots[F::Macro1][0]; }
    ModulationNode& node() { return rig.core.node(F::Macro1, 0); }
    // Channel c of the destination as a later reader sees it, in the block after the ramps settled.
    std::vector<float> settled(unsigned long c, unsigned long n = 64)
    {
        rig.settle();
        std::vector<float> y;
        rig.runBlock(n, [&] { y = rig.seen(target, c, n); });
        return y;
    }

    ModulationRig rig;
    unsigned long target;
};

ContinuousParameterValue& continuous(ModulationRig& rig, unsigned long index)
{
    return dynamic_cast<ContinuousParameterValue&>(*rig.fixture.parameter(index).parameterValue);
}
} // namespace

TEST(ModulationNode, PolarityStereoAndMultiplier)
{
    // Macro at 0.8 with amount 0.5 on a 0 .. 1 destination at 0.5. Bipolar adds (0.8 - 0.5) * 0.5, unipolar
    // 0.8 * 0.5; stereo turns channel 1 the other way; the multiplier scales what is added, not the display.
    struct Case
    {
        int polarity, stereo, multiplier;
        float channel0, channel1, display0, display1;
    };
    const Case cases[] = {
        {0, 0, 0, 0.65f, 0.65f, 0.3f, 0.3f},     {1, 0, 0, 0.9f, 0.9f, 0.4f, 0.4f},
        {0, 1, 0, 0.65f, 0.35f, 0.3f, -0.3f},    {1, 1, 0, 0.9f, 0.1f, 0.4f, -0.4f},
        {0, 0, 1, 0.5015f, 0.5015f, 0.3f, 0.3f}, {1, 1, 1, 0.504f, 0.496f, 0.4f, -0.4f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "polarity " << c.polarity << " stereo " << c.stereo
                                        << " multiplier " << c.multiplier);
        Route route(&F::level, 0.8f, 0.5f);
        route.rig.change(route.ids().polarity, static_cast<float>(c.polarity));
        route.rig.change(route.ids().stereo, static_cast<float>(c.stereo));
        route.rig.change(route.ids().multiplier, static_cast<float>(c.multiplier));
        const auto left = route.settled(0);
        const auto right = route.rig.seen(route.target, 1, 64);
        EXPECT_NEAR(left[0], c.channel0, 1e-6f);
        EXPECT_NEAR(right[0], c.channel1, 1e-6f);
        EXPECT_EQ(left.front(), left.back());
        EXPECT_NEAR(route.node().value.values[0], c.display0, 1e-6f);
        EXPECT_NEAR(route.node().value.values[1], c.display1, 1e-6f);
    }
}

TEST(ModulationNode, ARouteWithAmountZeroLeavesTheDestinationAsSet)
{
    Route route(&F::level, 1.0f, 0.4f);
    EXPECT_NEAR(route.settled(0)[0], 0.7f, 1e-6f);
    route.rig.change(route.ids().amount, 0.0f);
    for (unsigned long c = 0; c < 2; ++c)
        for (float x : route.settled(c))
            ASSERT_EQ(x, 0.5f);
    EXPECT_EQ(route.node().value.values[0], 0.0f);
}

TEST(ModulationNode, TheCurveShapesTheDepth)
{
    // Bipolar 0.75 is 0.25 of depth, 0.5 on the curve's -1 .. 1 scale; c = 0.5 lifts it to 0.75.
    Route route(&F::level, 0.75f, 1.0f);
    route.rig.change(route.ids().curve, 0.5f);
    EXPECT_NEAR(route.settled(0)[0], 0.875f, 1e-6f);
    EXPECT_NEAR(route.node().value.values[0], 0.75f, 1e-6f);

    // Unipolar: the curve works on the source itself.
    route.rig.change(route.ids().polarity, 1.0f);
    route.rig.change(route.ids().amount, 0.25f);
    const float shaped = 0.75f * 1.5f / (0.5f * (2.0f * 0.75f - 1.0f) + 1.0f);
    EXPECT_NEAR(route.settled(0)[0], 0.5f + 0.25f * shaped, 1e-6f);
}

TEST(ModulationNode, ALogarithmicDestinationIsModulatedInItsRatio)
{
    Route route(&F::frequency, 1.0f, 0.2f);
    const float ratio = std::log(1000.0f / 20.0f) / std::log(1000.0f);
    const float expected = 20.0f * std::pow(1000.0f, ratio + 0.1f);
    EXPECT_NEAR(route.settled(0)[0], expected, expected * 1e-5f);
    EXPECT_NEAR(route.rig.seen(route.target, 1, 1)[0], expected, expected * 1e-5f);
}

TEST(ModulationNode, DiscreteDestinationsLandOnTheirSteps)
{
    struct Case
    {
        const char* name;
        unsigned long F::*destination;
        float source, amount;
        float expected;
    };
    const Case cases[] = {
        // Whole numbers -12 .. 12 from 0: ratio 0.5 + 0.25 gives 6.
        {"semitones up", &F::semitones, 1.0f, 0.5f, 6.0f},
        // 0.5 + 0.4 of the range gives 9.6, snapped to 10.
        {"semitones snapped", &F::semitones, 0.9f, 1.0f, 10.0f},
        // Fractions 1/8, 1/4, 1/2 from 1/4 (index 1 of 0 .. 2): the ends of the list.
        {"fraction up", &F::division, 1.0f, 1.0f, 0.5f},
        {"fraction down", &F::division, 0.0f, 1.0f, 0.125f},
        {"fraction kept", &F::division, 0.6f, 1.0f, 0.25f},
        // A switch takes the source itself, whatever the amount; snapped to on or off.
        {"switch on", &F::freeze, 0.8f, 0.1f, 1.0f},
        {"switch off", &F::freeze, 0.3f, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Route route(c.destination, c.source, c.amount);
        // From the first modulated block on: the step itself, not a ramp from the ramper's old state.
        route.rig.runBlock(64);
        route.rig.runBlock(64,
                           [&]
                           {
                               for (float x : route.rig.seen(route.target, 0, 64))
                                   ASSERT_EQ(x, c.expected);
                           });
        for (float x : route.settled(1))
            ASSERT_EQ(x, c.expected);
    }
}

TEST(Modulation, AStepMovesToTheNextStepInAStraightLine)
{
    // Whole numbers -12 .. 12 with a 20 ms ramp at 48 kHz: 960 samples from one step to the next.
    auto modulation = std::make_shared<Modulation>();
    Modulation::DestinationData d;
    d.minValue = -12.0f;
    d.maxValue = 12.0f;
    d.rampTimeMs = 20.0f;
    d.snapFunction = ParameterFunctionUtils::getIntSnapFunction();
    modulation->setDestination(d);
    BlockTestKit kit(modulation, 1);

    TestAudio value(1, 1024), source(1, 1024);
    auto block = [&](float s)
    {
        value.fill(0.0f);
        source.fill(s);
        ModulationData m;
        m.input = source.bus();
        m.output = value.bus();
        kit.runBlock(1024, [&] { modulation->processBlock(m, 1024, {0, 0}); });
        return value.data[0];
    };
    // 0.5 + 0.25 of the range: 6, at once.
    for (float x : block(0.75f))
        ASSERT_EQ(x, 6.0f);
    // 0.5 + 0.4 of the range: 9.6, snapped to 10 and reached over 960 samples.
    const auto y = block(0.9f);
    EXPECT_NEAR(y[0], 6.0f + 4.0f / 960.0f, 1e-4f);
    EXPECT_NEAR(y[479], 8.0f, 1e-3f);
    EXPECT_NEAR(y[958], 10.0f - 4.0f / 960.0f, 1e-3f);
    EXPECT_NEAR(y[959], 10.0f, 1e-3f);
    EXPECT_EQ(y[960], 10.0f);
    EXPECT_EQ(y[1023], 10.0f);
}

TEST(ModulationNode, StereoGivesASwitchTheOppositeStateOnOddChannels)
{
    Route route(&F::freeze, 0.8f, 1.0f);
    route.rig.change(route.ids().stereo, 1.0f);
    EXPECT_EQ(route.settled(0)[0], 1.0f);
    EXPECT_EQ(route.rig.seen(route.target, 1, 1)[0], 0.0f);
}

TEST(ModulationNode, NeverWritesIntoADestinationThatIsNotModulated)
{
    // The node gets its destination but the manager never starts the destination's modulation: the
    // value keeps handing out its own ramp, which must stay exactly as set.
    ModulationRig rig;
    rig.change(rig.fixture.macros[0], 1.0f);
    rig.change(rig.fixture.slots[F::Macro1][0].amount, 1.0f);
    rig.core.setHasUI(true); // macro 1 runs, and with it its nodes
    ModulationNode& node = rig.core.node(F::Macro1, 0);
    ASSERT_TRUE(node.setDestination(&rig.fixture.parameter(rig.fixture.level)));
    for (int block = 0; block < 100; ++block)
        rig.runBlock(64,
                     [&]
                     {
                         for (float x : rig.seen(rig.fixture.level, 0, 64))
                             ASSERT_EQ(x, 0.5f);
                     });
    EXPECT_FALSE(continuous(rig, rig.fixture.level).isModulationActive());
    EXPECT_FALSE(node.setDestination(&rig.fixture.parameter(rig.fixture.level)));
}

namespace
{
// Runs `act` once, when the value it listens to reports its first display start.
struct ActOnFirstShow : Visualizable::Listener
{
    void onVisualizationStarted(Visualizable*) override
    {
        if (act) std::exchange(act, nullptr)();
    }
    void onVisualizationEnded(Visualizable*) override {}
    std::function<void()> act;
};
} // namespace

TEST(ModulationNode, ADestinationChangeInTheMiddleOfABlockNeverAppliesOneRangeToAnothersValues)
{
    // The parameter path moves the route from the frequency (20 .. 20000 Hz) to the level (0 .. 1) while
    // the node runs: after it read the frequency's buffers, before its Modulation starts. The block must
    // treat the frequency with the frequency's own range, not squeeze 1000 Hz into 0 .. 1.
    Route route(&F::frequency, 0.5f, 0.5f); // a bipolar source at 0.5 leaves the destination alone
    std::vector<float> before = route.settled(0);
    ASSERT_NEAR(before[0], 1000.0f, 1.0f);

    ContinuousParameterValue& frequency = continuous(route.rig, route.target);
    ActOnFirstShow hook;
    hook.act = [&] { route.node().setDestination(&route.rig.fixture.parameter(route.rig.fixture.level)); };
    Visualizable::Listener* list = frequency.listener;
    frequency.listener = &hook;
    frequency.value.state.store(VisualizableValue::kNotShown); // the node's read reports a start
    route.rig.runBlock(64,
                       [&]
                       {
                           for (float x : route.rig.seen(route.target, 0, 64))
                               ASSERT_NEAR(x, 1000.0f, 1.0f);
                       });
    frequency.listener = list;
    EXPECT_EQ(route.node().getDestination(), &route.rig.fixture.parameter(route.rig.fixture.level));
}

namespace
{
// The Modulation block alone: a destination of 0 .. 1 modulated by a steady source.
struct ModulationCase
{
    static std::shared_ptr<ProcessBlock> make()
    {
        auto m = std::make_shared<Modulation>();
        m->setDestination(Modulation::DestinationData{});
        return m;
    }
};

// Built at start-up, not inside the test's allocation guard.
TestAudio steadySource(2, kPoolBufferSize, 0.7f);
TestAudio steadyDestination(2, kPoolBufferSize, 0.5f);
TestAudio& steady()
{
    return steadySource;
}
TestAudio& destination()
{
    return steadyDestination;
}
} // namespace

// Extreme destination values, modulated in place.
VELTO_EXTREME_INPUT_CASE({"Modulation (destination)", ModulationCase::make,
                          [](ProcessBlock& block, BlockBus& bus, unsigned long n)
                          {
                              ModulationData d;
                              d.input = steady().bus();
                              d.output = bus;
                              d.amount.value = 0.5f;
                              d.amount.isSet = true;
                              d.curve.value = 0.3f;
                              d.curve.isSet = true;
                              static_cast<Modulation&>(block).processBlock(d, n, {0, 1});
                          }});

// An extreme source on a steady destination; the result is copied back for the check.
VELTO_EXTREME_INPUT_CASE({"Modulation (source)", ModulationCase::make,
                          [](ProcessBlock& block, BlockBus& bus, unsigned long n)
                          {
                              destination().fill(0.5f);
                              ModulationData d;
                              d.input = bus;
                              d.output = destination().bus();
                              d.amount.value = 1.0f;
                              d.amount.isSet = true;
                              static_cast<Modulation&>(block).processBlock(d, n, {0, 1});
                              for (unsigned long c = 0; c < 2; ++c)
                                  std::copy_n(destination().channel(c), n, bus.channelBuffers[c]);
                          }});

namespace
{
// Both channels of `target` over blocks of 64 while an LFO and a macro modulate it: the macro's route
// turns stereo on for a while (the channels part) and off again, and the macro moves, so that steps
// ramp. Run with the shortcuts of settled values on or off: routes alike on every channel are then
// worked out once or per channel.
// The destination's own value moves to `moved` at block 45 and settles there: a route that keeps what it worked
// out of the value must work it out again.
std::vector<float> alikeAndApartRun(unsigned long F::*destination, float moved, bool shortcuts)
{
    const bool before = ContinuousParameterValue::settledValuesAreConstants;
    ContinuousParameterValue::settledValuesAreConstants = shortcuts;
    std::vector<float> played;
    {
        ModulationRig rig;
        const unsigned long target = rig.fixture.*destination;
        const SlotIds& lfo = rig.fixture.slots[F::Lfo1][0];
        const SlotIds& macro = rig.fixture.slots[F::Macro1][0];
        rig.change(rig.fixture.lfos[0].freeRate, 30.0f);
        rig.change(lfo.amount, 0.6f);
        rig.change(macro.amount, -0.45f);
        rig.change(rig.fixture.macros[0], 0.8f);
        rig.route(F::Lfo1, 0, target);
        rig.route(F::Macro1, 0, target);
        for (int block = 0; block < 80; ++block)
        {
            if (block == 45) rig.change(target, moved);
            if (block == 15) rig.change(macro.stereo, 1.0f);
            if (block == 30) rig.change(macro.stereo, 0.0f);
            if (block % 10 == 5) rig.change(rig.fixture.macros[0], 0.1f * static_cast<float>(block % 9));
            rig.runBlock(64,
                         [&]
                         {
                             for (unsigned long c = 0; c < 2; ++c)
                             {
                                 const auto y = rig.seen(target, c, 64);
                                 played.insert(played.end(), y.begin(), y.end());
                             }
                         });
        }
    }
    ContinuousParameterValue::settledValuesAreConstants = before;
    return played;
}
} // namespace

namespace
{
struct CommonRoute
{
    const char* name;
    float amount, curve;
    float polarity;     // 0 bipolar, 1 unipolar
    bool signalApart;   // a stereo route on the LFO's phase sets its channels apart
    float moved;        // the destination's own value from block 20 on
    unsigned long F::*destination = &F::level;
    // LFO 2 moves the route's amount or curve (a buffer each block instead of one value).
    enum Moved { nothing, theAmount, theCurve } movedByLfo2 = nothing;
};

// Both channels of the destination, and the route's shown depth, over blocks of 64 while LFO 1 moves it by an
// amount and a curve that hold still (or that LFO 2 moves). Run with the shortcuts of settled values on (the
// route's one call) or off (the general road), with an editor shown (the depth is worked out) or not.
std::vector<float> commonRouteRun(const CommonRoute& c, bool shortcuts, bool editor)
{
    const bool before = ContinuousParameterValue::settledValuesAreConstants;
    ContinuousParameterValue::settledValuesAreConstants = shortcuts;
    std::vector<float> played;
    {
        ModulationRig rig;
        rig.core.setHasUI(editor);
        const unsigned long target = rig.fixture.*c.destination;
        const SlotIds& lfo = rig.fixture.slots[F::Lfo1][0];
        rig.change(rig.fixture.lfos[0].freeRate, 30.0f);
        rig.change(lfo.amount, c.amount);
        rig.change(lfo.curve, c.curve);
        rig.change(lfo.polarity, c.polarity);
        if (c.signalApart)
        {
            const SlotIds& macro = rig.fixture.slots[F::Macro1][0];
            rig.change(rig.fixture.macros[0], 0.9f);
            rig.change(macro.amount, 0.5f);
            rig.change(macro.stereo, 1.0f);
            rig.route(F::Macro1, 0, rig.fixture.lfos[0].phase);
        }
        if (c.movedByLfo2 != CommonRoute::nothing)
        {
            rig.change(rig.fixture.lfos[1].freeRate, 7.0f);
            rig.change(rig.fixture.slots[F::Lfo2][0].amount, 0.3f);
            rig.route(F::Lfo2, 0, c.movedByLfo2 == CommonRoute::theAmount ? lfo.amount : lfo.curve);
        }
        rig.settle();
        rig.route(F::Lfo1, 0, target);
        for (int block = 0; block < 40; ++block)
        {
            if (block == 20) rig.change(target, c.moved);
            rig.runBlock(64,
                         [&]
                         {
                             for (unsigned long ch = 0; ch < 2; ++ch)
                             {
                                 const auto y = rig.seen(target, ch, 64);
                                 played.insert(played.end(), y.begin(), y.end());
                             }
                         });
            if (editor)
            {
                const auto& shown = rig.core.node(F::Lfo1, 0).value;
                played.insert(played.end(), shown.values.begin(), shown.values.end());
            }
        }
    }
    ContinuousParameterValue::settledValuesAreConstants = before;
    return played;
}
} // namespace

TEST(ModulationNode, CommonRoutesPlayWhatTheGeneralRoadPlays)
{
    const CommonRoute cases[] = {
        {"plain", 0.6f, 0.0f, 0.0f, false, 0.3f},
        {"curved", 0.6f, 0.7f, 0.0f, false, 0.8f},
        {"curved the other way, unipolar", -0.4f, -0.5f, 1.0f, false, 0.2f},
        {"signal apart", 0.6f, 0.0f, 0.0f, true, 0.3f},
        {"signal apart, curved, unipolar", 0.5f, 0.4f, 1.0f, true, 0.9f},
        {"silent", 0.0f, 0.3f, 0.0f, true, 0.3f},
        // Destinations that convert or step take the route's one call too, through their own conversions.
        {"logarithmic", 0.6f, 0.0f, 0.0f, false, 300.0f, &F::frequency},
        {"logarithmic, curved, signal apart", -0.5f, 0.6f, 1.0f, true, 5000.0f, &F::frequency},
        {"whole numbers", 0.6f, 0.0f, 0.0f, false, 5.0f, &F::semitones},
        {"whole numbers, curved, unipolar", 0.7f, -0.4f, 1.0f, false, -7.0f, &F::semitones},
        {"whole numbers, signal apart", 0.6f, 0.3f, 0.0f, true, 3.0f, &F::semitones},
        {"fractions", 0.9f, 0.0f, 0.0f, false, 2.0f, &F::division},
        {"fractions, curved, signal apart", 0.9f, 0.5f, 0.0f, true, 0.0f, &F::division},
        // An amount or a curve that moves reaches the route as a buffer.
        {"moving amount", 0.5f, 0.0f, 0.0f, false, 0.3f, &F::level, CommonRoute::theAmount},
        {"moving amount, curved, unipolar", -0.2f, 0.6f, 1.0f, false, 0.7f, &F::level, CommonRoute::theAmount},
        {"moving curve", 0.6f, 0.2f, 0.0f, false, 0.3f, &F::level, CommonRoute::theCurve},
        {"moving curve from none", 0.6f, 0.0f, 1.0f, false, 0.3f, &F::level, CommonRoute::theCurve},
        {"logarithmic, moving amount", 0.6f, 0.0f, 0.0f, false, 300.0f, &F::frequency, CommonRoute::theAmount},
        {"signal apart, moving amount", 0.6f, 0.0f, 0.0f, true, 0.3f, &F::level, CommonRoute::theAmount},
        {"signal apart, moving curve, unipolar", 0.4f, 0.3f, 1.0f, true, 0.6f, &F::level, CommonRoute::theCurve},
    };
    for (const CommonRoute& c : cases)
        for (const bool editor : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (editor ? ", editor shown" : ""));
            const auto once = commonRouteRun(c, true, editor);
            const auto general = commonRouteRun(c, false, editor);
            ASSERT_EQ(once.size(), general.size());
            std::size_t differing = 0, first = once.size();
            for (std::size_t i = 0; i < once.size(); ++i)
                if (std::memcmp(&once[i], &general[i], sizeof(float)) != 0 && differing++ == 0) first = i;
            EXPECT_EQ(differing, 0u) << "first at " << first;
            // The route moved the destination (or, silent, left it as set).
            const std::size_t block = editor ? 130 : 128;
            bool moved = false;
            for (std::size_t i = 1; i < 64 && !moved; ++i)
                moved = once[10 * block + i] != once[10 * block];
            EXPECT_EQ(moved, c.amount != 0.0f);
            // Shown, the depth moves with the signal.
            if (editor && c.amount != 0.0f)
                EXPECT_NE(once[10 * block + 128], once[11 * block + 128]);
        }
}

TEST(ModulationNode, RoutesAlikeOnEveryChannelPlayWhatTheyPlayPerChannel)
{
    struct Case
    {
        const char* name;
        unsigned long F::*destination;
        float moved; // the destination's own value later on
        bool parts;  // whether the stereo stretch sets the channels apart
    };
    const Case cases[] = {{"linear", &F::level, 0.3f, true},
                          {"logarithmic", &F::frequency, 300.0f, true},
                          {"whole numbers", &F::semitones, 5.0f, true},
                          // Too small a depth to leave the step; the switch's state is the LFO's.
                          {"fractions", &F::division, 2.0f, false},
                          {"switch", &F::freeze, 1.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto once = alikeAndApartRun(c.destination, c.moved, true);
        const auto apart = alikeAndApartRun(c.destination, c.moved, false);
        ASSERT_EQ(once.size(), apart.size());
        std::size_t differing = 0, first = once.size();
        for (std::size_t i = 0; i < once.size(); ++i)
            if (std::memcmp(&once[i], &apart[i], sizeof(float)) != 0 && differing++ == 0) first = i;
        EXPECT_EQ(differing, 0u) << "first at block " << first / 128 << ", channel " << first / 64 % 2;
        bool parted = false;
        for (std::size_t i = 20 * 128; i < 20 * 128 + 64 && !parted; ++i)
            parted = once[i] != once[i + 64];
        EXPECT_EQ(parted, c.parts);
    }
}
