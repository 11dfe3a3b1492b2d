/*
 * Exercises DSPCore through a small product core whose child block, values and listener write what
 * happens to them into one shared log. Tests call init, change values or load state, and drive
 * blocks by calling preProcess and then postProcess, often without process between them. They
 * check the order of those calls, when clears, pool rebuilds and ramps take place, what a listener
 * is sent, and when a block may go through playAtRest instead. The log is reached through a global
 * pointer, so it has to be set before and reset after its use.
 */
#include "dsp/framework/DSPCore.h"
#include "dsp/framework/BlockDataPlaceholder.h"
#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/ChoiceParameter.h"
#include "dsp/framework/ContinuousParameterValue.h"
#include "dsp/framework/DestinationParameter.h"
#include "dsp/framework/DiscreteParameterValue.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/FractionParameter.h"
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/ProcessBlockTemplate.h"
#include "dsp/framework/RandomManager.h"
#include "dsp/framework/StringArrayParameter.h"
#include "dsp/framework/StringParameter.h"
#include "dsp/framework/UIParameter.h"
#include "plugin/model/PresetManager.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
// The values are places in the parameter list and also the ids the listener gets: Logged is 9, so
// its snapshot is logged as "snapshot 9". Count comes last and equals 11, the number of parameters
// makeList adds, so a new entry goes before it and needs a parameter of its own there.
enum Index : unsigned long
{
    DryWet,
    Feedback,
    Mode,
    Destination,
    Switch,
    Division,
    Name,
    Chain,
    Visualizer,
    Logged,
    Internal,
    Count
};

Nullable<unsigned long> at(unsigned long i)
{
    return Nullable<unsigned long>(i);
}

// Points at the log of the running test, or is null, in which case logCall drops the text. A test
// that aims it at a local vector has to set it back to null before that vector goes away.
std::vector<std::string>* callLog = nullptr;
void logCall(const std::string& s)
{
    if (callLog != nullptr) callLog->push_back(s);
}

std::vector<StringArrayParameter::Value> chainItems()
{
    return {{at(0), "Delay"}, {at(1), "Gate"}, {at(2), "Crush"}};
}

// `slots` beyond Count leave places for parameters added later.
std::shared_ptr<ParameterList> makeList(unsigned long slots = Count)
{
    auto list = std::make_shared<ParameterList>(slots);
    list->addParameter(std::make_unique<FloatParameter>(
        at(DryWet), "DryWet", 0.5f, FloatParameterAttributes(0, 1, ParameterUnit::Percent)));
    list->addParameter(std::make_unique<FloatParameter>(
        at(Feedback), "Feedback", 0.3f, FloatParameterAttributes(0, 1, ParameterUnit::Percent)));
    list->addParameter(
        std::make_unique<ChoiceParameter>(at(Mode), "Mode", 1, ChoiceParameterAttributes({"A", "B", "C"})));
    list->addParameter(std::make_unique<DestinationParameter>(at(Destination), "Destination"));
    list->addParameter(
        std::make_unique<BoolParameter>(at(Switch), "Switch", true, BoolParameterAttributes()));
    // The steps of Division are the ratios 0.125, 0.25 and 0.5 at places 0, 1 and 2. A shown ratio
    // is published as its place, so 0.5 reaches the listener as 2.
    list->addParameter(std::make_unique<FractionParameter>(
        at(Division), "Division", Fraction{1, 4, 0.25f},
        FractionParameterAttributes({{1, 8, 0.125f}, {1, 4, 0.25f}, {1, 2, 0.5f}}, false)));
    list->addParameter(std::make_unique<StringParameter>(at(Name), "Name", "init"));
    list->addParameter(std::make_unique<StringArrayParameter>(at(Chain), "Chain", chainItems(),
                                                              std::vector{chainItems()[2]}));
    list->addParameter(std::make_unique<UIParameter>(at(Visualizer), "Visualizer"));
    // The modulatable parameters that the pool test counts are DryWet, Feedback and Division.
    // Logged, with its discrete value type, and Internal, which is no host parameter, are not
    // among them and add no buffer array of their own.
    FloatParameterAttributes discrete(0, 10, ParameterUnit::None);
    discrete.valueType = ParameterValueType::Discrete;
    list->addParameter(std::make_unique<FloatParameter>(at(Logged), "Logged", 2.0f, discrete));
    FloatParameterAttributes internal(0, 1, ParameterUnit::None);
    internal.isHostParameter = false;
    list->addParameter(std::make_unique<FloatParameter>(at(Internal), "Internal", 0.75f, internal));
    return list;
}

// The child of TestCore. It does no audio work, but the calls the core passes down the tree leave
// lines in the log, which lets tests place a clear, a pool rebuild or a block call relative to the
// values and the listener.
class LogBlock : public ProcessBlockTemplate<BlockDataPlaceholder>
{
public:
    LogBlock() { takesBlockCalls(); }
    WorkBufCount requiredWorkBufCount() const override { return {1, 1}; }
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    void processBlock(BlockDataPlaceholder&, unsigned long, Range<unsigned long>) override {}
    void preProcess(unsigned long n) override { logCall("child pre"); }
    void postProcess(unsigned long n) override { logCall("child post"); }
    void clearBlock() override { logCall("clear"); }
    void bufferPoolWillReset() override { logCall("pool rebuild"); }
};

// A value that only says when it is driven, with a record to show.
class LoggingValue : public DiscreteParameterValue
{
public:
    LoggingValue() : DiscreteParameterValue(2.0f) {}
    void process(unsigned long) override { logCall("ramp"); }
    void postProcess(unsigned long) override { logCall("value post"); }
    // Reports itself as not settled, so the core has to run it in each block; a settled value
    // would be left out and "ramp" would be missing from the log.
    bool isSettled() const override { return false; }
    // Hands out a record apart from the value itself, so a test can fill it by hand and see that
    // this record is what gets published for the parameter.
    VisualizableValue* getModulatedValue() override { return &shown; }
    VisualizableValue shown;
};

