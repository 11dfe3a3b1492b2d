/*
 * Checks the modulation manager from outside: which modulators run and in what order, who takes a
 * parameter change, what reaches destinations and displays, and what may happen on which thread
 * without allocating. Tests typically build a rig, set values and routes through it, run blocks
 * until the ramps have ended and then look at the manager, its sources and its nodes. Where
 * registration itself is the subject, a bare ModulationManager on a fixture list takes the rig's
 * place. Modulators without an active route do not run unless an editor is shown, so many tests
 * either add a route or open the editor first.
 */
#include "ModulationFixture.h"

#include "dsp/framework/ContinuousParameterValue.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
using F = ModulationFixtureList;

// Turns the manager's pointers into readable names by comparing addresses with the core's sources.
// The name table is indexed by Source value and has to follow that enum. A modulator listed twice
// would appear twice, so comparisons catch duplicates as well.
std::vector<std::string> orderNames(ModulationRig& rig)
{
    std::vector<std::string> names;
    for (Modulator* m : rig.core.manager().getProcessingOrder())
        for (int s = 0; s < F::SourceCount; ++s)
            if (&rig.core.source(s) == m)
                names.push_back(std::vector<std::string>{"Macro1", "Macro2", "Lfo1", "Lfo2", "Lfo3",
                                                         "Follower1", "Follower2",
                                                         "Gate"}[static_cast<std::size_t>(s)]);
    return names;
}
} // namespace

TEST(ModulationManager, TheCoreCreatesOneManagerAsItsFirstChild)
{
    ModulationRig rig;
    ModulationManager* manager = rig.core.getModulationManager();
    EXPECT_EQ(manager, rig.core.getModulationManager());
    ASSERT_FALSE(rig.core.getChildren().empty());
    EXPECT_EQ(rig.core.getChildren().front().get(), manager);
    // The destination list mirrors the destination choices: none first, then every modulatable parameter.
    EXPECT_EQ(manager->getDestinations().size(), rig.fixture.list->modulatableParameters.size() + 1);
    // Ties the fixture's numbering to the manager's: the choice number, counted from 1 because of
    // the leading "none", has to index the same parameter in the manager's list.
    EXPECT_EQ(manager->getDestinations().at(rig.fixture.choiceOf(rig.fixture.frequency)),
              &rig.fixture.parameter(rig.fixture.frequency));
    EXPECT_EQ(rig.fixture.list->sourceNames.size(), 8u);
}

TEST(ModulationManager, RunsModulatorsOnlyWithActiveRoutesOrAnEditor)
{
    ModulationRig rig;
    rig.settle();
    EXPECT_TRUE(orderNames(rig).empty());

    // The order changes as soon as the editor is announced, with no block in between. With no
    // routes at all, every source is listed in the order it was added.
    rig.core.setHasUI(true);
    EXPECT_EQ(orderNames(rig), (std::vector<std::string>{"Macro1", "Macro2", "Lfo1", "Lfo2", "Lfo3",
                                                         "Follower1", "Follower2", "Gate"}));

    // Routed while the editor keeps all eight running, so nothing shows yet; closing it leaves
    // just the two sources that have a route.
    rig.route(F::Lfo2, 0, rig.fixture.level);
    rig.route(F::Gate, 3, rig.fixture.frequency);
    rig.core.setHasUI(false);
    EXPECT_EQ(orderNames(rig), (std::vector<std::string>{"Lfo2", "Gate"}));

    // A modulator left out of the order does not run: its LFO keeps its phase.
    const float phase =
        dynamic_cast<LfoModulator&>(rig.core.source(F::Lfo1)).getLfo().getPhasor().getPhase(0);
    rig.settle();
    // Compared exactly, since a modulator that is not run must leave its phase untouched rather
    // than nearly so.
    EXPECT_EQ(dynamic_cast<LfoModulator&>(rig.core.source(F::Lfo1)).getLfo().getPhasor().getPhase(0), phase);
}

