/*
 * Checks how a tree of processing blocks behaves and how one block is fed audio and parameter
 * data. Probe blocks write each hook they receive into one shared log, and the tree tests link
 * them in different orders, act on the root and compare the log or the state of the lower blocks.
 * The block-call tests depend on a block declaring which calls it takes, since the walk goes by
 * that declaration and not by which methods are overridden. The remaining tests use a block or
 * value on its own to pin down ramp increments, channel ranges and which buffer wins.
 */
#include "dsp/framework/BlockDataWithInOut.h"
#include "dsp/framework/BlockParameter.h"
#include "dsp/framework/ProcessBlockContainer.h"
#include "dsp/framework/ProcessBlockTemplate.h"
#include "dsp/framework/WorkBuf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
// One log for all probes, so entries from different blocks keep their true order. It outlives each
// test, which is why the fixture empties it in SetUp and tests clear it again right before the
// action they measure.
std::vector<std::string> calls;

// Doubles each sample it processes, so the data shows how often it ran: 1 becomes 2 after one pass
// and 4 after two. The channels are recorded in the order they were visited.
class Probe : public ProcessBlockTemplate<BlockDataWithInOut>
{
public:
    explicit Probe(std::string n, WorkBufCount need = {0, 0}) : name(std::move(n)), count(need) {}
    WorkBufCount requiredWorkBufCount() const override { return count; }
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    void clearBlock() override { calls.push_back("clear " + name); }
    void onUIAppeared() override { calls.push_back("appeared " + name); }
    void onUIDisappeared() override { calls.push_back("disappeared " + name); }
    void processBlock(BlockDataWithInOut& data, unsigned long n, Range<unsigned long> channels) override
    {
        for (unsigned long c : channels)
        {
            visited.push_back(c);
            // The pointer already includes the bus offset, so i counts from the start of the
            // sub-block and must not have the offset added again.
            float* x = data.bus.channelData(c);
            for (unsigned long i = 0; i < n; ++i)
                x[i] *= 2.0f;
        }
    }
    unsigned long offsetSets = 0;
    std::string name;
    WorkBufCount count;
    // Grows across calls to processBlock, so a test that runs the block twice clears it in
    // between.
    std::vector<unsigned long> visited;
};

// A probe that does something before and after each sub-block.
class HookedProbe : public Probe
{
public:
    // Overriding the two methods is not enough: this call in the constructor marks the block as a
    // taker, and a walk from above passes over blocks that are not marked.
    explicit HookedProbe(std::string n) : Probe(std::move(n)) { takesBlockCalls(); }
    void preProcess(unsigned long n) override
    {
        calls.push_back("pre " + name);
        // The base method carries the walk on to the takers below. Logging first puts a block
        // ahead of its descendants; leaving this call out would cut them off.
        Probe::preProcess(n);
    }
    void postProcess(unsigned long n) override
    {
        calls.push_back("post " + name);
        // Same order as in preProcess: post calls also run from parent to descendants, not in
        // reverse.
        Probe::postProcess(n);
    }
};

// Probes that take only one of the two calls.
class PreOnlyProbe : public Probe
{
public:
    explicit PreOnlyProbe(std::string n) : Probe(std::move(n)) { takesPreProcess(); }
    void preProcess(unsigned long n) override
    {
        calls.push_back("pre " + name);
        Probe::preProcess(n);
    }
};

class PostOnlyProbe : public Probe
{
public:
    explicit PostOnlyProbe(std::string n) : Probe(std::move(n)) { takesPostProcess(); }
    void postProcess(unsigned long n) override
    {
        calls.push_back("post " + name);
        Probe::postProcess(n);
    }
};

// Overrides both without saying so: a walk that entered it on the way to a block below would log it.
class UndeclaredProbe : public Probe
{
public:
    explicit UndeclaredProbe(std::string n) : Probe(std::move(n)) {}
    void preProcess(unsigned long n) override
    {
        calls.push_back("entered " + name);
        Probe::preProcess(n);
    }
    void postProcess(unsigned long n) override
    {
        calls.push_back("entered " + name);
        Probe::postProcess(n);
    }
};