class TestCore : public DSPCore
{
public:
    explicit TestCore(std::shared_ptr<ParameterList> list) : DSPCore(std::move(list), properties())
    {
        addProcessBlock(child);
    }
    static PluginProperties properties()
    {
        PluginProperties p;
        p.productId = "test";
        p.presetExtension = "tst";
        return p;
    }
    WorkBufCount requiredWorkBufCount() const override { return {1, 2}; }
    void process(unsigned long, unsigned long) override {}
    void stringParameterChanged(Nullable<unsigned long> id, std::string value) override
    {
        logCall("core text " + value);
    }
    void stringArrayParameterChanged(Nullable<unsigned long>, StringArrayValues values) override
    {
        logCall("core array " + std::to_string(values.size()));
    }
    std::shared_ptr<LogBlock> child = std::make_shared<LogBlock>();
};

// Keeps what the core sends in two forms: log lines for tests about order, counters and the last
// values for tests about content. An entry without an id is recorded as 999, far beyond the places
// used here. The core pointer serves to check that isLoadingState holds during onStateLoaded;
// without it the line lacks " while loading".
struct RecordingListener : DSPCore::Listener
{
    explicit RecordingListener(TestCore* c = nullptr) : core(c) {}
    void onStateLoaded() override
    {
        logCall(std::string("listener state loaded") +
                (core && core->isLoadingState() ? " while loading" : ""));
    }
    void setParameterValue(Nullable<unsigned long> id, float value) override
    {
        sets.push_back({id.value_or(999), value});
    }
    void stringParameterChanged(Nullable<unsigned long>, std::string value) override
    {
        logCall("listener text " + value);
    }
    void stringArrayParameterChanged(Nullable<unsigned long>, DSPCore::StringArrayValues values) override
    {
        logCall("listener array " + std::to_string(values.size()));
    }
    void visualizableValueChanged(Nullable<unsigned long> id, float* values, unsigned long count, float,
                                  float, float) override
    {
        ++snapshots;
        lastSnapshot.assign(values, values + count);
        logCall("snapshot " + std::to_string(id.value_or(999)));
    }
    void visualisationEnded(Nullable<unsigned long> id) override
    {
        ++ends;
        logCall("ended " + std::to_string(id.value_or(999)));
    }
    TestCore* core;
    std::vector<std::pair<unsigned long, float>> sets;
    std::vector<float> lastSnapshot;
    int snapshots = 0;
    int ends = 0;
};

// The order of the members matters: the list has to exist before the core that is built on it, and
// on the way out the core goes first, while the list and the log still stand. SetUp runs after the
// members are built, so nothing the construction does is in the log.
struct Core : ::testing::Test
{
    void SetUp() override { callLog = &log; }
    void TearDown() override { callLog = nullptr; }
    void block(unsigned long n = 64)
    {
        core.preProcess(n);
        core.postProcess(n);
    }
    Parameter& param(unsigned long i) { return *core.getParameterAt(i); }

    std::vector<std::string> log;
    std::shared_ptr<ParameterList> list = makeList();
    TestCore core{list};
};
} // namespace

// The list is changed before the core is made (DryWet from 0.5 to 1, the chain from one item to
// three), so the checks hold only if building the core puts the defaults back. That reset must
// leave no undo step, and the core must have made itself the listener of the history, the random
// manager, the presets and the text parameters.
TEST(DSPCoreConstruction, LeavesEveryParameterAtItsDefaultWithAnEmptyHistory)
{
    auto list = makeList();
    // Values set before the core exists (no history yet: set directly) are reset by the default preset.
    for (auto* p : list->parameters)
        p->setValue(p->maxValue);
    list->stringParameters[0]->setValue("changed");
    list->stringArrayParameters[0]->setValues(chainItems());

    TestCore core(list);
    for (auto* p : list->parameters)
        EXPECT_EQ(p->getRawValue(), p->clamp(p->defaultValue)) << p->ID;
    EXPECT_EQ(list->stringParameters[0]->value, "init");
    EXPECT_EQ(list->stringArrayParameters[0]->valueTexts, (std::vector<std::string>{"Crush"}));
    EXPECT_EQ(core.getHistoryManager()->getStepCount(), 0);
    EXPECT_EQ(core.getHistoryManager()->getPosition(), 0);
    EXPECT_EQ(core.getHistoryManager()->getListener(), &core);
    EXPECT_EQ(core.getRandomManager()->stateListener, &core);
    EXPECT_EQ(core.getRandomManager()->getParameterList(), list);
    EXPECT_EQ(list->getHistoryManager(), core.getHistoryManager());
    EXPECT_EQ(list->stringParameters[0]->listener, &core);
    EXPECT_EQ(list->stringArrayParameters[0]->listener, &core);

    PresetManager& presets = *core.getPresetManager();
    ASSERT_EQ(presets.banks.size(), 3u);
    const std::pair<const char*, int> banks[] = {{"All", 0}, {"User", 1}, {"Favorites", 2}};
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(presets.banks[i]->name, banks[i].first);
        EXPECT_EQ(presets.banks[i]->index, banks[i].second);
    }
    ASSERT_EQ(presets.factoryPresets.size(), 1u);
    EXPECT_EQ(presets.currentPreset, presets.factoryPresets[0].get());
    EXPECT_EQ(presets.currentPreset->name, "Default");
    EXPECT_EQ(presets.currentPreset->type, Preset::BuiltIn);
    EXPECT_EQ(presets.selectedBank, presets.banks[0].get());
    EXPECT_EQ(presets.stateListener, &core);
    EXPECT_EQ(presets.extension, "tst");

    // The clear asked for by the default preset happens at the start of the first block, before the
    // children run.
    std::vector<std::string> log;
    callLog = &log;
    // No init has run here, so the clear is still waiting when the first block starts; the next
    // test shows init doing it instead. The count at the end makes sure that postProcess does not
    // clear again.
    EXPECT_TRUE(core.isClearRequested());
    core.preProcess(32);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "clear");
    EXPECT_FALSE(core.isClearRequested());
    core.postProcess(32);
    EXPECT_EQ(std::count(log.begin(), log.end(), "clear"), 1);
    callLog = nullptr;
}

