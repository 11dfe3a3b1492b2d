/*
 * Checks how a DSPCore evaluates condition sets and how a change to one parameter spreads to its
 * related ones. The fixture builds a list of four float parameters, a bare core over it and a
 * listener that records what the core sends; each test adds relationships to the list, places
 * values and reports a change. Such a change takes one of two roads: updateParameterRelationships
 * asks the listener to set the related parameters, while handleParameterChangeInRealTime moves the
 * model itself and only tells the listener.
 */
#include "dsp/framework/DSPCore.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/UIParameter.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
// The enumerators are the slots in the list as well as the indices used in conditions and
// relationships. Count comes last and gives the list its size, so a new parameter belongs before
// it.
enum : unsigned long
{
    A,
    B,
    C,
    D,
    Label,
    Count
};

Nullable<unsigned long> at(unsigned long i)
{
    return Nullable<unsigned long>(i);
}

// With an empty `values` the test compares against `value`; otherwise the list replaces it. With A
// at 3, Equal with value 3 and list {1, 2} fails, as the table below shows.
ParameterCondition condition(unsigned long p, std::int32_t type, float value, std::vector<float> values = {})
{
    ParameterCondition c;
    c.parameter = at(p);
    c.type = type;
    c.value = value;
    c.values = std::move(values);
    return c;
}

// `nested` sets are combined by the same operation as the direct conditions, after them.
ParameterConditionSet setOf(std::int32_t operation, std::vector<ParameterCondition> conditions,
                            std::vector<ParameterConditionSet> nested = {})
{
    ParameterConditionSet s;
    s.operation = operation;
    s.conditions = std::move(conditions);
    s.conditionSets = std::move(nested);
    return s;
}

// The four floats start at 0 and range from -100 to 100, wide enough that no value used here is
// clamped. Their names follow from the index: 0 gives "A", 3 gives "D".
std::shared_ptr<ParameterList> makeList()
{
    auto list = std::make_shared<ParameterList>(Count);
    for (unsigned long i = A; i <= D; ++i)
    {
        // Internal parameters are set directly, so the tests can place values freely.
        FloatParameterAttributes a(-100, 100, ParameterUnit::None);
        a.isHostParameter = false;
        list->addParameter(
            std::make_unique<FloatParameter>(at(i), std::string(1, static_cast<char>('A' + i)), 0.0f, a));
    }
    list->addParameter(std::make_unique<UIParameter>(at(Label), "Label"));
    return list;
}

// The least that makes DSPCore concrete: no work buffers and no audio processing, since only
// conditions and relationships are exercised.
class Core : public DSPCore
{
public:
    explicit Core(std::shared_ptr<ParameterList> list) : DSPCore(std::move(list), PluginProperties()) {}
    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    void process(unsigned long, unsigned long) override {}
};

// Records every change a relationship sends out; with `echo`, applies it and runs the relationships
// again as the host's echo through the processor would.
struct HostEcho : DSPCore::Listener
{
    void onStateLoaded() override {}
    void setParameterValue(Nullable<unsigned long> id, float value) override
    {
        // Recorded before the echo, so in a chain the change that triggered others stands ahead of
        // them.
        sets.push_back({*id, value});
        if (echo)
        {
            // The model has to hold the value before the relationships run, as they read current
            // values from it. The second call can come back into this method, so the recursion
            // ends only if the core stops it.
            core->getParameterAt(*id)->setValue(value);
            core->updateParameterRelationships(id, value);
        }
    }
    void stringParameterChanged(Nullable<unsigned long>, std::string) override {}
    void stringArrayParameterChanged(Nullable<unsigned long>, DSPCore::StringArrayValues) override {}
    void visualizableValueChanged(Nullable<unsigned long>, float*, unsigned long, float, float,
                                  float) override
    {
    }
    void visualisationEnded(Nullable<unsigned long>) override {}
    // The real-time road: kept in room of its own, so that recording allocates nothing.
    void relatedParameterChanged(Nullable<unsigned long> id, float value) override
    {
        // Once all 32 places are taken, further changes are dropped rather than written past the
        // end.
        if (relatedCount < related.size()) related[relatedCount++] = {*id, value};
    }
    Core* core = nullptr;
    bool echo = false;
    std::vector<std::pair<unsigned long, float>> sets;
    std::array<std::pair<unsigned long, float>, 32> related{};
    std::size_t relatedCount = 0;
};