// Three blocks that start out unlinked. Each test links them itself, because the order of linking
// is often part of what it checks.
struct Tree : ::testing::Test
{
    void SetUp() override { calls.clear(); }
    std::shared_ptr<Probe> root = std::make_shared<Probe>("root");
    std::shared_ptr<Probe> child = std::make_shared<Probe>("child");
    std::shared_ptr<Probe> grandchild = std::make_shared<Probe>("grandchild");
};
} // namespace

TEST_F(Tree, ChildAddedToAnInitialisedParentGetsEverythingAtOnce)
{
    MusicalContext context;
    TransportState transport;
    auto pool = std::make_shared<BufferPool<float>>();
    root->setBufferPool(pool);
    root->init(2, 44100.0f);
    root->initContext(&context, &transport);
    root->setHasUI(true);

    // The grandchild joins before its parent has any settings, so adding the child to the root has
    // to carry them down two levels in a single call.
    child->addProcessBlock(grandchild);
    root->addProcessBlock(child);
    for (auto* b : {child.get(), grandchild.get()})
    {
        EXPECT_EQ(b->getNumChannels(), 2u);
        EXPECT_EQ(b->getSampleRate(), 44100.0f);
        EXPECT_EQ(b->getMusicalContext(), &context);
        EXPECT_EQ(b->getTransportState(), &transport);
        EXPECT_TRUE(b->getHasUI());
        EXPECT_EQ(b->getBufferPool(), pool);
    }
    // A later init on the root must reach the blocks that joined after the first one.
    root->init(1, 96000.0f);
    EXPECT_EQ(grandchild->getNumChannels(), 1u);
    EXPECT_EQ(grandchild->getSampleRate(), 96000.0f);
}

TEST_F(Tree, ClearRunsDeepestFirstAndHasUIReachesChildrenBeforeParents)
{
    child->addProcessBlock(grandchild);
    root->addProcessBlock(child);
    // Drops whatever linking the blocks may have logged, so the comparison sees the entries of
    // clear() alone.
    calls.clear();
    root->clear();
    EXPECT_EQ(calls, (std::vector<std::string>{"clear grandchild", "clear child", "clear root"}));

    calls.clear();
    root->setHasUI(false); // already false: every block still hears the hook
    EXPECT_EQ(calls,
              (std::vector<std::string>{"disappeared grandchild", "disappeared child", "disappeared root"}));
    calls.clear();
    root->setHasUI(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"appeared grandchild", "appeared child", "appeared root"}));
}

TEST_F(Tree, RepeatedOffsetStopsAtTheRoot)
{
    child->addProcessBlock(grandchild);
    root->addProcessBlock(child);
    // Differs from the offset the root holds, so it is stored and handed down to the grandchild.
    root->setBlockBufferOffset(64);
    EXPECT_EQ(grandchild->getBlockBufferOffset(), 64u);
    // A child whose offset differs is not reached when the root's is unchanged.
    child->setBlockBufferOffset(7);
    // The root compares the new value with its own 64 and stops there; it does not look at its
    // children. Both lower blocks therefore keep the 7 set on the child.
    root->setBlockBufferOffset(64);
    EXPECT_EQ(child->getBlockBufferOffset(), 7u);
    EXPECT_EQ(grandchild->getBlockBufferOffset(), 7u);
    // 128 is new to the root, so it travels down again and replaces the 7. A child set on its own
    // stays out of step only until the root's offset changes.
    root->setBlockBufferOffset(128);
    EXPECT_EQ(grandchild->getBlockBufferOffset(), 128u);
}