// A clear asked for before the tree runs (the default preset's at construction, a state loaded before a
// prepare) is done by init, on the message thread; one asked for after init but before any block finds
// nothing to forget, and the first block does none. Once the tree has run, the next block clears.
TEST(DSPCoreClears, AskedForBeforeTheTreeRunsTheyAreDoneByInit)
{
    enum Step
    {
        Init,
        Load,
        Block
    };
    // The log is emptied before every step, so the last step alone is compared. In "load between
    // two inits" the second init does the clear and the third has none left to do, which is why an
    // empty list is expected there.
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> expected; // what the last step logs
    } cases[] = {
        {"construction, then init", {Init}, {"clear"}},
        {"construction, init, first block", {Init, Block}, {"child pre", "child post"}},
        {"load before init", {Init, Load, Init}, {"clear"}},
        {"load between init and the first block", {Init, Load, Block}, {"child pre", "child post"}},
        {"load between two inits", {Init, Load, Init, Init}, {}},
        {"load after a block", {Init, Block, Load, Block}, {"clear", "child pre", "child post"}},
        {"load after a block, then init", {Init, Block, Load, Init}, {"clear"}},
        {"load after a block, then two blocks",
         {Init, Block, Load, Block, Block},
         {"child pre", "child post"}},
        {"block after a block", {Init, Block, Block}, {"child pre", "child post"}},
    };
    std::vector<std::string> log;
    callLog = &log;
    for (const auto& c : cases)
    {
        TestCore core(makeList());
        for (const Step step : c.steps)
        {
            log.clear();
            if (step == Init) core.init(2, 48000.0f);
            if (step == Load) core.onStateLoaded(true, false);
            if (step == Block)
            {
                core.preProcess(64);
                core.postProcess(64);
            }
        }
        std::erase(log, "pool rebuild");
        EXPECT_EQ(log, c.expected) << c.name;
        EXPECT_FALSE(core.isClearRequested()) << c.name;
    }
    callLog = nullptr;
}

// Built by init itself, while nothing processes: the first block has nothing left to allocate.
TEST_F(Core, InitBuildsThePoolForTheTreeAndTheModulatableParameters)
{
    core.init(2, 48000.0f);
    const auto pool = core.getBufferPool();
    EXPECT_FALSE(pool->isRebuildRequested());
    // Own {1, 2} plus the largest subtree (the child {1, 1}, the list's values {0, 1}), plus one array for
    // each modulatable parameter.
    EXPECT_EQ(pool->singles.all.size(), 2u);
    EXPECT_EQ(pool->arrays.all.size(), 3u + list->modulatableParameters.size());
    EXPECT_EQ(list->modulatableParameters.size(), 3u); // DryWet, Feedback, Division
    EXPECT_EQ(pool->builtChannels, 2u);
    EXPECT_EQ(core.getNumChannels(), 2u);

    const auto* firstArray = pool->arrays.all[0].get();
    const auto* firstSingle = pool->singles.all[0].get();
    core.init(2, 48000.0f);
    block();
    EXPECT_EQ(pool->arrays.all[0].get(), firstArray);
    EXPECT_EQ(pool->singles.all[0].get(), firstSingle);

    // The bus arrays follow the channel count.
    core.inputBuses.resize(1);
    // The buses are resized before init, because init is what gives each bus its channel count;
    // the pool follows the same count of 3.
    core.outputBuses.resize(2);
    core.init(3, 44100.0f);
    EXPECT_EQ(core.inputBuses[0].count, 3u);
    EXPECT_EQ(core.outputBuses[1].count, 3u);
    EXPECT_EQ(pool->builtChannels, 3u);
}

// A host's short blocks borrow buffers as short as they are, one after the other in memory, instead of the
// first lines of buffers far longer; an announcement below a short block's floor, or beyond the pool's
// longest buffer, is held to the range.
TEST_F(Core, ThePoolIsSizedToTheAnnouncedBlock)
{
    // Each pair is the announced size and the size the pool must end with. 1 and 63 are raised to
    // 64, kPoolBufferSize + 1 comes down to kPoolBufferSize, and the rest pass unchanged. All run
    // on one core, so the pool has to shrink from 3000 to 64 as well as grow.
    const std::pair<unsigned long, unsigned long> cases[] = {
        {64, 64}, {128, 128}, {512, 512}, {3000, 3000}, {1, DSPCore::kMinimumBlockSize},
        {DSPCore::kMinimumBlockSize - 1, DSPCore::kMinimumBlockSize}, {kPoolBufferSize + 1, kPoolBufferSize},
    };
    EXPECT_EQ(DSPCore::kMinimumBlockSize, 64u);
    for (const auto& [announced, expected] : cases)
    {
        core.setMaximumBlockSize(announced);
        core.init(2, 48000.0f);
        EXPECT_EQ(core.getMaximumBlockSize(), expected) << announced;
        const auto pool = core.getBufferPool();
        EXPECT_EQ(pool->getBufferSize(), expected) << announced;
        // Singles lie on whole lines right after each other.
        const std::size_t stride = (expected + 15) / 16 * 16;
        // The stride is the size rounded up to a multiple of 16 samples: 64 stays 64, while 3000
        // becomes 3015 / 16 = 188 whole lines, 3008 samples. Two singles are needed to measure it.
        ASSERT_GE(pool->singles.all.size(), 2u);
        EXPECT_EQ(pool->singles.all[1]->data, pool->singles.all[0]->data + stride) << announced;
        block(expected);
    }
}

// Fixes the whole order of a block that has a clear pending: the clear, the child's start, the
// value's run, the snapshot, the child's end and the value's end. A child therefore cannot count
// on this block's values having run when its preProcess is called.
TEST_F(Core, SubBlockOrder)
{
    core.init(2, 48000.0f);
    // One value with a visible record and a logging value holder.
    auto& logged = param(Logged);
    auto holder = std::make_unique<LoggingValue>();
    LoggingValue* value = holder.get();
    logged.parameterValue = std::move(holder);
    // The entry carries the id of Logged, and its own record stays unused: what goes out is the
    // record the value gives through getModulatedValue.
    Visualizable shownByLogged;
    shownByLogged.id = at(Logged);
    value->shown.state = VisualizableValue::kShown;
    value->shown.changed = true;
    value->shown.setChannelCount(1);
    list->onVisualizationStarted(&shownByLogged);
    RecordingListener listener;
    core.setListener(&listener);

    log.clear();
    core.init(2, 48000.0f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "pool rebuild"), 1); // by init, not by the block
    block(); // run since the last clear: a state load has something to forget
    // The block above has already published the record and so used up the mark; without setting it
    // again there would be no snapshot in the log.
    value->shown.changed = true;
    core.onStateLoaded(true, false);
    log.clear();
    core.preProcess(64);
    core.postProcess(64);
    EXPECT_EQ(log, (std::vector<std::string>{"clear", "child pre", "ramp", "snapshot 9", "child post",
                                             "value post"}));
    // The listener is a local and the core outlives it, so the pointer is taken back before the
    // listener goes; the same holds for the other tests that attach one.
    core.setListener(nullptr);
}