struct Relationships : ::testing::Test
{
    void SetUp() override
    {
        host.core = &core;
        core.setListener(&host);
    }
    // Members go in reverse order, host before core, so the core has to let go of the listener
    // first.
    void TearDown() override { core.setListener(nullptr); }
    void set(unsigned long p, float v) { core.getParameterAt(p)->setValue(v); }
    // The returned reference points to the heap object, not into the vector, so it stays valid
    // when more relationships are added. Without `when` the default condition set lets the
    // relationship act.
    ParameterRelationship& relate(std::int32_t type, std::vector<unsigned long> params,
                                  ParameterConditionSet when = {})
    {
        auto r = std::make_unique<ParameterRelationship>();
        r->type = type;
        for (auto p : params)
            r->parameters.push_back(at(p));
        r->conditionSet = std::move(when);
        list->relationships.push_back(std::move(r));
        return *list->relationships.back();
    }

    // The order matters: the core is built from this list, so the list has to exist first.
    std::shared_ptr<ParameterList> list = makeList();
    Core core{list};
    HostEcho host;
};
} // namespace

TEST_F(Relationships, ConditionTable)
{
    using PC = ParameterCondition;
    using PS = ParameterConditionSet;
    set(A, 3.0f);
    core.getParameterAt(B)->parameterValue->setValue(std::nanf("")); // past the setter, which clamps NaN
    struct Case
    {
        const char* what;
        ParameterConditionSet set;
        bool holds;
    };
    // C is never set and stays at 0, which makes `C Equal 1` the failing partner in the And and Or
    // rows. In the nested rows the empty Or counts as false and the empty And as true, so And over
    // both fails and Or over both holds.
    const Case cases[] = {
        {"empty And holds", setOf(PS::And, {}), true},
        {"empty Or fails", setOf(PS::Or, {}), false},
        {"Equal", setOf(PS::And, {condition(A, PC::Equal, 3.0f)}), true},
        {"Equal to a list", setOf(PS::And, {condition(A, PC::Equal, 0.0f, {1.0f, 3.0f})}), true},
        {"Equal not in the list", setOf(PS::And, {condition(A, PC::Equal, 3.0f, {1.0f, 2.0f})}), false},
        {"NotEqual to a list", setOf(PS::And, {condition(A, PC::NotEqual, 0.0f, {1.0f, 3.0f})}), false},
        {"NotEqual outside the list", setOf(PS::And, {condition(A, PC::NotEqual, 3.0f, {1.0f, 2.0f})}), true},
        {"NaN is equal to nothing", setOf(PS::And, {condition(B, PC::Equal, std::nanf(""))}), false},
        {"NaN is not equal", setOf(PS::And, {condition(B, PC::NotEqual, std::nanf(""))}), true},
        {"Greater is strict", setOf(PS::And, {condition(A, PC::Greater, 3.0f)}), false},
        {"Greater", setOf(PS::And, {condition(A, PC::Greater, 2.5f)}), true},
        {"Less is strict", setOf(PS::And, {condition(A, PC::Less, 3.0f)}), false},
        {"Less", setOf(PS::And, {condition(A, PC::Less, 3.5f)}), true},
        {"NaN is neither greater nor less",
         setOf(PS::Or, {condition(B, PC::Greater, 0.0f), condition(B, PC::Less, 0.0f)}), false},
        {"an unknown test holds", setOf(PS::And, {condition(A, 7, 99.0f)}), true},
        {"And needs all", setOf(PS::And, {condition(A, PC::Equal, 3.0f), condition(C, PC::Equal, 1.0f)}),
         false},
        {"Or needs one", setOf(PS::Or, {condition(C, PC::Equal, 1.0f), condition(A, PC::Equal, 3.0f)}), true},
        {"nested sets",
         setOf(PS::And, {condition(A, PC::Equal, 3.0f)}, {setOf(PS::Or, {}), setOf(PS::And, {})}), false},
        {"nested Or", setOf(PS::Or, {}, {setOf(PS::Or, {}), setOf(PS::And, {})}), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core.isConditionMet(c.set), c.holds) << c.what;
}

TEST_F(Relationships, ConditionsStopAtTheFirstDecidingTest)
{
    using PC = ParameterCondition;
    using PS = ParameterConditionSet;
    // A test of a parameter index beyond the list would throw: it is never reached.
    const auto broken = condition(Count + 5, PC::Equal, 0.0f);
    // Shows first that the broken test does throw when reached; only then does the lack of an
    // exception below prove that it was skipped.
    EXPECT_THROW(core.isConditionMet(setOf(PS::And, {broken})), std::out_of_range);
    EXPECT_TRUE(core.isConditionMet(setOf(PS::Or, {condition(A, PC::Equal, 0.0f), broken})));
    EXPECT_FALSE(core.isConditionMet(setOf(PS::And, {condition(A, PC::Equal, 1.0f), broken})));
    // A direct condition that decides the result also spares the nested sets.
    EXPECT_TRUE(
        core.isConditionMet(setOf(PS::Or, {condition(A, PC::Equal, 0.0f)}, {setOf(PS::And, {broken})})));
    // Nested sets are taken in order: the empty Or fails, which settles the outer And before the
    // broken set.
    EXPECT_FALSE(core.isConditionMet(setOf(PS::And, {}, {setOf(PS::Or, {}), setOf(PS::And, {broken})})));
}

TEST_F(Relationships, ConditionSetsKnowTheParametersTheyTest)
{
    using PS = ParameterConditionSet;
    // C sits two levels down, so the search has to recurse through a set that has no conditions of
    // its own.
    const auto s =
        setOf(PS::And, {condition(A, 0, 0.0f)}, {setOf(PS::Or, {}, {setOf(PS::And, {condition(C, 0, 0)})})});
    EXPECT_TRUE(core.conditionSetContainsParameter(s, at(A)));
    EXPECT_TRUE(core.conditionSetContainsParameter(s, at(C)));
    EXPECT_FALSE(core.conditionSetContainsParameter(s, at(B)));
    // A null index matches no condition.
    EXPECT_FALSE(core.conditionSetContainsParameter(s, Nullable<unsigned long>()));
}

TEST_F(Relationships, OrderedKeepsTheValuesInOrderAroundTheChangedOne)
{
    relate(ParameterRelationship::Ordered, {A, B, C});
    set(A, 7.0f);
    set(B, 5.0f);
    set(C, 3.0f);
    core.updateParameterRelationships(at(B), 5.0f);
    // The order is ascending, A <= B <= C, with the changed B as the fixed point: A at 7 is
    // lowered to 5 and C at 3 is raised to 5.
    EXPECT_EQ(host.sets, (std::vector<std::pair<unsigned long, float>>{{A, 5.0f}, {C, 5.0f}}));

    host.sets.clear();
    set(A, 1.0f);
    set(C, 9.0f);
    core.updateParameterRelationships(at(B), 5.0f); // already in order: nothing sent
    core.updateParameterRelationships(at(D), 5.0f); // not related: nothing sent
    EXPECT_TRUE(host.sets.empty());
}

TEST_F(Relationships, LinkedAndExclusive)
{
    relate(ParameterRelationship::Linked, {A, B});
    relate(ParameterRelationship::Exclusive, {B, C, D});
    core.updateParameterRelationships(at(A), 2.0f);
    // B also belongs to the exclusive group, but with the echo off its new value starts nothing
    // further, so one change is all that is sent.
    EXPECT_EQ(host.sets, (std::vector<std::pair<unsigned long, float>>{{B, 2.0f}}));

    host.sets.clear();
    core.updateParameterRelationships(at(C), 0.5f); // rounds to 1: the others switch off
    EXPECT_EQ(host.sets, (std::vector<std::pair<unsigned long, float>>{{B, 0.0f}, {D, 0.0f}}));
    host.sets.clear();
    core.updateParameterRelationships(at(C), 0.4f); // rounds to 0: nothing
    core.updateParameterRelationships(at(C), -0.49f);
    EXPECT_TRUE(host.sets.empty());
    // Halves round away from zero, so -0.5 becomes -1. Any result other than 0 counts as on, and B
    // and D are switched off.
    core.updateParameterRelationships(at(C), -0.5f);
    EXPECT_EQ(host.sets.size(), 2u);
}

TEST_F(Relationships, ActOnlyWhileTheirConditionHolds)
{
    using PC = ParameterCondition;
    relate(ParameterRelationship::Linked, {A, B},
           setOf(ParameterConditionSet::And, {condition(D, PC::Equal, 1.0f)}));
    // D is still 0, so the condition fails and the link stays idle.
    core.updateParameterRelationships(at(A), 4.0f);
    EXPECT_TRUE(host.sets.empty());

    // The condition's own parameter changing re-applies the relationship with the current values.
    set(A, 6.0f);
    set(D, 1.0f);
    core.updateParameterRelationships(at(D), 1.0f);
    // Each linked parameter is applied in turn with its value in the model. A at 6 sends 6 to B;
    // the echo is off, so B is still 0 in the model and sends 0 to A.
    EXPECT_EQ(host.sets, (std::vector<std::pair<unsigned long, float>>{{B, 6.0f}, {A, 0.0f}}));
}

TEST_F(Relationships, RelationshipsThatTriggerEachOtherTerminate)
{
    using PC = ParameterCondition;
    using PS = ParameterConditionSet;
    // Each one's condition tests the other's parameters, so re-applying one re-applies the other.
    relate(ParameterRelationship::Linked, {A, B}, setOf(PS::And, {condition(C, PC::Less, 50.0f)}));
    relate(ParameterRelationship::Linked, {C, D}, setOf(PS::And, {condition(A, PC::Less, 50.0f)}));
    core.updateParameterRelationships(at(A), 1.0f);
    // Returning at all is the main result here; which changes are sent, and in what order, is left
    // open.
    EXPECT_FALSE(host.sets.empty());

    // A host that echoes every change, equal or not, is stopped the same way.
    host.echo = true;
    host.sets.clear();
    // Links A to D directly, which closes a loop through all four parameters on top of the two
    // conditions.
    relate(ParameterRelationship::Linked, {A, D});
    core.updateParameterRelationships(at(D), 2.0f);
    EXPECT_FALSE(host.sets.empty());
    // Nothing in this test sets A itself: the echo wrote the 2 that the link from D sent out.
    EXPECT_EQ(core.getParameterAt(A)->getRawValue(), 2.0f);
}

// A change arriving on the audio thread (host automation) applies the relationships at once to the model,
// the related parameters' own relationships included, and tells the listener, whose host follows later:
// nothing goes through setParameterValue, nothing allocates, and triggering each other still ends.
TEST_F(Relationships, OnTheRealTimeRoadTheyMoveTheModelAtOnceWithoutAllocating)
{
    relate(ParameterRelationship::Ordered, {A, B, C});
    relate(ParameterRelationship::Linked, {C, D});
    set(A, 7.0f);
    set(C, 3.0f);
    {
        // The guard's scope holds just the call, so allocations made by relate and by the checks
        // are not counted.
        Korvel::Test::AllocationGuard guard;
        core.handleParameterChangeInRealTime(*core.getParameterAt(B), 5.0f);
        EXPECT_EQ(guard.count(), 0u);
    }
    // B is moved by the call itself, A drops from 7 and C rises from 3 to keep the order, and D
    // follows C through the link.
    for (unsigned long p : {A, B, C, D})
        EXPECT_EQ(core.getParameterAt(p)->getRawValue(), 5.0f) << p;
    EXPECT_TRUE(host.sets.empty());
    std::vector<std::pair<unsigned long, float>> heard(host.related.begin(), host.related.begin() + host.relatedCount);
    // Sorted because the order of the reports is not part of the rule. B is missing from the
    // expected list: the parameter that changed is not reported as a related one.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::pair<unsigned long, float>>{{A, 5.0f}, {C, 5.0f}, {D, 5.0f}}));

    using PC = ParameterCondition;
    using PS = ParameterConditionSet;
    // The values stay at 5 from the part above, below 50, so both conditions hold and each
    // relationship can trigger the other.
    list->relationships.clear();
    relate(ParameterRelationship::Linked, {A, B}, setOf(PS::And, {condition(C, PC::Less, 50.0f)}));
    relate(ParameterRelationship::Linked, {C, D}, setOf(PS::And, {condition(A, PC::Less, 50.0f)}));
    core.handleParameterChangeInRealTime(*core.getParameterAt(A), 1.0f);
    EXPECT_EQ(core.getParameterAt(B)->getRawValue(), 1.0f);
}