TEST_F(Tree, RemovedChildLeavesTheTreeAndThePool)
{
    auto pool = std::make_shared<BufferPool<float>>();
    root->setBufferPool(pool);
    child->addProcessBlock(grandchild);
    root->addProcessBlock(child);
    // Each of the three blocks registers with the pool itself, not just the root that was given
    // it.
    EXPECT_EQ(pool->listeners.size(), 3u);
    EXPECT_TRUE(root->removeProcessBlock(child.get()));
    // The child is no longer there, so a second removal reports false instead of failing.
    EXPECT_FALSE(root->removeProcessBlock(child.get()));
    EXPECT_TRUE(root->getChildren().empty());
    EXPECT_TRUE(root->getSubUsers().empty());
    // Only the root is left: removing the child also takes the grandchild out of the pool,
    // although those two stay linked to each other.
    EXPECT_EQ(pool->listeners.size(), 1u);
    EXPECT_EQ(child->getBufferPool(), nullptr);
    EXPECT_EQ(grandchild->getBufferPool(), nullptr);
}

TEST_F(Tree, BlockCallsReachEveryBlockThatTakesThemHoweverItJoined)
{
    // A branch joins the tree before its hooked block joins the branch, another one after; a branch
    // without one is not walked.
    auto early = std::make_shared<HookedProbe>("early");
    auto late = std::make_shared<HookedProbe>("late");
    auto plain = std::make_shared<Probe>("plain");
    // The child joins while nothing below it takes calls. Adding the hooked block afterwards has
    // to update the child and the root above it, whereas the grandchild arrives with its hooked
    // block already in place.
    root->addProcessBlock(child);
    child->addProcessBlock(early);
    grandchild->addProcessBlock(late);
    root->addProcessBlock(grandchild);
    root->addProcessBlock(plain);

    EXPECT_TRUE(root->branchTakesBlockCalls());
    EXPECT_TRUE(child->branchTakesBlockCalls());
    EXPECT_TRUE(grandchild->branchTakesBlockCalls());
    EXPECT_FALSE(plain->branchTakesBlockCalls());
    calls.clear();
    root->preProcess(64);
    root->postProcess(64);
    EXPECT_EQ(calls, (std::vector<std::string>{"pre early", "pre late", "post early", "post late"}));

    // A hooked block moved to a new tree takes its calls there too.
    EXPECT_TRUE(child->removeProcessBlock(early.get()));
    auto other = std::make_shared<Probe>("other");
    other->addProcessBlock(early);
    calls.clear();
    other->preProcess(64);
    EXPECT_EQ(calls, (std::vector<std::string>{"pre early"}));
    // The branch it left is walked without it; one marked after a later sibling still goes first.
    calls.clear();
    root->preProcess(64);
    EXPECT_EQ(calls, (std::vector<std::string>{"pre late"}));
    auto top = std::make_shared<Probe>("top");
    auto first = std::make_shared<Probe>("first");
    top->addProcessBlock(first);
    top->addProcessBlock(std::make_shared<HookedProbe>("second"));
    // Until now the first branch had no taker, while the second was one from the start. The walk
    // follows the order of the children, not the order in which they became takers.
    first->addProcessBlock(std::make_shared<HookedProbe>("first's"));
    calls.clear();
    top->postProcess(64);
    EXPECT_EQ(calls, (std::vector<std::string>{"post first's", "post second"}));
}