// A modulated value becomes shown when it is read through getValue while an editor is present.
// Until a listener is attached its changed mark stays set; with one attached, the next read and
// block send a single snapshot, and the block after the end of modulation reports the end.
TEST_F(Core, ShownValuesReachTheListenerOnlyOnceOneIsAttached)
{
    core.setHasUI(true);
    core.init(2, 48000.0f);
    auto* value = dynamic_cast<ContinuousParameterValue*>(param(DryWet).parameterValue.get());
    value->startModulation(true);
    block();
    value->getValue(0); // shown from now on
    block();
    EXPECT_TRUE(list->visualizedValues.contains(value));
    EXPECT_TRUE(value->value.changed.load()); // nothing sent: no listener

    RecordingListener listener;
    core.setListener(&listener);
    core.preProcess(64);
    value->getValue(0);
    core.postProcess(64);
    EXPECT_EQ(listener.snapshots, 1);
    EXPECT_EQ(listener.lastSnapshot, (std::vector<float>{0.5f}));

    value->endModulation();
    block();
    EXPECT_EQ(listener.ends, 1);
    EXPECT_FALSE(list->visualizedValues.contains(value));
    core.setListener(nullptr);
}

// Publishing follows the changed mark: one snapshot for each time it is set, none for a block
// without it, with as many values as the record has channels. For three channels the first
// snapshot is -1, -0.75 and -0.5, the second -1, -0.75 and 7.
TEST_F(Core, AShownValueIsPublishedOnceAfterEachWrite)
{
    core.init(2, 48000.0f);
    RecordingListener listener;
    core.setListener(&listener);
    for (unsigned long channels : {1ul, 2ul, 3ul, 5ul})
    {
        SCOPED_TRACE(channels);
        Visualizable shown;
        shown.value.setChannelCount(channels);
        shown.value.state = VisualizableValue::kShown;
        std::vector<float> written;
        for (unsigned long c = 0; c < channels; ++c)
            written.push_back(0.25f * static_cast<float>(c) - 1.0f);
        std::copy(written.begin(), written.end(), shown.value.values.begin());
        shown.value.changed = true;
        list->onVisualizationStarted(&shown);
        listener.snapshots = 0;

        block();
        EXPECT_EQ(listener.snapshots, 1);
        EXPECT_EQ(listener.lastSnapshot, written);
        block(); // nothing written
        EXPECT_EQ(listener.snapshots, 1);

        shown.value.values[channels - 1] = written.back() = 7.0f;
        shown.value.changed = true;
        block();
        EXPECT_EQ(listener.snapshots, 2);
        EXPECT_EQ(listener.lastSnapshot, written);
        // The entry is registered by address and is made anew in each turn of the loop, so it has
        // to be taken out before it goes out of scope.
        list->onVisualizationEnded(&shown);
    }
    core.setListener(nullptr);
}

TEST_F(Core, EachShownValueGoesOutUnderItsOwnIdAsTheSetChanges)
{
    // Entries of every kind, started and ended between blocks so that they move places in the set: each one
    // published must be its own (an entry without an id, one under a parameter without a value, one under a
    // value's own record), never the one that held its place before.
    struct Published : RecordingListener
    {
        void visualizableValueChanged(Nullable<unsigned long> id, float* values, unsigned long count, float,
                                      float, float) override
        {
            seen.push_back({id.value_or(999), std::vector<float>(values, values + count)});
        }
        std::vector<std::pair<unsigned long, std::vector<float>>> seen;
    } listener;
    core.init(2, 48000.0f);
    core.setListener(&listener);
    auto* dryWet = dynamic_cast<ContinuousParameterValue*>(param(DryWet).parameterValue.get());
    ASSERT_NE(dryWet, nullptr);
    Visualizable plain, underName, underDryWet;
    underName.id = at(Name);
    underDryWet.id = at(DryWet);
    // Fills a record and marks it as shown and changed. A later call with fewer values also
    // shrinks the record, as happens to underName, which goes from two channels to one.
    const auto show = [](VisualizableValue& shown, std::vector<float> values)
    {
        shown.setChannelCount(values.size());
        std::copy(values.begin(), values.end(), shown.values.begin());
        shown.state = VisualizableValue::kShown;
        shown.changed = true;
    };
    using Seen = std::vector<std::pair<unsigned long, std::vector<float>>>;
    // Makes the change, runs one block and returns what was sent in that block alone. The result
    // is sorted because entries change places in the set as others leave, and the order of
    // delivery is not what is tested; entries without an id come last as 999.
    const auto publishedBy = [&](const std::function<void()>& change)
    {
        change();
        listener.seen.clear();
        block();
        std::sort(listener.seen.begin(), listener.seen.end());
        return listener.seen;
    };

    EXPECT_EQ(publishedBy(
                  [&]
                  {
                      show(plain.value, {1.0f});
                      show(underName.value, {2.0f, 3.0f});
                      show(dryWet->value, {4.0f});
                      show(underDryWet.value, {5.0f}); // not shown: the value's own record is
                      for (Visualizable* v : {&plain, &underName, &underDryWet})
                          list->onVisualizationStarted(v);
                  }),
              (Seen{{DryWet, {4.0f}}, {Name, {2.0f, 3.0f}}, {999, {1.0f}}}));
    EXPECT_EQ(publishedBy(
                  [&]
                  {
                      list->onVisualizationEnded(&plain); // the last entry takes its place
                      show(underName.value, {6.0f});
                      show(dryWet->value, {7.0f, 8.0f});
                  }),
              (Seen{{DryWet, {7.0f, 8.0f}}, {Name, {6.0f}}}));
    EXPECT_EQ(publishedBy(
                  [&]
                  {
                      list->onVisualizationEnded(&underName);
                      list->onVisualizationStarted(&plain);
                      show(plain.value, {9.0f});
                      show(dryWet->value, {10.0f});
                  }),
              (Seen{{DryWet, {10.0f}}, {999, {9.0f}}}));
    for (Visualizable* v : {&plain, &underDryWet})
        list->onVisualizationEnded(v);
    core.setListener(nullptr);
}