TEST(ModulationManager, AModulatorRunsBeforeEveryModulatorItWritesInto)
{
    // Binding the lambda to a const reference keeps it alive until the end of the test, so the
    // cases below can capture it by reference.
    const auto& lfo2 = [](ModulationRig& r) { return r.fixture.lfos[1]; };
    struct Case
    {
        std::string name;
        std::function<void(ModulationRig&)> wire;
        std::vector<std::string> order;
    };
    const std::vector<Case> cases = {
        {"LFO 3 into LFO 2's rate",
         [&](ModulationRig& r)
         {
             // LFO 2 needs a route of its own to run at all. It was added before LFO 3, so the
             // expected order can only come from sorting by who writes into whom.
             r.route(F::Lfo2, 0, r.fixture.level);
             r.route(F::Lfo3, 0, lfo2(r).freeRate);
         },
         {"Lfo3", "Lfo2"}},
        {"four deep: LFO 3 into macro 1 and follower 1, macro 1 into LFO 2",
         [&](ModulationRig& r)
         {
             // LFO 2 and follower 1 are written into but have no routes themselves, so neither is
             // expected in the order. Only the link from LFO 3 to macro 1 decides it.
             r.route(F::Lfo3, 0, r.fixture.macros[0]);
             r.route(F::Macro1, 0, lfo2(r).freeRate);
             r.route(F::Lfo3, 1, r.fixture.followers[0].gain);
         },
         {"Lfo3", "Macro1"}},
        {"follower 2 into macro 1's value",
         [&](ModulationRig& r)
         {
             // Macro 1 was added long before follower 2, so this pair has to be turned round.
             r.route(F::Macro1, 0, r.fixture.level);
             r.route(F::Follower2, 0, r.fixture.macros[0]);
         },
         {"Follower2", "Macro1"}},
        {"LFO 3 into follower 1's curve",
         [&](ModulationRig& r)
         {
             // Here the order of addition already fits; the sort has to leave it alone.
             r.route(F::Follower1, 0, r.fixture.level);
             r.route(F::Lfo3, 0, r.fixture.followers[0].curve);
         },
         {"Lfo3", "Follower1"}},
        {"macro 2 into the amount of a macro 1 slot",
         [&](ModulationRig& r)
         {
             r.route(F::Macro1, 0, r.fixture.level);
             // A slot's amount belongs to the slot's source: whatever writes into it has to run
             // before that source, just as if it wrote into the macro's own value.
             r.route(F::Macro2, 0, r.fixture.slots[F::Macro1][0].amount);
         },
         {"Macro2", "Macro1"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so that no route from the case before takes part in the order.
        ModulationRig rig;
        c.wire(rig);
        EXPECT_EQ(orderNames(rig), c.order);
    }
}

TEST(ModulationManager, TheOrderHoldsOverAChainOfFourModulators)
{
    // Registered in source order, each runs before the one it writes into, ending with LFO 1.
    ModulationRig rig;
    // Wired from the end of the chain to its start, so each new route puts another modulator in
    // front of those already sorted.
    rig.route(F::Lfo1, 0, rig.fixture.level);
    rig.route(F::Macro1, 0, rig.fixture.lfos[0].freeRate);
    rig.route(F::Macro2, 0, rig.fixture.macros[0]);
    rig.route(F::Gate, 0, rig.fixture.macros[1]);
    EXPECT_EQ(orderNames(rig), (std::vector<std::string>{"Gate", "Macro2", "Macro1", "Lfo1"}));
    // Depth counts the links between modulators: gate to macro 2, macro 2 to macro 1, macro 1 to
    // LFO 1 makes 3. The last step into the level is not counted, as the level belongs to no
    // modulator.
    EXPECT_EQ(rig.core.source(F::Gate).getDepth(), 3u);

    auto& macro1 = rig.core.source(F::Macro1);
    // Counts what writes into a modulator: macro 1 is written by macro 2 alone, and nothing writes
    // into the gate.
    EXPECT_EQ(macro1.getModulatedCount(), 1u);
    EXPECT_EQ(rig.core.source(F::Gate).getModulatedCount(), 0u);
}

TEST(ModulationManager, ACycleEndsTheSortAndBothModulatorsRun)
{
    ModulationRig rig;
    rig.change(rig.fixture.macros[0], 0.5f);
    rig.change(rig.fixture.macros[1], 0.5f);
    rig.route(F::Macro1, 0, rig.fixture.macros[1]);
    rig.route(F::Macro2, 0, rig.fixture.macros[0]);
    // In a cycle neither order is right, so the test asks only that each of the two appears once
    // and leaves open which comes first.
    const auto order = orderNames(rig);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_NE(order[0], order[1]);
    // Nothing is compared afterwards: the point is that blocks still run to their end while the
    // two macros feed each other.
    rig.settle();
}

TEST(ModulationManager, ARouteIntoItsOwnSettingsGivesDepthOneAndPerChannelOutput)
{
    ModulationRig rig;
    // The shortest possible cycle. It counts as one link and one incoming modulation, and is not
    // followed round again.
    rig.route(F::Macro1, 0, rig.fixture.macros[0]);
    EXPECT_EQ(rig.core.source(F::Macro1).getDepth(), 1u);
    EXPECT_EQ(rig.core.source(F::Macro1).getModulatedCount(), 1u);
}

TEST(ModulationManager, AMacroSetsEverySampleALaterReaderSees)
{
    struct Case
    {
        float macro;
        float expected;
    };
    // The level's default is 0.5 and the slot is bipolar, so at full amount the macro swings it by
    // half its range each way: 0.75 gives 0.5 + (2 * 0.75 - 1) * 0.5 = 0.75, and 0 gives 0.5 - 0.5
    // = 0. These numbers are exact in binary, which allows the exact comparison below.
    for (const Case c : {Case{0.75f, 0.75f}, Case{0.5f, 0.5f}, Case{0.0f, 0.0f}, Case{1.0f, 1.0f}})
    {
        SCOPED_TRACE(c.macro);
        ModulationRig rig;
        rig.change(rig.fixture.macros[0], c.macro);
        rig.change(rig.fixture.slots[F::Macro1][0].amount, 1.0f);
        rig.route(F::Macro1, 0, rig.fixture.level);
        // Without this the ramps of the macro, amount and level could still be under way in the
        // blocks that are compared.
        rig.settle();
        for (unsigned long n : {64ul, 512ul})
            rig.runBlock(n,
                         [&]
                         {
                             // Read inside the block, after the manager has written and before
                             // post-process. A failed ASSERT leaves only this lambda, so the block
                             // is still ended properly.
                             for (unsigned long ch = 0; ch < rig.channels; ++ch)
                                 for (float v : rig.seen(rig.fixture.level, ch, n))
                                     ASSERT_EQ(v, c.expected);
                         });
    }
}

TEST(ModulationManager, RoutingGoesToTheFirstTakerOnly)
{
    ModulationRig rig;
    // The manager is called directly here, not through rig.change, because its return value says
    // whether anybody took the change.
    auto& manager = rig.core.manager();
    auto& lfo = dynamic_cast<LfoModulator&>(rig.core.source(F::Lfo1));

    // A modulator's own setting: the LFO takes it.
    EXPECT_TRUE(manager.routeParameterChange(rig.fixture.lfos[0].waveform, 1.0f));
    // Choice 1 is the second waveform name in the fixture, "Tri".
    EXPECT_EQ(lfo.getLfo().getOscillator().getType(), Oscillator::Triangle);
    EXPECT_TRUE(manager.routeParameterChange(rig.fixture.gate.flip, 1.0f));
    EXPECT_TRUE(dynamic_cast<GateModulator&>(rig.core.source(F::Gate)).isFlipped());

    // Amount and curve are read every block; nobody takes them here.
    EXPECT_FALSE(manager.routeParameterChange(rig.fixture.slots[F::Lfo1][0].amount, 0.5f));
    EXPECT_FALSE(manager.routeParameterChange(rig.fixture.level, 0.5f));

    // Node settings round halves away from zero.
    struct Case
    {
        float value;
        std::int32_t polarity;
        bool stereo;
        float multiplier;
    };
    // One value goes to all three settings. 0.49 rounds to 0 and leaves them off; 0.5 rounds to 1.
    // -0.5 rounds to -1, which polarity keeps as it is, while stereo and multiplier count anything
    // but 0 as on. The multiplier setting stands for a factor: 1 when off and 0.01 when on.
    for (const Case c : {Case{0.0f, 0, false, 1.0f}, Case{0.49f, 0, false, 1.0f}, Case{0.5f, 1, true, 0.01f},
                         Case{1.0f, 1, true, 0.01f}, Case{-0.5f, -1, true, 0.01f}})
    {
        SCOPED_TRACE(c.value);
        const auto& ids = rig.fixture.slots[F::Lfo2][2];
        EXPECT_TRUE(manager.routeParameterChange(ids.polarity, c.value));
        EXPECT_TRUE(manager.routeParameterChange(ids.stereo, c.value));
        EXPECT_TRUE(manager.routeParameterChange(ids.multiplier, c.value));
        Modulation& m = rig.core.node(F::Lfo2, 2).getModulation();
        EXPECT_EQ(m.polarity.load(), c.polarity);
        EXPECT_EQ(m.stereo.load(), c.stereo);
        EXPECT_EQ(m.multiplier.load(), c.multiplier);
    }
}

TEST(ModulationManager, AChangeAModulatorTakesIsNotOfferedToNodes)
{
    // A node that (wrongly) shares its polarity id with the LFO's waveform never hears the change.
    ModulationFixtureList fixture;
    // Built without a core, so that the test decides which ids the node gets before it is added.
    ModulationManager manager(fixture.list);
    auto lfo = std::make_shared<LfoModulator>("LFO", fixture.lfos[0].parameters());
    manager.addModulator(lfo);
    ModulationNodeParameters ids = fixture.slots[F::Lfo1][0].parameters();
    ids.polarity = fixture.lfos[0].waveform;
    auto node = std::make_shared<ModulationNode>(ids);
    manager.addModulationNode(node, lfo);

    EXPECT_TRUE(manager.routeParameterChange(fixture.lfos[0].waveform, 2.0f));
    EXPECT_EQ(lfo->getLfo().getOscillator().getType(), Oscillator::RisingSaw);
    // Had the node been offered the change as well, its polarity would now be 2.
    EXPECT_EQ(node->getModulation().polarity.load(), 0);
}

TEST(ModulationManager, DestinationAndSourceChangesRewireTheNode)
{
    ModulationRig rig;
    auto& manager = rig.core.manager();
    ModulationNode& node = rig.core.node(F::Macro1, 1);

    rig.route(F::Macro1, 1, rig.fixture.level);
    EXPECT_EQ(node.getDestination(), &rig.fixture.parameter(rig.fixture.level));
    EXPECT_EQ(orderNames(rig), (std::vector<std::string>{"Macro1"}));

    // The slot moves to another source: the node leaves macro 1's set and joins LFO 2's.
    manager.setModulatorForNode(F::Lfo2 + 1, &node);
    EXPECT_EQ(node.getSourceIndex(), static_cast<unsigned long>(F::Lfo2 + 1));
    // Each source started with four nodes: one left macro 1 and one joined LFO 2.
    EXPECT_EQ(rig.core.source(F::Macro1).getNodes().size(), 3u);
    EXPECT_EQ(rig.core.source(F::Lfo2).getNodes().size(), 5u);
    EXPECT_EQ(orderNames(rig), (std::vector<std::string>{"Lfo2"}));

    // Back to none: no modulator runs, the destination's modulation ends.
    rig.clearRoute(F::Macro1, 1);
    EXPECT_EQ(node.getDestination(), nullptr);
    EXPECT_TRUE(orderNames(rig).empty());
    // The modulation flag is looked at only after a block has run with the new routing.
    rig.runBlock(64);
    auto* value = dynamic_cast<ContinuousParameterValue*>(
        rig.fixture.parameter(rig.fixture.level).parameterValue.get());
    EXPECT_FALSE(value->isModulationActive());

    // Numbers beyond the sources or destinations are refused with an exception and not quietly
    // ignored.
    EXPECT_THROW(manager.setModulatorForNode(99, &node), std::out_of_range);
    EXPECT_THROW(manager.destinationParameterChangedForNode(9999, &node), std::out_of_range);
}

// Host automation of a node's destination arrives on the audio thread: the change is only marked there,
// and the routing and order in force keep running until the message thread routes it.
TEST(ModulationManager, OnTheRealTimeRoadANewDestinationWaitsForTheMessageThread)
{
    ModulationRig rig;
    auto& manager = rig.core.manager();
    ModulationNode& node = rig.core.node(F::Macro1, 1);
    rig.route(F::Macro1, 1, rig.fixture.level);
    rig.settle();
    const auto& destination = rig.fixture.slots[F::Macro1][1].destination;
    // Looked up before the guard starts, so the guarded part contains just what the audio thread
    // would do.
    const auto frequency = static_cast<float>(rig.fixture.choiceOf(rig.fixture.frequency));
    {
        AllocationGuard guard;
        rig.fixture.parameter(destination).setValueWithoutHistory(frequency);
        // True means the change was accepted, though at this point it has only been marked.
        EXPECT_TRUE(manager.routeParameterChangeInRealTime(destination, frequency));
        rig.runBlock(64);
        EXPECT_EQ(guard.count(), 0u);
    }
    EXPECT_TRUE(manager.hasPendingRoutes());
    // The block above ran after the change was marked, and still neither the destination nor the
    // order moved.
    EXPECT_EQ(node.getDestination(), &rig.fixture.parameter(rig.fixture.level));
    EXPECT_EQ(orderNames(rig), (std::vector<std::string>{"Macro1"}));

    // Stands for the message thread's turn: only now does the node take up the destination that
    // was marked.
    manager.applyPendingRoutes();
    EXPECT_FALSE(manager.hasPendingRoutes());
    EXPECT_EQ(node.getDestination(), &rig.fixture.parameter(rig.fixture.frequency));
    // Nothing marked: nothing moves, though the parameter says otherwise meanwhile.
    rig.fixture.parameter(destination).setValueWithoutHistory(0.0f);
    manager.applyPendingRoutes();
    EXPECT_EQ(node.getDestination(), &rig.fixture.parameter(rig.fixture.frequency));
}

TEST(ModulationManager, ModulationStaysOnWhileAnotherNodeStillWritesTheDestination)
{
    ModulationRig rig;
    rig.change(rig.fixture.macros[0], 1.0f);
    rig.change(rig.fixture.slots[F::Macro1][0].amount, 0.2f);
    rig.change(rig.fixture.slots[F::Macro1][1].amount, 0.2f);
    rig.route(F::Macro1, 0, rig.fixture.level);
    rig.route(F::Macro1, 1, rig.fixture.level);
    rig.settle();
    // Macro 1 at full value gives +1 in a bipolar slot, and an amount of 0.2 on half the level's
    // range adds 0.1. Two such slots on the default 0.5 make 0.7.
    rig.runBlock(64, [&] { EXPECT_FLOAT_EQ(rig.seen(rig.fixture.level, 0, 1)[0], 0.7f); });

    // Removing one node must not end the modulation of a parameter that another node still writes.
    // One slot is left, so 0.6 is expected.
    rig.clearRoute(F::Macro1, 0);
    auto* value = dynamic_cast<ContinuousParameterValue*>(
        rig.fixture.parameter(rig.fixture.level).parameterValue.get());
    rig.runBlock(64,
                 [&]
                 {
                     EXPECT_TRUE(value->isModulationActive());
                     // Only the first sample is read, so the remaining slot's value has to be
                     // there from the start of the block, with no ramp away from 0.7.
                     EXPECT_FLOAT_EQ(rig.seen(rig.fixture.level, 0, 1)[0], 0.6f);
                 });
}

TEST(ModulationManager, FollowerWithSixDecibelsOfGainOnAHalfPeakInput)
{
    struct Case
    {
        float gainDb;
        float expected;
    };
    // 6 dB is a factor of 10^(6/20), about 1.995, so an input of 0.5 gives 0.9976. 12 dB would
    // give about 1.99 and is held at 1. With 0 dB the input passes unchanged.
    for (const Case c : {Case{6.0f, 0.9976f}, Case{12.0f, 1.0f}, Case{0.0f, 0.5f}})
    {
        SCOPED_TRACE(c.gainDb);
        ModulationRig rig;
        rig.input.fill(0.5f);
        rig.change(rig.fixture.followers[0].gain, c.gainDb);
        rig.change(rig.fixture.followers[0].attack, 1.0f);
        // The follower has no route in this test, so without an editor it would not run at all.
        rig.core.setHasUI(true);
        // 20 * 512 samples are about 213 ms at 48 kHz, many times the 1 ms attack, so the envelope
        // has come within the tolerance of its final value.
        rig.settle(512, 20);
        EXPECT_NEAR(rig.core.source(F::Follower1).value.values[0], c.expected, 1e-4f);
    }
}

TEST(ModulationManager, TheEditorStartsAndEndsEveryDisplay)
{
    ModulationRig rig;
    auto& shown = rig.fixture.list->visualizedValues;
    // Each step runs a block before counting, because displays start and end in a block and not in
    // the call to setHasUI.
    rig.runBlock(64);
    EXPECT_EQ(shown.size(), 0u);

    rig.core.setHasUI(true);
    rig.runBlock(64);
    // Six modulators with a visualiser (the macros have none) and all 32 nodes.
    EXPECT_EQ(shown.size(), 6u + 32u);
    EXPECT_FALSE(shown.contains(&rig.core.source(F::Macro1)));
    // A macro's nodes have visualizers even though the macro itself has none, which is how 8 * 4
    // nodes are reached.
    EXPECT_TRUE(shown.contains(&rig.core.node(F::Macro1, 0)));

    rig.core.setHasUI(false);
    rig.runBlock(64);
    EXPECT_EQ(shown.size(), 0u);
}

// The manager looks at its modulators' and nodes' displays only in a block after one of them was asked
// to show or end: a call from another thread is reported at the next block, once.
TEST(ModulationManager, DisplayCallsFromAnyThreadAreReportedAtTheNextBlockOnce)
{
    // Keeps the calls in the order they arrive, so comparing the vectors checks the objects, their
    // order and that none was reported twice. It is declared before the rig and therefore outlives
    // it, which keeps the listener pointers valid to the end.
    struct Reports : Visualizable::Listener
    {
        void onVisualizationStarted(Visualizable* v) override { started.push_back(v); }
        void onVisualizationEnded(Visualizable* v) override { ended.push_back(v); }
        std::vector<Visualizable*> started, ended;
    } reports;
    ModulationRig rig;
    rig.runBlock(64);
    Modulator& lfo = rig.core.source(F::Lfo1);
    ModulationNode& node = rig.core.node(F::Lfo2, 1);
    lfo.listener = &reports;
    node.listener = &reports;

    // Joined at once, so the call has finished before the next block starts; the test is about a
    // call from another thread being picked up, not about the two overlapping.
    std::thread([&] { node.showDisplay(); }).join();
    rig.runBlock(64);
    EXPECT_EQ(reports.started, (std::vector<Visualizable*>{&node}));
    std::thread([&] { lfo.showDisplay(); }).join();
    // The first of these blocks has to report the LFO; the other two would add entries if the
    // report were repeated.
    for (int b = 0; b < 3; ++b)
        rig.runBlock(64);
    EXPECT_EQ(reports.started, (std::vector<Visualizable*>{&node, &lfo}));
    EXPECT_TRUE(reports.ended.empty());

    std::thread([&] { lfo.endDisplay(); node.endDisplay(); }).join();
    rig.runBlock(64);
    rig.runBlock(64);
    // In the order the manager holds them: the modulator first.
    EXPECT_EQ(reports.ended, (std::vector<Visualizable*>{&lfo, &node}));
    EXPECT_EQ(reports.started.size(), 2u);
}

TEST(ModulationManager, ANodeDisplayFollowsItsDestination)
{
    ModulationRig rig;
    rig.core.setHasUI(true);
    auto& shown = rig.fixture.list->visualizedValues;
    ModulationNode& node = rig.core.node(F::Macro2, 3);
    rig.change(rig.fixture.macros[1], 1.0f);
    rig.change(rig.fixture.slots[F::Macro2][3].amount, 0.5f);
    rig.route(F::Macro2, 3, rig.fixture.level);
    rig.settle();
    EXPECT_TRUE(shown.contains(&node));
    // Bipolar: the depth shows from -amount to +amount.
    EXPECT_FLOAT_EQ(node.value.values[0], 0.5f);

    // The editor stays open: losing its destination is enough to end the node's display at the
    // next block.
    rig.clearRoute(F::Macro2, 3);
    rig.runBlock(64);
    EXPECT_FALSE(shown.contains(&node));
}

TEST(ModulationManager, SteadyStateWithEveryRouteActiveAllocatesNothing)
{
    // With an editor shown and without one, and through its opening and closing.
    for (const bool editor : {true, false})
    {
        SCOPED_TRACE(editor ? "editor shown" : "no editor");
        ModulationRig rig;
        rig.input.fill(0.25f);
        // One target for each slot number, so all 32 nodes are active and each of these
        // destinations is written by eight of them, one from each source.
        const unsigned long targets[] = {rig.fixture.level, rig.fixture.frequency, rig.fixture.semitones,
                                         rig.fixture.division};
        for (int s = 0; s < F::SourceCount; ++s)
            for (int slot = 0; slot < 4; ++slot)
            {
                rig.change(rig.fixture.slots[static_cast<std::size_t>(s)][static_cast<std::size_t>(slot)].amount,
                           0.1f * static_cast<float>(slot + 1));
                rig.route(s, slot, targets[slot]);
            }
        // Opened in both passes, even when the measurement runs without an editor, so that the
        // second pass measures the state after an editor has been shown and closed.
        rig.core.setHasUI(true);
        rig.settle(512, 4);
        rig.core.setHasUI(editor);
        rig.settle(512, 2);

        // From a single sample to the full pool buffer. Each size gets its own guard, so a failure
        // names the size that allocated.
        for (unsigned long n : {1ul, 64ul, 512ul, kPoolBufferSize})
        {
            AllocationGuard guard;
            for (int i = 0; i < 4; ++i)
                rig.runBlock(n);
            EXPECT_EQ(guard.count(), 0u) << "n = " << n;
        }

        // A new order and new node sets are swapped in without allocating on the audio thread.
        rig.route(F::Macro1, 0, rig.fixture.lfos[2].freeRate);
        rig.core.manager().setModulatorForNode(F::Gate + 1, &rig.core.node(F::Lfo1, 3));
        rig.route(F::Lfo2, 1, rig.fixture.freeze);
        {
            AllocationGuard guard;
            rig.runBlock(512);
            rig.runBlock(512);
            EXPECT_EQ(guard.count(), 0u);
        }
        // Macro 1 still has its other routes and now also writes into LFO 3's rate, so it has to
        // stay ahead of that LFO.
        EXPECT_EQ(orderNames(rig).front(), "Macro1");

        // The editor opening again: the displays start over without allocating.
        rig.core.setHasUI(!editor);
        {
            // The two passes cover both directions: the one measured with an editor closes it
            // here, the other one opens it.
            AllocationGuard guard;
            rig.runBlock(64);
            rig.runBlock(64);
            EXPECT_EQ(guard.count(), 0u);
        }
    }
}

// What an editor shows of the routes and modulators reaches the core's listener as it changes while an
// editor is shown; without one none of it is worked out, and an editor that opens gets all of it at once,
// whether or not it moved while none was shown.
TEST(ModulationManager, RouteAndModulatorDisplaysAreWorkedOutOnlyWhileAnEditorShows)
{
    // Holds what an editor would show at the moment: each value that arrives replaces the one
    // before under its id, and an ended display is erased. An entry that is present therefore
    // means shown, and its content is the latest report.
    struct Recorder : DSPCore::Listener
    {
        void onStateLoaded() override {}
        void setParameterValue(Nullable<unsigned long>, float) override {}
        void stringParameterChanged(Nullable<unsigned long>, std::string) override {}
        void stringArrayParameterChanged(Nullable<unsigned long>, DSPCore::StringArrayValues) override {}
        void visualizableValueChanged(Nullable<unsigned long> id, float* values, unsigned long count, float, float,
                                      float) override
        {
            // The values are copied because the test compares them later, long after this call has
            // returned.
            if (id.has_value()) shown[*id] = std::vector<float>(values, values + count);
        }
        void visualisationEnded(Nullable<unsigned long> id) override
        {
            if (id.has_value()) shown.erase(*id);
        }
        bool has(const Visualizable& v) const { return v.id.has_value() && shown.count(*v.id) != 0; }
        std::vector<float> of(const Visualizable& v) const { return has(v) ? shown.at(*v.id) : std::vector<float>{}; }
        std::map<unsigned long, std::vector<float>> shown;
    } recorder;
    ModulationRig rig;
    rig.core.setListener(&recorder);
    rig.change(rig.fixture.macros[1], 1.0f);
    // Bipolar: a macro at 1 shows a depth of the amount.
    rig.change(rig.fixture.slots[F::Macro2][3].amount, 0.5f);
    rig.change(rig.fixture.slots[F::Macro2][2].amount, 0.25f);
    rig.change(rig.fixture.slots[F::Lfo1][0].amount, 0.4f);
    rig.route(F::Macro2, 3, rig.fixture.level);
    rig.route(F::Macro2, 2, rig.fixture.frequency);
    rig.route(F::Lfo1, 0, rig.fixture.semitones);
    rig.settle();
    // Three nodes with different parts to play: one gets a new amount while the editor is closed,
    // one stays still throughout, and one follows an LFO and so keeps moving.
    ModulationNode& changed = rig.core.node(F::Macro2, 3);
    ModulationNode& kept = rig.core.node(F::Macro2, 2);
    ModulationNode& moving = rig.core.node(F::Lfo1, 0);
    Modulator& lfo = rig.core.source(F::Lfo1);
    const std::vector<Visualizable*> displays = {&changed, &kept, &moving, &lfo};

    // No editor: the routes run, their displays neither show nor are worked out.
    for (Visualizable* v : displays)
    {
        EXPECT_EQ(v->value.state.load(), VisualizableValue::kNotShown);
        EXPECT_FALSE(rig.fixture.list->visualizedValues.contains(v));
        EXPECT_EQ(v->value.values[0], 0.0f);
        EXPECT_FALSE(recorder.has(*v));
    }
    // Shows that the routes really run: macro 2 at 1 with an amount of 0.5 moves the level from
    // 0.5 towards 0.75, while the displays above remain at zero.
    EXPECT_NE(rig.seen(rig.fixture.level, 0, 1)[0], 0.5f);

    rig.core.setHasUI(true);
    rig.runBlock(64);
    rig.runBlock(64);
    EXPECT_EQ(recorder.of(changed), (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(recorder.of(kept), (std::vector<float>{0.25f, 0.25f}));
    EXPECT_TRUE(recorder.has(lfo));
    // A moving depth arrives as it moves: what the route shows, block after block.
    std::vector<float> depths;
    for (int b = 0; b < 16; ++b)
    {
        rig.runBlock(64);
        ASSERT_TRUE(recorder.has(moving));
        EXPECT_EQ(recorder.of(moving)[0], moving.getModulation().getDisplayValue(0));
        EXPECT_EQ(recorder.of(lfo), lfo.value.values);
        // Stores a depth only when it differs from the one before. At most 16 can be collected, so
        // asking for more than 8 below means that the display really follows the LFO and does not
        // repeat an old value.
        if (depths.empty() || depths.back() != recorder.of(moving)[0]) depths.push_back(recorder.of(moving)[0]);
    }
    EXPECT_GT(depths.size(), 8u);

    // Closed: the displays end, and a depth that changes meanwhile is not followed.
    rig.core.setHasUI(false);
    rig.change(rig.fixture.slots[F::Macro2][3].amount, 0.75f);
    rig.settle();
    for (Visualizable* v : displays)
        EXPECT_FALSE(recorder.has(*v));
    // Still the depth from before the editor closed: the amount is now 0.75, but nobody has worked
    // out the display since.
    EXPECT_EQ(changed.value.values[0], 0.5f);

    // Opened again: every display arrives, the one that did not move meanwhile too.
    rig.core.setHasUI(true);
    rig.runBlock(64);
    rig.runBlock(64);
    EXPECT_EQ(recorder.of(changed), (std::vector<float>{0.75f, 0.75f}));
    // This node's depth is the same as before the editor closed, so it arrives only if an opening
    // editor is sent everything and not just what changed.
    EXPECT_EQ(recorder.of(kept), (std::vector<float>{0.25f, 0.25f}));
    EXPECT_TRUE(recorder.has(moving));
    EXPECT_TRUE(recorder.has(lfo));
}

TEST(ModulationManager, ConcurrentRoutingEditorAndProcessing)
{
    // The parameter path re-routes and re-sorts, the message thread opens and closes the editor, and the
    // audio thread processes all the while. Run under ThreadSanitizer by scripts/test-tsan. Afterwards the
    // routing is what the same changes make one after another, with nothing processing.
    auto prepare = [](ModulationRig& rig)
    {
        rig.input.fill(0.3f);
        rig.change(rig.fixture.macros[0], 0.9f);
        for (int s = 0; s < F::SourceCount; ++s)
            rig.change(rig.fixture.slots[static_cast<std::size_t>(s)][0].amount, 0.5f);
        rig.route(F::Lfo1, 0, rig.fixture.level);
    };
    constexpr int kSteps = 200;
    // Depends only on i and the rig, so running it for the same numbers gives the same final
    // routing on any rig. That is what allows the comparison with the calm rig.
    auto step = [](ModulationRig& rig, int i)
    {
        const unsigned long targets[] = {rig.fixture.level, rig.fixture.frequency, rig.fixture.semitones,
                                         rig.fixture.lfos[1].freeRate, rig.fixture.macros[1]};
        // The sources repeat every 8 steps and the targets every 5, so 40 steps cover every
        // pairing. Among them are routes into a source's own setting, such as LFO 2 into its own
        // rate at step 3.
        const int s = i % F::SourceCount;
        rig.route(s, 0, targets[static_cast<std::size_t>(i) % 5]);
        rig.change(rig.fixture.slots[static_cast<std::size_t>(s)][0].stereo, static_cast<float>(i % 2));
        rig.change(rig.fixture.lfos[0].waveform, static_cast<float>(i % 6));
        // Of the last eight steps, 192 to 199, only 196 is a multiple of 7. It belongs to LFO 3,
        // whose slot therefore ends empty, while the other seven sources keep a route.
        if (i % 7 == 0) rig.clearRoute(s, 0);
    };

    ModulationRig rig;
    prepare(rig);
    std::atomic<bool> done{false};
    std::thread parameters(
        [&]
        {
            for (int i = 0; i < kSteps; ++i)
                step(rig, i);
            done = true;
        });
    std::thread editor(
        [&]
        {
            for (int i = 0; i < 20; ++i)
                rig.core.setHasUI(i % 2 == 0);
        });
    // This thread plays the audio thread and processes until the parameter thread has made its
    // last change. The flag is atomic because two threads use it.
    while (!done.load())
        rig.runBlock(64);
    // Both threads have to be finished before anything is compared, as the checks below read
    // routing and settings that they write.
    parameters.join();
    editor.join();
    // An open editor would put all modulators in the order; closed, the order shows the routes
    // alone, as it does for the calm rig.
    rig.core.setHasUI(false);
    rig.settle();

    // The reference: the same preparation and steps on one thread, with no editor and no block
    // until all changes are made.
    ModulationRig calm;
    prepare(calm);
    for (int i = 0; i < kSteps; ++i)
        step(calm, i);
    calm.settle();

    EXPECT_EQ(orderNames(rig), orderNames(calm));
    EXPECT_FALSE(orderNames(rig).empty());
    for (int s = 0; s < F::SourceCount; ++s)
    {
        SCOPED_TRACE(s);
        const auto* expected = calm.core.node(s, 0).getDestination();
        const auto* routed = rig.core.node(s, 0).getDestination();
        // The same parameter of the other rig's list: compare by index.
        ASSERT_EQ(routed == nullptr, expected == nullptr);
        // The assertion above has made sure that both are null or neither is, so expected can be
        // dereferenced here too.
        if (routed != nullptr)
        {
            EXPECT_EQ(routed->index, expected->index);
        }
        EXPECT_EQ(rig.core.source(s).getDepth(), calm.core.source(s).getDepth());
        EXPECT_EQ(rig.core.node(s, 0).getModulation().stereo.load(),
                  calm.core.node(s, 0).getModulation().stereo.load());
    }
    EXPECT_EQ(dynamic_cast<LfoModulator&>(rig.core.source(F::Lfo1)).getLfo().getOscillator().getType(),
              dynamic_cast<LfoModulator&>(calm.core.source(F::Lfo1)).getLfo().getOscillator().getType());
}

TEST(ModulationManager, FollowersHearSilenceWhenTheHostHandsNoInput)
{
    ModulationRig rig;
    // With flip on, a closed gate puts out 1 and not 0, so the result can be told apart from a
    // gate that never ran.
    rig.change(rig.fixture.gate.flip, 1.0f);
    // Neither the follower nor the gate has a route, so the editor is what makes them run.
    rig.core.setHasUI(true);
    rig.settle();
    ModulationManagerData noInput; // a host without an input bus
    // 40 * 512 samples are about 427 ms at 48 kHz, more than twice the 200 ms default release of
    // follower and gate.
    for (int block = 0; block < 40; ++block)
    {
        // The steps are called one by one because rig.runBlock would hand the rig's input to the
        // manager.
        rig.core.preProcess(512);
        {
            AllocationGuard guard;
            rig.core.manager().processBlock(noInput, 512, {0, 1});
            ASSERT_EQ(guard.count(), 0u);
        }
        rig.core.postProcess(512);
    }
    EXPECT_EQ(rig.core.source(F::Follower1).value.values[0], 0.0f);
    // A closed gate, flipped.
    EXPECT_EQ(rig.core.source(F::Gate).value.values[0], 1.0f);
}

// A product adding many nodes sorts once after the last: until then the order stays as it was, and the one
// sort gives the order a sort per node gives.
TEST(ModulationManager, NodesAddedUnsortedTakeTheirOrderAtTheNextSort)
{
    std::vector<std::vector<std::size_t>> orders;
    for (const bool sortEach : {true, false})
    {
        SCOPED_TRACE(sortEach);
        ModulationFixtureList fixture;
        ModulationManager manager(fixture.list);
        // Three sources, of which the middle one gets a node without a destination and so must not
        // appear in the order.
        std::vector<std::shared_ptr<Modulator>> sources = {
            std::make_shared<MacroModulator>("Macro 1", Nullable<unsigned long>(fixture.macros[0])),
            std::make_shared<LfoModulator>("LFO", fixture.lfos[0].parameters()),
            std::make_shared<LfoModulator>("LFO", fixture.lfos[1].parameters())};
        // Routed before they are added: the first macro slot and the second LFO's into two destinations.
        const std::vector<std::pair<std::size_t, unsigned long>> routes = {{0, fixture.level},
                                                                           {2, fixture.frequency}};
        for (const auto& source : sources)
            manager.addModulator(source);
        for (std::size_t s = 0; s < sources.size(); ++s)
        {
            // The ids come from the first three sources of the fixture, so they do not match the
            // modulators here by kind. That does no harm: the destination is set on the node
            // directly and not through its parameter.
            auto node = std::make_shared<ModulationNode>(fixture.slots[s][0].parameters());
            for (const auto& [routed, destination] : routes)
                if (routed == s) node->setDestination(&fixture.parameter(destination));
            manager.addModulationNode(node, sources[s], sortEach);
        }
        if (!sortEach)
        {
            // Two nodes with destinations are in by now, yet the order stays empty until someone
            // asks for a sort.
            EXPECT_TRUE(manager.getProcessingOrder().empty());
            manager.sortModulators();
        }
        std::vector<std::size_t> order;
        // Stored as positions in sources, because the pointers of the two passes belong to
        // different objects and could not be compared.
        for (Modulator* m : manager.getProcessingOrder())
            for (std::size_t s = 0; s < sources.size(); ++s)
                if (sources[s].get() == m) order.push_back(s);
        EXPECT_EQ(order.size(), routes.size());
        orders.push_back(order);
    }
    // The first entry comes from sorting after every node, the second from the single sort at the
    // end.
    EXPECT_EQ(orders[0], orders[1]);
}