TEST_F(Tree, EachWalkCallsOnlyTheBlocksThatTakeItFromTheNearestTakerAbove)
{
    // root > [between > [pre, both > [post, pre below both]], post after]; `between` takes neither.
    auto between = std::make_shared<UndeclaredProbe>("between");
    auto pre = std::make_shared<PreOnlyProbe>("pre-only");
    auto both = std::make_shared<HookedProbe>("both");
    auto post = std::make_shared<PostOnlyProbe>("post-only");
    auto preBelowBoth = std::make_shared<PreOnlyProbe>("pre below both");
    auto postAfter = std::make_shared<PostOnlyProbe>("post after");
    root->addProcessBlock(between);
    between->addProcessBlock(pre);
    between->addProcessBlock(both);
    both->addProcessBlock(post);
    both->addProcessBlock(preBelowBoth);
    root->addProcessBlock(postAfter);

    // The two calls are tracked separately, and for a whole branch as well as for the block
    // itself: `between` has a branch that takes preProcess but does not take it itself.
    EXPECT_TRUE(root->branchTakesPreProcess());
    EXPECT_TRUE(root->branchTakesPostProcess());
    EXPECT_TRUE(between->branchTakesPreProcess());
    EXPECT_FALSE(pre->branchTakesPostProcess());
    EXPECT_FALSE(post->branchTakesPreProcess());
    EXPECT_FALSE(postAfter->branchTakesPreProcess());
    EXPECT_TRUE(pre->takesOwnPreProcess());
    EXPECT_FALSE(pre->takesOwnPostProcess());
    EXPECT_FALSE(between->takesOwnPreProcess());

    calls.clear();
    root->preProcess(64);
    // No "entered between" appears, so the walk went straight from the root to the takers beneath
    // that block.
    EXPECT_EQ(calls, (std::vector<std::string>{"pre pre-only", "pre both", "pre pre below both"}));
    calls.clear();
    root->postProcess(64);
    EXPECT_EQ(calls, (std::vector<std::string>{"post both", "post post-only", "post post after"}));

    // A block that takes neither, called on its own, still calls what it reaches.
    calls.clear();
    // A direct call runs the override whatever was declared, so its own entry comes first and the
    // base method then reaches the takers below.
    between->preProcess(64);
    EXPECT_EQ(calls, (std::vector<std::string>{"entered between", "pre pre-only", "pre both",
                                               "pre pre below both"}));
    // Removed: the walk no longer reaches its branch.
    EXPECT_TRUE(between->removeProcessBlock(both.get()));
    calls.clear();
    root->preProcess(64);
    root->postProcess(64);
    // Taking out `both` also removes the two blocks under it, which leaves one taker for each
    // walk.
    EXPECT_EQ(calls, (std::vector<std::string>{"pre pre-only", "post post after"}));
}

// The increment is 1000 / (time in ms * rate), the step per sample of a ramp from 0 to 1, with 1
// as its ceiling. 10 ms at 48 kHz is 480 samples, so 1/480. Buffer times below 0.01 ms count as
// 0.01 ms: at 48 kHz that gives 2.08, capped to 1, and at 192 kHz 0.52. A constant 0 gives 1 at
// either rate. The huge time overflows float when multiplied by the rate, and dividing by infinity
// gives 0.
TEST(GetIncrementFor, Table)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        std::string name;
        float rate;
        bool asBuffer;
        float time;
        float expected;
        float tolerance;
    } rows[] = {
        {"constant 0 -> 1", 48000.0f, false, 0.0f, 1.0f, 0.0f},
        {"constant 10 ms", 48000.0f, false, 10.0f, 1000.0f / 480000.0f, 1e-7f},
        {"negative constant counts as 0.01 ms", 48000.0f, false, -5.0f, 1.0f, 0.0f},
        {"buffer 10 ms", 48000.0f, true, 10.0f, 1000.0f / 480000.0f, 1e-7f},
        {"buffer 0 ms at 48 kHz", 48000.0f, true, 0.0f, 1.0f, 0.0f},
        {"constant 0 at 192 kHz", 192000.0f, false, 0.0f, 1.0f, 0.0f},
        {"buffer 0 ms at 192 kHz", 192000.0f, true, 0.0f, 100000.0f / 192000.0f, 1e-6f},
        {"buffer negative at 192 kHz", 192000.0f, true, -1.0f, 100000.0f / 192000.0f, 1e-6f},
        {"huge buffer", 48000.0f, true, 1e38f, 0.0f, 1e-30f},
        {"infinite buffer", 48000.0f, true, inf, 0.0f, 1e-30f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Probe block("b");
        block.init(2, row.rate);
        std::vector<float> times(16, row.time);
        BlockParameter<Requirement::Mandatory> p;
        p.value = row.time;
        if (row.asBuffer)
            p.buffer = times.data();
        // An increment is never negative, so a slot that was not written keeps its -1 and fails
        // the check below.
        std::vector<float> out(16, -1.0f);
        block.getIncrementFor(p, out.data(), 0, 16);
        for (float v : out)
        {
            ASSERT_FALSE(std::isnan(v));
            ASSERT_GE(v, 0.0f);
            ASSERT_NEAR(v, row.expected, row.tolerance);
        }
    }
}