TEST(DSPCoreShownValues, AnEntryUnderAPlaceFilledLaterShowsItsParameter)
{
    // Shown under an index whose place is empty, an entry publishes its own record; once a parameter takes
    // the place, the record its parameter's value shows.
    auto list = makeList(Count + 1);
    TestCore core(list);
    core.init(2, 48000.0f);
    RecordingListener listener;
    core.setListener(&listener);
    Visualizable entry;
    entry.id = at(Count);
    entry.value.setChannelCount(1);
    entry.value.values[0] = 1.0f;
    entry.value.state = VisualizableValue::kShown;
    entry.value.changed = true;
    list->onVisualizationStarted(&entry);
    core.preProcess(64);
    core.postProcess(64);
    EXPECT_EQ(listener.lastSnapshot, (std::vector<float>{1.0f}));

    // The parameter arrives after init, while the entry for its id is already in the set; from the
    // next block on the core has to find it by that id.
    list->addParameter(std::make_unique<FloatParameter>(at(Count), "Later", 0.5f,
                                                        FloatParameterAttributes(0, 1, ParameterUnit::None)));
    VisualizableValue* shown = core.getParameterAt(Count)->parameterValue->getModulatedValue();
    ASSERT_NE(shown, nullptr);
    shown->setChannelCount(1);
    shown->values[0] = 2.0f;
    shown->state = VisualizableValue::kShown;
    shown->changed = true;
    // The entry's own record is marked too and still holds 1. Exactly one more snapshot, with 2,
    // shows that it is no longer the one published.
    entry.value.changed = true;
    core.preProcess(64);
    core.postProcess(64);
    EXPECT_EQ(listener.snapshots, 2);
    EXPECT_EQ(listener.lastSnapshot, (std::vector<float>{2.0f}));
    list->onVisualizationEnded(&entry);
    core.setListener(nullptr);
}

TEST_F(Core, AParameterPublishesWhatItsCurrentValueShows)
{
    // A stepped parameter's shown record holds values; it publishes their steps.
    core.init(2, 48000.0f);
    RecordingListener listener;
    core.setListener(&listener);
    Parameter& division = param(Division);
    // Gives Division a new value whose record holds the ratios in lastValues, while values is left
    // alone, so the published steps must come from lastValues. 0.5 gives 2, and 0.125 with 0.25
    // gives 0 and 1.
    const auto showVia = [&](std::vector<float> values)
    {
        auto value = std::make_unique<LoggingValue>();
        LoggingValue* raw = value.get();
        division.parameterValue = std::move(value);
        raw->shown.setChannelCount(values.size());
        std::copy(values.begin(), values.end(), raw->shown.lastValues.begin());
        raw->shown.state = VisualizableValue::kShown;
        raw->shown.changed = true;
        return raw;
    };
    Visualizable byDivision;
    byDivision.id = at(Division);
    list->onVisualizationStarted(&byDivision);

    showVia({0.5f});
    block();
    EXPECT_EQ(listener.snapshots, 1);
    EXPECT_EQ(listener.lastSnapshot, (std::vector<float>{2.0f}));
    block();
    EXPECT_EQ(listener.snapshots, 1);

    // Another value takes the parameter's place: its own record is the one shown.
    // The first stays alive, so the second cannot take its address.
    std::unique_ptr<ParameterValue> first = std::move(division.parameterValue);
    showVia({0.125f, 0.25f});
    block();
    EXPECT_EQ(listener.snapshots, 2);
    EXPECT_EQ(listener.lastSnapshot, (std::vector<float>{0.0f, 1.0f}));

    list->onVisualizationEnded(&byDivision);
    core.setListener(nullptr);
}

TEST_F(Core, AModulatedSteppedParameterPublishesItsSteps)
{
    // In the engine a parameter's value is its own shown record: the published values are still the
    // parameter's steps, not the ratios the routes wrote.
    callLog = nullptr;
    core.setHasUI(true);
    core.init(2, 48000.0f);
    RecordingListener listener;
    core.setListener(&listener);
    auto* division = dynamic_cast<ContinuousParameterValue*>(param(Division).parameterValue.get());
    ASSERT_NE(division, nullptr);
    std::thread([&] { division->startModulation(false); }).join();
    // 0.5 is the third ratio, so step 2. 0 matches no ratio and lies below the smallest, 0.125, so
    // it is shown as step 0.
    const float ratios[] = {0.5f, 0.0f};
    const float steps[] = {2.0f, 0.0f};
    for (std::size_t i = 0; i < std::size(ratios); ++i)
    {
        core.preProcess(64);
        // The write sits inside the block: the buffer is asked for after preProcess, filled for
        // all 64 samples, reported as written, and published before postProcess. The snapshot
        // counter is reset just before that last call, so the one snapshot counted comes from
        // postProcess.
        const ValueContainer written = division->getValueToModulate(0);
        ASSERT_NE(written.buffer, nullptr);
        std::fill_n(written.buffer, 64, ratios[i]);
        division->modulationWritten(0);
        division->publishModulation();
        listener.snapshots = 0;
        core.postProcess(64);
        ASSERT_EQ(listener.snapshots, 1) << ratios[i];
        EXPECT_EQ(listener.lastSnapshot, (std::vector<float>{steps[i]})) << ratios[i];
    }
    core.setListener(nullptr);
}

TEST_F(Core, StateLoadsClearWhatTheyAskFor)
{
    // The first two flags are the arguments of onStateLoaded, the last two what must follow from
    // them. Each argument acts on its own, clearDsp on the tree and clearHistory on the undo
    // steps, and the rows cover all four combinations.
    struct Case
    {
        bool clearDsp, clearHistory;
        bool treeCleared, historyEmptied;
    };
    const Case cases[] = {{false, false, false, false},
                          {true, false, true, false},
                          {true, true, true, true},
                          {false, true, false, true}};
    RecordingListener listener(&core);
    core.setListener(&listener);
    float next = 0.0f;
    for (const auto& c : cases)
    {
        // It also makes sure that the tree has run since its last clear, without which a load
        // would leave no clear pending.
        block(); // the pending clear of the construction, if any
        core.getHistoryManager()->beginNewStep();
        param(DryWet).setValue(next += 0.1f);
        ASSERT_EQ(core.getHistoryManager()->getStepCount(), 1);
        log.clear();
        core.onStateLoaded(c.clearDsp, c.clearHistory);
        // The listener hears of the load while isLoadingState still holds; the flag is down again
        // by the time the call returns. The clear is not in the log yet, as it is so far just
        // requested.
        EXPECT_EQ(log, (std::vector<std::string>{"listener state loaded while loading"}));
        EXPECT_FALSE(core.isLoadingState());
        EXPECT_EQ(core.isClearRequested(), c.treeCleared);
        EXPECT_EQ(core.getHistoryManager()->getStepCount(), c.historyEmptied ? 0 : 1);
        core.preProcess(64);
        // At the start of the next block, before the children run.
        EXPECT_EQ(std::find(log.begin(), log.end(), "clear") != log.end(), c.treeCleared);
        // When there is no clear, the first find gives end(), which is not before "child pre", so
        // the comparison is false, as the row expects.
        EXPECT_EQ(std::find(log.begin(), log.end(), "clear") < std::find(log.begin(), log.end(), "child pre"),
                  c.treeCleared);
        EXPECT_FALSE(core.isClearRequested());
        core.postProcess(64);
        EXPECT_EQ(std::count(log.begin(), log.end(), "clear"), c.treeCleared ? 1 : 0);
        core.getHistoryManager()->clear();
    }
    core.setListener(nullptr);
}

