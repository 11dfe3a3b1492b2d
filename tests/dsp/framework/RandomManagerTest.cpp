/*
 * Checks random drawing for each kind of parameter and a full randomize pass over a list. The
 * static draws are tested over many rolls to see which values can come up. The pass is run on a
 * fixture with one parameter per case, where two overridden hooks decide whether a parameter is
 * set by hand, reset or drawn. The list, its history and the state listener work together: one
 * pass must make one undo step and send one notification. The numbers come from std::rand, so each
 * test seeds it first.
 */
#include "dsp/framework/RandomManager.h"

#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/ChoiceParameter.h"
#include "dsp/framework/DestinationParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/IntParameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StateListener.h"
#include "dsp/framework/StringArrayParameter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
// Indices are nullable because an empty list position has none, which keeps it apart from item 0.
Nullable<unsigned long> at(unsigned long i)
{
    return Nullable<unsigned long>(i);
}

// Each value is both the index of a parameter and its position in ownedParameters, so the fixture
// has to add the parameters in exactly this order. A new entry goes before Count, which sizes the
// list.
enum Index : unsigned long
{
    Level,  // float, no curve: 2..6
    Curved, // float with a curve that squares its position
    Switch,
    Steps,   // int 0..4
    Single,  // int 3..3: a range below 1
    Mode,    // choice of three
    Target,  // destination over the modulatable floats
    Fixed,   // not randomisable
    Reset,   // reset by the probability hook
    Claimed, // set by the custom hook
    Chain,   // text list, 3 positions over 5 items
    Locked,  // text list, not randomisable
    Count
};

struct RecordingStateListener : StateListener
{
    void onStateLoaded(bool clearDsp, bool clearHistory) override
    {
        calls.push_back({clearDsp, clearHistory});
    }
    // One pair per notification, as (clearDsp, clearHistory), so a test can check the flags and
    // the number of calls.
    std::vector<std::pair<bool, bool>> calls;
};

// Steers two parameters by index through the hooks and leaves the rest to the normal draw.
class TestRandomManager : public RandomManager
{
public:
    using RandomManager::RandomManager;
    bool customRandomize(Parameter* p) override
    {
        // False hands the parameter back for normal treatment; true means it has been dealt with
        // and no draw may overwrite it.
        if (p->index != at(Claimed)) return false;
        // Differs from the default of 0.5, so a reset cannot be mistaken for this.
        p->setValue(0.25f);
        return true;
    }
    // False makes randomize put the parameter back to its default instead of drawing it.
    bool checkProbability(Parameter* p) override { return p->index != at(Reset); }
};

std::vector<StringArrayParameter::Value> items(unsigned long count)
{
    std::vector<StringArrayParameter::Value> values;
    for (unsigned long i = 0; i < count; ++i)
        values.push_back({at(i), "Item" + std::to_string(i)});
    return values;
}

struct Fixture
{
    Fixture()
    {
        list = std::make_shared<ParameterList>(Count);
        FloatParameterAttributes level(2, 6, ParameterUnit::None);
        level.valueType = ParameterValueType::Continuous;
        list->addParameter(std::make_unique<FloatParameter>(at(Level), "Level", 3.0f, level));
        FloatParameterAttributes curved(0, 100, ParameterUnit::None);
        curved.valueType = ParameterValueType::Continuous;
        // Turns n positions from 0 to 1 into values, in place. A position of 0.5 becomes 0.25 *
        // 100 = 25, not 50, which lets a test tell whether the curve was used.
        curved.ratioToValueFunction = [](float min, float max, float* x, unsigned long n)
        {
            for (unsigned long i = 0; i < n; ++i)
                x[i] = min + x[i] * x[i] * (max - min);
        };
        list->addParameter(std::make_unique<FloatParameter>(at(Curved), "Curved", 50.0f, curved));
        list->addParameter(
            std::make_unique<BoolParameter>(at(Switch), "Switch", false, BoolParameterAttributes()));
        list->addParameter(std::make_unique<IntParameter>(at(Steps), "Steps", 2,
                                                          IntParameterAttributes(0, 4, ParameterUnit::None)));
        list->addParameter(std::make_unique<IntParameter>(at(Single), "Single", 3,
                                                          IntParameterAttributes(3, 3, ParameterUnit::None)));
        list->addParameter(std::make_unique<ChoiceParameter>(at(Mode), "Mode", 0,
                                                             ChoiceParameterAttributes({"A", "B", "C"})));
        list->addParameter(std::make_unique<DestinationParameter>(at(Target), "Target"));
        FloatParameterAttributes fixed(0, 1, ParameterUnit::None);
        fixed.isRandomizable = false;
        list->addParameter(std::make_unique<FloatParameter>(at(Fixed), "Fixed", 0.5f, fixed));
        list->addParameter(std::make_unique<FloatParameter>(
            at(Reset), "Reset", 0.75f, FloatParameterAttributes(0, 1, ParameterUnit::None)));
        list->addParameter(std::make_unique<FloatParameter>(
            at(Claimed), "Claimed", 0.5f, FloatParameterAttributes(0, 1, ParameterUnit::None)));
        list->addParameter(std::make_unique<StringArrayParameter>(
            at(Chain), "Chain", items(5), std::vector<StringArrayParameter::Value>(3, {{}, "- None -"})));
        auto locked = std::make_unique<StringArrayParameter>(
            at(Locked), "Locked", items(4), std::vector<StringArrayParameter::Value>(2, {{}, "- None -"}));
        // Has to be set before the move below, which leaves this pointer empty.
        locked->isRandomizable = false;
        list->addParameter(std::move(locked));
        list->setHistoryManager(&history);
        manager = std::make_unique<TestRandomManager>(list);
        manager->stateListener = &stateListener;
    }