TEST(GetIncrementFor, PerChannelBuffersHonourTheOffset)
{
    Probe block("b");
    block.init(2, 1000.0f);
    // The 99s lie before the offset and would show up in the result if it were ignored. The two
    // channels differ by a factor of ten, so reading the wrong one shows too.
    std::vector<float> left = {99.0f, 99.0f, 10.0f, 20.0f};
    std::vector<float> right = {99.0f, 99.0f, 100.0f, 200.0f};
    float* channels[] = {left.data(), right.data()};
    BlockParameter<Requirement::Mandatory> p;
    p.buffer = left.data(); // per-channel buffers win
    p.channelBuffers = channels;
    p.offset = 2;
    float out[2];
    // Channel 1 with offset 2 reads 100 and 200. At 1000 Hz the increment is 1 / time, so 0.01 and
    // 0.005, written from out[0] on: the offset applies to the input only.
    block.getIncrementFor(p, out, 1, 2);
    EXPECT_FLOAT_EQ(out[0], 1000.0f / (100.0f * 1000.0f));
    EXPECT_FLOAT_EQ(out[1], 1000.0f / (200.0f * 1000.0f));
}

TEST(ProcessBlockContainer, RunsTheDefaultRangeOrTheGivenOne)
{
    Probe block("b");
    block.init(2, 48000.0f);
    BlockDataWithInOut data;
    // Takes the addresses of the data and the block, so both have to outlive the container.
    ProcessBlockContainer<BlockDataWithInOut> container(&data, &block);

    std::vector<float> mono = {1.0f, 1.0f, 1.0f};
    BlockBus single;
    single.buffer = mono.data();
    single.offset = 1;
    // The block has two channels, but a second pass over the same buffer would turn the 2s into
    // 4s. With offset 1 and two samples, the first sample stays 1.
    container.process(single, 2, std::nullopt);
    EXPECT_EQ(block.visited, (std::vector<unsigned long>{0})) << "a single-buffer bus runs channel 0 alone";
    EXPECT_EQ(mono, (std::vector<float>{1.0f, 2.0f, 2.0f}));

    std::vector<float> l(4, 1.0f), r(4, 1.0f);
    float* channels[] = {l.data(), r.data()};
    BlockBus stereo;
    stereo.channelBuffers = channels;
    block.visited.clear();
    container.process(stereo, 4, std::nullopt);
    EXPECT_EQ(block.visited, (std::vector<unsigned long>{0, 1}));
    block.visited.clear();
    // Both ends are included, and the third argument makes the range run backwards.
    container.process(stereo, 4, Range<unsigned long>{0, 1, true});
    EXPECT_EQ(block.visited, (std::vector<unsigned long>{1, 0}));

    container.setSampleOffset(32);
    EXPECT_EQ(block.getBlockBufferOffset(), 32u);
}

TEST(ProcessBlockContainer, BlockWithZeroChannelsProcessesNothing)
{
    Probe block("b");
    BlockDataWithInOut data;
    ProcessBlockContainer<BlockDataWithInOut> container(&data, &block);
    // Visiting channel 0 would write through this null pointer, so an empty range is the only way
    // through. The block has had no init and has no channels yet.
    float* channels[] = {nullptr};
    BlockBus bus;
    bus.channelBuffers = channels;
    container.process(bus, 16, std::nullopt); // {0, ULONG_MAX}: empty
    EXPECT_TRUE(block.visited.empty());
}

TEST(ValueContainer, ReadingRule)
{
    std::vector<float> shared = {1, 2, 3}, ch0 = {4, 5, 6}, ch1 = {7, 8, 9};
    float* channels[] = {ch0.data(), ch1.data()};
    ValueContainer v;
    EXPECT_TRUE(v.isConstant());
    EXPECT_EQ(v.channelData(0), nullptr);
    v.buffer = shared.data();
    v.offset = 1;
    // A shared buffer serves whichever channel is asked for, and the offset is added to it just as
    // to a per-channel one.
    EXPECT_EQ(v.channelData(1), shared.data() + 1);
    v.channelBuffers = channels;
    EXPECT_EQ(v.channelData(1), ch1.data() + 1) << "per-channel buffers win";
}