// Text changes go to the listener first and then to the core's own override, and only while a
// listener is attached: the first two changes leave the log empty, with no line from the override
// either.
TEST_F(Core, TextChangesReachTheListenerThenTheCoreOnlyWithAListener)
{
    auto* text = list->stringParameters[0];
    auto* array = list->stringArrayParameters[0];
    text->setValue("quiet");
    array->setValues(chainItems());
    EXPECT_TRUE(log.empty());

    RecordingListener listener;
    core.setListener(&listener);
    text->setValue("loud");
    array->setValues(std::vector<Nullable<unsigned long>>{at(1)});
    EXPECT_EQ(log, (std::vector<std::string>{"listener text loud", "core text loud", "listener array 1",
                                             "core array 1"}));
    // Undo goes the same way.
    log.clear();
    core.getHistoryManager()->undo();
    // The undone chain is logged with one item, not the three set first: no step was begun between
    // the changes, so the undo goes back past them to the default, Crush.
    EXPECT_EQ(log.front(), "listener array 1");
    core.setListener(nullptr);
}

// The first blocks may still need memory, the running state may not. So three blocks warm the core
// up, two more follow for each editor setting, and the guard then counts allocations over 16
// blocks.
TEST_F(Core, ASteadyStateSubBlockAllocatesNothing)
{
    struct QuietListener : DSPCore::Listener
    {
        void onStateLoaded() override {}
        void setParameterValue(Nullable<unsigned long>, float) override {}
        void stringParameterChanged(Nullable<unsigned long>, std::string) override {}
        void stringArrayParameterChanged(Nullable<unsigned long>, DSPCore::StringArrayValues) override {}
        void visualizableValueChanged(Nullable<unsigned long>, float*, unsigned long, float, float,
                                      float) override
        {
            ++snapshots;
        }
        void visualisationEnded(Nullable<unsigned long>) override {}
        int snapshots = 0;
    } listener;
    // A growing log would allocate too and be counted by the guard.
    callLog = nullptr;
    core.setListener(&listener);
    core.setHasUI(true);
    core.init(2, 48000.0f);
    auto* value = dynamic_cast<ContinuousParameterValue*>(param(Feedback).parameterValue.get());
    value->startModulation(true);
    auto subBlock = [&](float target)
    {
        core.setBlockBufferOffset(0);
        core.preProcess(128);
        core.setVoiceIndex(0, 0);
        param(DryWet).parameterValue->setValue(target); // what a setter hands the audio thread
        // Writes into the second channel of the value's array, which exists because init was given
        // two channels, so that what Feedback shows keeps changing.
        value->getValue(0).channelBuffers[1][0] = target;
        core.process(128, 0);
        core.postProcess(128);
    };
    for (int warm = 0; warm < 3; ++warm)
        subBlock(0.25f * static_cast<float>(warm));

    // With an editor shown, then without one (the display ending first).
    for (const bool editor : {true, false})
    {
        SCOPED_TRACE(editor ? "editor shown" : "no editor");
        core.setHasUI(editor);
        subBlock(0.5f);
        subBlock(0.5f);
        // Taken after the two blocks in which a display that was on can end, so from here on no
        // snapshot may arrive without an editor.
        const int before = listener.snapshots;
        Korvel::Test::AllocationGuard guard;
        // The target jumps between 0.9 and 0.1, so DryWet has a new one in every block and the
        // ramping path is measured, not the idle one.
        for (int b = 0; b < 16; ++b)
            subBlock(b % 2 == 0 ? 0.9f : 0.1f);
        EXPECT_EQ(guard.count(), 0u);
        if (editor)
            EXPECT_GT(listener.snapshots, 0);
        else
            EXPECT_EQ(listener.snapshots, before);
    }
    core.setListener(nullptr);
}

// A modulated value works out and publishes what it shows only while an editor is shown; an editor that
// opens gets the values whether or not they moved while none was shown.
TEST_F(Core, AModulatedValueShowsOnlyWhileAnEditorIsShown)
{
    callLog = nullptr;
    core.init(2, 48000.0f);
    RecordingListener listener;
    core.setListener(&listener);
    auto* value = dynamic_cast<ContinuousParameterValue*>(param(DryWet).parameterValue.get());
    value->startModulation(true);
    block();
    auto read = [&]
    {
        core.preProcess(64);
        value->getValue(0);
        core.postProcess(64);
    };

    read();
    EXPECT_EQ(value->value.state.load(), VisualizableValue::kNotShown);
    EXPECT_FALSE(list->visualizedValues.contains(value));
    EXPECT_EQ(listener.snapshots, 0);

    core.setHasUI(true);
    read();
    EXPECT_TRUE(list->visualizedValues.contains(value));
    EXPECT_EQ(listener.snapshots, 1);
    EXPECT_EQ(listener.lastSnapshot, (std::vector<float>{0.5f}));
    read();
    EXPECT_EQ(listener.snapshots, 1); // nothing moved

    // One block after the editor closes is enough to tell the listener that the display ended and
    // to take the value out of the set; the second read must not bring it back.
    core.setHasUI(false);
    read();
    EXPECT_EQ(listener.ends, 1);
    EXPECT_FALSE(list->visualizedValues.contains(value));
    read();
    EXPECT_EQ(value->value.state.load(), VisualizableValue::kNotShown);

    core.setHasUI(true);
    read();
    // The value is still 0.5 as in the first snapshot, so this second one comes from the editor
    // opening, not from a change.
    EXPECT_EQ(listener.snapshots, 2);
    EXPECT_EQ(listener.lastSnapshot, (std::vector<float>{0.5f}));
    core.setListener(nullptr);
}

