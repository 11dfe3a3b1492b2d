/*
 * Checks how a core built on DSPCore takes on MIDI input. Each test makes a one-parameter list and
 * a core whose MIDI flag is set or clear, then reads the core's handler and its child list. The
 * second test also runs init and one block, to see that the sample rate and the buffer pool of the
 * core arrive at the handler.
 */
#include "dsp/framework/BlockDataPlaceholder.h"
#include "dsp/framework/DSPCore.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/ProcessBlockTemplate.h"
#include "dsp/modulation/MidiHandler.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
class Graph : public ProcessBlockTemplate<BlockDataPlaceholder>
{
public:
    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    void processBlock(BlockDataPlaceholder&, unsigned long, Range<unsigned long>) override {}
};

// A product core that builds its graph after the base, as products do.
class MidiCore : public DSPCore
{
public:
    // The base is built first, then the graph member, then this body runs, so whatever the base
    // adds to the children comes before the graph.
    MidiCore(std::shared_ptr<ParameterList> list, bool midiInput)
        : DSPCore(std::move(list), properties(midiInput))
    {
        addProcessBlock(graph);
    }
    // Static because it is called for the base's argument, before the object exists.
    static PluginProperties properties(bool midiInput)
    {
        PluginProperties p;
        p.productId = "test";
        p.presetExtension = "tst";
        p.hasMidiInput = midiInput;
        return p;
    }
    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    void process(unsigned long, unsigned long) override {}

    std::shared_ptr<Graph> graph = std::make_shared<Graph>();
};

std::shared_ptr<ParameterList> makeList()
{
    auto list = std::make_shared<ParameterList>(1);
    list->addParameter(std::make_unique<FloatParameter>(Nullable<unsigned long>(0), "Level", 0.5f,
                                                        FloatParameterAttributes(0, 1, ParameterUnit::None)));
    return list;
}
} // namespace

TEST(DSPCoreMidiInput, WithoutTheFlagTheCoreHasNoHandler)
{
    MidiCore core(makeList(), false);
    EXPECT_EQ(core.getMidiHandler(), nullptr);
    ASSERT_EQ(core.getChildren().size(), 1u);
    EXPECT_EQ(core.getChildren()[0], core.graph);
}

TEST(DSPCoreMidiInput, WithTheFlagTheHandlerIsTheFirstChildAndFollowsTheCore)
{
    auto list = makeList();
    MidiCore core(list, true);
    MidiHandler* handler = core.getMidiHandler();
    ASSERT_NE(handler, nullptr);
    ASSERT_EQ(core.getChildren().size(), 2u);
    EXPECT_EQ(core.getChildren()[0].get(), handler);
    EXPECT_EQ(core.getChildren()[1], core.graph);

    // The core's format and pool reach the rampers.
    core.init(2, 48000.0f);
    core.preProcess(64);
    // 480 samples at 48000 Hz are 10 ms, so the length shows that the ramper was given the core's
    // rate.
    EXPECT_EQ(handler->modWheelRamper->ramper->rampLength.load(), 480u);
    EXPECT_EQ(handler->getBufferPool(), core.getBufferPool());
    core.postProcess(64);
}