    // For single-valued parameters; the text lists go through array(). A failed cast gives null
    // and is dereferenced at once, so the index must name a parameter of the right kind.
    Parameter& p(Index i) { return *dynamic_cast<Parameter*>(list->ownedParameters.at(i).get()); }
    StringArrayParameter& array(Index i)
    {
        return *dynamic_cast<StringArrayParameter*>(list->ownedParameters.at(i).get());
    }

    // Declared before the list, which holds its address, so that it is destroyed after it.
    HistoryManager history;
    std::shared_ptr<ParameterList> list;
    std::unique_ptr<TestRandomManager> manager;
    RecordingStateListener stateListener;
};

// Leaves out empty positions, so the size of the result is the number of filled ones, in list
// order.
std::vector<unsigned long> indicesOf(const StringArrayParameter& a)
{
    std::vector<unsigned long> result;
    for (const auto& v : a.values)
        if (v.index.has_value()) result.push_back(*v.index);
    return result;
}
} // namespace

// A result of exactly 1 would push a scaled draw onto the excluded upper end of its range.
// Reseeding each time tests the first number of 2000 different sequences.
TEST(RandomManagerTest, UniformStaysBelowOne)
{
    for (unsigned seed = 1; seed <= 2000; ++seed)
    {
        std::srand(seed);
        const float u = RandomManager::uniform();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
}

// What each kind of parameter can be drawn, over many draws: every value of the range shows up and
// nothing outside it does.
TEST(RandomManagerTest, DrawsCoverEachKindsRange)
{
    Fixture f;
    std::srand(7);
    std::map<Index, std::set<float>> seen;
    // Enough rolls that a possible value is practically certain to turn up: missing one of four
    // has a chance of 0.75 to the power of 4000.
    for (int i = 0; i < 4000; ++i)
        for (Index k : {Switch, Steps, Single, Mode, Target})
            seen[k].insert(RandomManager::drawValue(f.p(k)));

    // The switch and the choice do reach their last value, unlike the integer, whose range 0..4
    // yields 0 to 3.
    const std::map<Index, std::set<float>> expected = {
        {Switch, {0, 1}},
        {Steps, {0, 1, 2, 3}}, // never the maximum
        {Single, {3}},         // a range below 1 gives its start and never divides by zero
        {Mode, {0, 1, 2}},
    };
    for (const auto& [k, values] : expected)
        EXPECT_EQ(seen[k], values) << "parameter " << k;

    // The destination lists "- None -" and the three continuous floats; 0 is never drawn.
    const float maxTarget = f.p(Target).maxValue;
    ASSERT_GE(maxTarget, 1.0f);
    // The set is sorted, so its first and last elements are the smallest and largest draws.
    EXPECT_EQ(*seen[Target].begin(), 1.0f);
    EXPECT_EQ(*seen[Target].rbegin(), maxTarget);

    for (int i = 0; i < 1000; ++i)
    {
        const float level = RandomManager::drawValue(f.p(Level));
        ASSERT_GE(level, 2.0f);
        ASSERT_LT(level, 6.0f);
        // The curve squares the position: the draw lands in the lower half three times in four.
        const float curved = RandomManager::drawValue(f.p(Curved));
        ASSERT_GE(curved, 0.0f);
        ASSERT_LT(curved, 100.0f);
    }
}

// The value is 100 * u * u, which is below 50 when u is below sqrt(0.5), about 0.7071. Without the
// curve the share would be near 0.5, far outside the tolerance, while chance alone moves it by
// only about 0.007 over 4000 draws.
TEST(RandomManagerTest, FloatDrawsGoThroughTheCurve)
{
    Fixture f;
    std::srand(11);
    int lowerHalf = 0;
    const int draws = 4000;
    for (int i = 0; i < draws; ++i)
        if (RandomManager::drawValue(f.p(Curved)) < 50.0f) ++lowerHalf;
    // sqrt(0.5) of the positions land below 50.
    EXPECT_NEAR(static_cast<double>(lowerHalf) / draws, 0.7071, 0.03);
}

// A destination draw normally avoids 0, but here 0 is the only value in range, so that rule has to
// give way.
TEST(RandomManagerTest, DestinationWithNothingToChooseStaysAtNone)
{
    ParameterList list(1);
    list.addParameter(std::make_unique<DestinationParameter>(at(0), "Lonely"));
    auto* lonely = dynamic_cast<Parameter*>(list.ownedParameters.at(0).get());
    lonely->maxValue = 0.0f; // as a chooser over no destination at all
    EXPECT_EQ(RandomManager::drawValue(*lonely), 0.0f);
}

TEST(RandomManagerTest, RandomizeFollowsTheHooksAndFlags)
{
    for (unsigned seed = 1; seed <= 200; ++seed)
    {
        Fixture f;
        // These values differ from the defaults, so a parameter left alone, one that was reset and
        // one that was drawn can be told apart.
        f.p(Fixed).setValue(0.9f);
        f.array(Locked).setValues(std::vector<StringArrayParameter::Value>{{at(2), "Item2"}});
        f.p(Reset).setValue(0.1f);
        // Seeded after the set-up, so the sequence starts with the pass itself.
        std::srand(seed);
        f.manager->randomize();

        EXPECT_EQ(f.p(Fixed).getRawValue(), 0.9f);
        EXPECT_EQ(f.p(Reset).getRawValue(), 0.75f) << "reset to its default";
        EXPECT_EQ(f.p(Claimed).getRawValue(), 0.25f);
        EXPECT_EQ(indicesOf(f.array(Locked)), std::vector<unsigned long>{2});

        const auto chain = indicesOf(f.array(Chain));
        EXPECT_LE(chain.size(), 3u);
        // A set drops duplicates: entries {4, 4} would give a set of one against a list of two.
        EXPECT_EQ(std::set<unsigned long>(chain.begin(), chain.end()).size(), chain.size()) << "distinct";

        // One notification for the whole pass, not one per parameter. It asks for the DSP state to
        // be cleared but the history kept, since the pass must remain undoable.
        ASSERT_EQ(f.stateListener.calls.size(), 1u);
        EXPECT_EQ(f.stateListener.calls[0], std::make_pair(true, false));
    }
}

// Every item, the first included, can be drawn, and every count from none to all positions.
TEST(RandomManagerTest, ListEntriesAreDrawnUniformly)
{
    // Hides the helper function of the same name within this test.
    std::set<unsigned long> items;
    std::set<std::size_t> counts;
    for (unsigned seed = 1; seed <= 300; ++seed)
    {
        // Each seed gets a fresh list whose positions are all empty, so no result depends on an
        // earlier pass.
        Fixture f;
        std::srand(seed);
        f.manager->randomize();
        const auto chain = indicesOf(f.array(Chain));
        counts.insert(chain.size());
        items.insert(chain.begin(), chain.end());
    }
    EXPECT_EQ(items, (std::set<unsigned long>{0, 1, 2, 3, 4}));
    EXPECT_EQ(counts, (std::set<std::size_t>{0, 1, 2, 3}));
}

TEST(RandomManagerTest, OneUndoStepRestoresEverything)
{
    Fixture f;
    // Puts the manual changes into a step of their own, so that undoing the pass returns to them
    // and not to the defaults.
    f.history.beginNewStep();
    f.p(Level).setValue(5.0f);
    f.array(Chain).setValues(std::vector<StringArrayParameter::Value>{{at(4), "Item4"}, {at(1), "Item1"}});
    const int stepsBefore = f.history.getStepCount();

    std::vector<float> before;
    for (auto* p : f.list->parameters)
        before.push_back(p->getRawValue());
    // Kept separately, because a text list holds several entries and not one raw value.
    const auto chainBefore = indicesOf(f.array(Chain));

    std::srand(3);
    f.manager->randomize();
    // All the changes of a pass share a single step, so one undo has to bring back everything.
    EXPECT_EQ(f.history.getStepCount(), stepsBefore + 1);

    f.history.undo();
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(f.list->parameters[i]->getRawValue(), before[i]) << f.list->parameters[i]->ID;
    EXPECT_EQ(indicesOf(f.array(Chain)), chainBefore);
}

TEST(RandomManagerTest, WithoutListOrListenerNothingBreaks)
{
    auto list = std::make_shared<ParameterList>(1);
    list->addParameter(std::make_unique<FloatParameter>(at(0), "Alone", 0.5f,
                                                        FloatParameterAttributes(0, 1, ParameterUnit::None)));
    // The base class itself, so its own hooks run instead of the test overrides.
    RandomManager manager(list); // no history, no state listener
    std::srand(5);
    manager.randomize();
    const float v = list->parameters.at(0)->getRawValue();
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 1.0f);
}