// Settled values are left alone block after block; a new target or a start or end of modulation, from
// any thread, has the value ramp or take and return its array from the next block on.
// Init settles, while nothing processes, the values that take their targets at once; the first block runs
// only the others: a value given another target before init ramps there, one modulated is modulated.
TEST_F(Core, InitSettlesTheValuesThatNeedNoRampTheFirstBlockRunsTheOthers)
{
    callLog = nullptr;
    auto* mix = dynamic_cast<ContinuousParameterValue*>(param(DryWet).parameterValue.get());
    auto* feedback = dynamic_cast<ContinuousParameterValue*>(param(Feedback).parameterValue.get());
    auto* internal = dynamic_cast<ContinuousParameterValue*>(param(Internal).parameterValue.get());
    block(); // settles every value of a core run without init
    // DryWet has settled at 0.5, so 0.9 is a new target that has to be ramped to, and Internal is
    // left waiting for its modulation to start. Feedback keeps its 0.3 and is what init can
    // settle.
    mix->setValue(0.9f);
    internal->startModulation(false);
    core.init(2, 48000.0f);
    EXPECT_TRUE(feedback->isSettled());
    EXPECT_FALSE(mix->isSettled());
    EXPECT_FALSE(internal->isSettled());

    block();
    const ValueContainer ramp = mix->getValue(0);
    ASSERT_FALSE(ramp.isConstant());
    // Sample 63 is the last of the block. It lies strictly between 0.5 and 0.9, so the ramp has
    // begun and is not over after 64 samples.
    EXPECT_GT(ramp.buffer[63], 0.5f);
    EXPECT_LT(ramp.buffer[63], 0.9f);
    EXPECT_TRUE(internal->isModulationActive());
    EXPECT_TRUE(feedback->getValue(0).isConstant());
    EXPECT_EQ(feedback->getValue(0).value, 0.3f);
    EXPECT_FALSE(core.valuesAreSettled());
}

// Follows one value through its states: settled, ramping to 0.8, settled again, modulated, and
// settled after the modulation ends. Each change is made on another thread and joined, so it is
// complete before the block that must pick it up.
TEST_F(Core, SettledValuesWakeForANewTargetAndForModulation)
{
    callLog = nullptr;
    core.init(2, 48000.0f);
    auto* feedback = dynamic_cast<ContinuousParameterValue*>(param(Feedback).parameterValue.get());
    auto settle = [&]
    {
        // 400 blocks of 64 are 25600 samples, more than half a second at 48000 Hz.
        for (int b = 0; b < 400; ++b) // the ramps last well under 400 blocks of 64
            block();
    };
    settle();
    EXPECT_TRUE(feedback->isSettled());
    EXPECT_TRUE(feedback->getValue(0).isConstant());
    EXPECT_EQ(feedback->getValue(0).value, 0.3f);

    std::thread([&] { feedback->setValue(0.8f); }).join();
    block();
    const ValueContainer ramp = feedback->getValue(0);
    ASSERT_FALSE(ramp.isConstant());
    EXPECT_GT(ramp.buffer[63], 0.3f);
    EXPECT_LT(ramp.buffer[63], 0.8f);
    settle();
    EXPECT_EQ(feedback->getValue(0).value, 0.8f);
    EXPECT_TRUE(feedback->getValue(0).isConstant());

    std::thread([&] { feedback->startModulation(false); }).join();
    block();
    EXPECT_TRUE(feedback->isModulationActive());
    settle();
    EXPECT_TRUE(feedback->isModulationActive());
    std::thread([&] { feedback->endModulation(); }).join();
    block();
    EXPECT_FALSE(feedback->isModulationActive());
    // The first block after the end takes the value out of modulation; the check for settled comes
    // after one more.
    block();
    EXPECT_TRUE(feedback->isSettled());
}

// A change wakes the values it reaches, not every value: an effect switched on or off, or a load that
// sets every value again (mostly to what it holds), used to have all of them run in the next block. What
// the values hold is no change at all: no value runs and a reader's values generation holds.
TEST(DSPCoreValues, OnlyTheValuesChangedRunInTheNextBlockInTheListsOrder)
{
    // Settled values that say when they run.
    struct CountingValue : DiscreteParameterValue
    {
        CountingValue(float v, std::vector<std::string>* l, std::string n)
            : DiscreteParameterValue(v), runs(l), name(std::move(n))
        {
        }
        void process(unsigned long) override { runs->push_back(name); }
        std::vector<std::string>* runs;
        std::string name;
    };
    std::vector<std::string> runs;
    auto list = makeList();
    auto parameter = [&](unsigned long i) -> Parameter&
    { return *dynamic_cast<Parameter*>(list->ownedParameters.at(i).get()); };
    parameter(Logged).parameterValue = std::make_unique<CountingValue>(2.0f, &runs, "Logged");
    parameter(Mode).parameterValue = std::make_unique<CountingValue>(1.0f, &runs, "Mode");
    TestCore core(list);
    core.init(2, 48000.0f);
    auto block = [&]
    {
        core.preProcess(64);
        core.postProcess(64);
    };
    for (int b = 0; b < 400; ++b) // every ramp ends
        block();
    ParameterValue& logged = *parameter(Logged).parameterValue;
    ParameterValue& chosen = *parameter(Mode).parameterValue;
    ParameterValue& feedback = *parameter(Feedback).parameterValue;

    // The cases run in turn on one core and build on each other: "what they hold" repeats the 4
    // and 2 of the case before. Feedback is not a counting value, so a change to it shows in the
    // generation but not in runs. Mode has place 2 and Logged place 9, so Mode runs first although
    // it is set last.
    const struct
    {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> expectedRuns;
        bool generationMoves;
    } cases[] = {
        {"one value changed", [&] { logged.setValue(3.0f); }, {"Logged"}, true},
        {"two, run in the list's order",
         [&]
         {
             logged.setValue(4.0f);
             chosen.setValue(2.0f);
         },
         {"Mode", "Logged"},
         true},
        {"what they hold",
         [&]
         {
             logged.setValue(4.0f);
             chosen.setValue(2.0f);
         },
         {},
         false},
        {"a ramped value set to what it holds", [&] { feedback.setValue(0.3f); }, {}, false},
        {"a ramped value changed", [&] { feedback.setValue(0.4f); }, {}, true},
        {"nothing", [] {}, {}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Lets a ramp from the case before end; otherwise it could still move the generation in a
        // case that expects it to hold.
        for (int b = 0; b < 400; ++b)
            block();
        runs.clear();
        const auto generation = core.getValuesGeneration();
        c.change();
        block();
        EXPECT_EQ(runs, c.expectedRuns);
        EXPECT_EQ(core.getValuesGeneration() != generation, c.generationMoves);
    }
}

// The replacement is made with nullptr in place of a list, so the list and the listener found
// afterwards were set by the core when it took the manager over.
TEST_F(Core, ARandomManagerCanBeReplaced)
{
    struct Rules : RandomManager
    {
        using RandomManager::RandomManager;
        bool checkProbability(Parameter*) override { return false; }
    };
    struct ProductCore : TestCore
    {
        using TestCore::TestCore;
        void install() { setRandomManager(std::make_unique<Rules>(nullptr)); }
    };
    ProductCore product(makeList());
    product.install();
    EXPECT_FALSE(product.getRandomManager()->checkProbability(nullptr));
    EXPECT_EQ(product.getRandomManager()->stateListener, &product);
    EXPECT_EQ(product.getRandomManager()->getParameterList(), product.getParameterList());
}

// A product whose blocks rest plays them through playAtRest only while the core's own calls around process
// have nothing to do. Anything they would do (a value's new target or modulation, a clear, a pool rebuild, a
// value newly shown to the listener) takes the next block through them and takes effect there; once it is
// done the blocks rest again.
TEST(DSPCoreRest, ABlockPlaysAtRestOnlyWhileTheCallsAroundProcessHaveNothingToDo)
{
    // Plays a product that can go quiet: process allows rest, clearBlock takes that back, and
    // playAtRest accepts each block it is offered. The log of a block is then "rest" or "process",
    // with "clear" before it when a clear was pending.
    struct RestingCore : DSPCore
    {
        explicit RestingCore(std::shared_ptr<ParameterList> list) : DSPCore(std::move(list), TestCore::properties())
        {
        }
        WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
        void process(unsigned long, unsigned long) override
        {
            logCall("process");
            mayPlayAtRest = true;
        }
        bool playAtRest(unsigned long) override
        {
            logCall("rest");
            return true;
        }
        void clearBlock() override
        {
            logCall("clear");
            mayPlayAtRest = false;
        }
        void requestRebuild() { bufferPool->requestBufferSize(64); }
        bool rebuildRequested() const { return bufferPool->isRebuildRequested(); }
    };
    // A change is made on a core already at rest; nextBlock is the log of the block right after
    // it, and tookEffect checks that this block carried the change out. Both tookEffect and undo
    // may be null, and are then passed over.
    struct Case
    {
        const char* name;
        std::function<void(RestingCore&, ParameterList&)> change;
        std::vector<std::string> nextBlock;
        std::function<bool(RestingCore&, ParameterList&)> tookEffect;
        std::function<void(RestingCore&, ParameterList&)> undo; // what keeps the calls busy, ended
    };
    auto value = [](RestingCore& core, unsigned long i)
    { return dynamic_cast<ContinuousParameterValue*>(core.getParameterAt(i)->parameterValue.get()); };
    Visualizable shown;
    shown.id = at(Visualizer);
    const Case cases[] = {
        {"nothing", [](RestingCore&, ParameterList&) {}, {"rest"}, nullptr, nullptr},
        {"a new target", [&](RestingCore& c, ParameterList&) { value(c, DryWet)->setValue(0.9f); }, {"process"},
         [&](RestingCore& c, ParameterList&) { return !value(c, DryWet)->getValue(0).isConstant(); }, nullptr},
        {"modulation", [&](RestingCore& c, ParameterList&) { value(c, Feedback)->startModulation(false); },
         {"process"}, [&](RestingCore& c, ParameterList&) { return value(c, Feedback)->isModulationActive(); },
         [&](RestingCore& c, ParameterList&) { value(c, Feedback)->endModulation(); }},
        {"a clear", [](RestingCore& c, ParameterList&) { c.onStateLoaded(true, false); }, {"clear", "process"},
         [](RestingCore& c, ParameterList&) { return !c.isClearRequested(); }, nullptr},
        {"a pool rebuild", [](RestingCore& c, ParameterList&) { c.requestRebuild(); }, {"process"},
         [](RestingCore& c, ParameterList&) { return !c.rebuildRequested(); }, nullptr},
        {"a shown value", [&](RestingCore&, ParameterList& l) { l.onVisualizationStarted(&shown); }, {"process"},
         [&](RestingCore&, ParameterList& l) { return l.visualizedValues.walkIsCurrent(); },
         [&](RestingCore&, ParameterList& l) { l.onVisualizationEnded(&shown); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        callLog = &log;
        auto list = makeList();
        RestingCore core(list);
        RecordingListener listener;
        core.setListener(&listener);
        core.outputBuses.resize(1);
        core.init(2, 48000.0f);
        // Runs blocks until one is played through playAtRest alone, or gives up: false means the
        // core was still busy after the given number. The log is emptied for each block, so a
        // single "rest" line is all that a resting block leaves.
        auto restsWithin = [&](int blocks)
        {
            for (int b = 0; b < blocks; ++b)
            {
                log.clear();
                core.processSubBlock(0, 64);
                if (log == std::vector<std::string>{"rest"}) return true;
            }
            return false;
        };
        ASSERT_TRUE(restsWithin(400)); // the values' first ramps
        c.change(core, *list);
        log.clear();
        core.processSubBlock(0, 64);
        EXPECT_EQ(log, c.nextBlock);
        if (c.tookEffect)
        {
            EXPECT_TRUE(c.tookEffect(core, *list));
        }
        if (c.undo) c.undo(core, *list);
        // The core has to come to rest again, so no change may keep it awake for good. Several
        // blocks are allowed because a new target needs its ramp to end first.
        EXPECT_TRUE(restsWithin(400));
        core.setListener(nullptr);
        callLog = nullptr;
    }
}
