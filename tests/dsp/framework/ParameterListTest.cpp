#include "dsp/framework/ParameterList.h"
#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/ChoiceParameter.h"
#include "dsp/framework/ContinuousParameterValue.h"
#include "dsp/framework/DestinationParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/ParameterListUser.h"
#include "dsp/framework/SourceParameter.h"
#include "dsp/framework/StringArrayParameter.h"
#include "dsp/framework/StringParameter.h"
#include "dsp/framework/UIParameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
Nullable<unsigned long> at(unsigned long i)
{
    return Nullable<unsigned long>(i);
}

std::unique_ptr<FloatParameter> makeFloat(unsigned long i, const std::string& name, bool host = true,
                                          bool modulatable = true, bool continuous = true)
{
    FloatParameterAttributes a(0, 1, ParameterUnit::None);
    a.isHostParameter = host;
    a.isModulatable = modulatable;
    if (!continuous) a.valueType = ParameterValueType::Discrete;
    return std::make_unique<FloatParameter>(at(i), name, 0.0f, a);
}

std::vector<std::string> idsOf(const std::vector<Parameter*>& list)
{
    std::vector<std::string> ids;
    for (auto* p : list)
        ids.push_back(p->ID);
    return ids;
}
} // namespace

TEST(ParameterList, DestinationChoosersListTheSameTargetsWhateverTheOrder)
{
    ParameterList early(5), late(5);
    early.addParameter(std::make_unique<DestinationParameter>(at(0), "Destination"));
    early.addParameter(makeFloat(1, "DryWet"));
    early.addParameter(makeFloat(2, "Feedback"));
    late.addParameter(makeFloat(1, "DryWet"));
    late.addParameter(makeFloat(2, "Feedback"));
    late.addParameter(std::make_unique<DestinationParameter>(at(0), "Destination"));
    for (ParameterList* list : {&early, &late})
    {
        auto* chooser = list->destinationParameters.at(0);
        EXPECT_EQ(chooser->choices, (std::vector<std::string>{"- None -", "DryWet", "Feedback"}));
        EXPECT_EQ(chooser->maxValue, 2.0f);
    }
}

// Every chooser holds the list's one list of names: a target added after some choosers joined reaches
// all of them, names and range alike.
TEST(ParameterList, DestinationChoosersHoldOneListThatGrowsForAll)
{
    ParameterList list(5);
    list.addParameter(std::make_unique<DestinationParameter>(at(0), "Destination1"));
    list.addParameter(makeFloat(1, "DryWet"));
    list.addParameter(std::make_unique<DestinationParameter>(at(2), "Destination2"));
    list.addParameter(makeFloat(3, "Feedback"));
    list.addParameter(makeFloat(4, "Internal", false)); // no target
    ASSERT_EQ(list.destinationParameters.size(), 2u);
    for (auto* chooser : list.destinationParameters)
    {
        EXPECT_TRUE(chooser->choices.sharesWith(list.destinationChoices)) << chooser->ID;
        EXPECT_EQ(chooser->choices, (std::vector<std::string>{"- None -", "DryWet", "Feedback"}));
        EXPECT_EQ(chooser->maxValue, 2.0f) << chooser->ID;
        EXPECT_EQ(chooser->valueFromStringFunction("Feedback"), 2.0f) << chooser->ID;
    }
}

TEST(ParameterList, FilesEveryKindInItsLists)
{
    ParameterList list(12);
    std::vector<StringArrayParameter::Value> items = {{at(0), "Delay"}, {at(1), "Gate"}};
    list.addParameter(makeFloat(0, "DryWet"));
    list.addParameter(makeFloat(1, "Internal", false));
    list.addParameter(makeFloat(2, "Stepped", true, true, false));       // discrete: never modulatable
    list.addParameter(makeFloat(3, "Fixed", true, false));               // not modulatable
    list.addParameter(makeFloat(4, "InternalModulatable", false, true)); // internal: never modulatable
    list.addParameter(std::make_unique<BoolParameter>(at(5), "Switch", true, BoolParameterAttributes()));
    list.addParameter(std::make_unique<StringParameter>(at(6), "Name", "init"));
    list.addParameter(std::make_unique<StringArrayParameter>(at(7), "Chain", items, items));
    list.addParameter(std::make_unique<UIParameter>(at(8), "Lfo1Visualizer"));
    list.addParameter(std::make_unique<SourceParameter>(at(9), "Source"));
    list.addParameter(makeFloat(10, "Feedback"));

    EXPECT_EQ(idsOf(list.parameters),
              (std::vector<std::string>{"DryWet", "Internal", "Stepped", "Fixed", "InternalModulatable",
                                        "Switch", "Source", "Feedback"}));
    EXPECT_EQ(idsOf(list.hostParameters),
              (std::vector<std::string>{"DryWet", "Stepped", "Fixed", "Switch", "Source", "Feedback"}));
    EXPECT_EQ(idsOf(list.internalParameters), (std::vector<std::string>{"Internal", "InternalModulatable"}));
    EXPECT_EQ(idsOf(list.modulatableParameters), (std::vector<std::string>{"DryWet", "Feedback"}));
    ASSERT_EQ(list.stringParameters.size(), 1u);
    EXPECT_EQ(list.stringParameters[0]->ID, "Name");
    ASSERT_EQ(list.stringArrayParameters.size(), 1u);
    EXPECT_EQ(list.stringArrayParameters[0]->ID, "Chain");
    EXPECT_EQ(list.sourceParameters.size(), 1u);
    EXPECT_EQ(list.getParameter("Lfo1Visualizer"), list.ownedParameters[8].get());
    EXPECT_EQ(list.getParameter("Nothing"), nullptr);
    EXPECT_EQ(list.ownedParameters[11], nullptr);

    // Every value of a continuous parameter reports to the list and borrows under it.
    auto* value = dynamic_cast<ContinuousParameterValue*>(list.parameters[0]->parameterValue.get());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->listener, &list);
    EXPECT_EQ(list.getSubUsers().size(), 5u);

    // The list hands its history to every parameter it holds.
    HistoryManager history;
    list.setHistoryManager(&history);
    EXPECT_EQ(list.parameters[3]->getHistoryManager(), &history);
    EXPECT_EQ(list.stringParameters[0]->getHistoryManager(), &history);
    EXPECT_EQ(list.stringArrayParameters[0]->getHistoryManager(), &history);
}

TEST(ParameterList, IndicesAndIdsAreCheckedWhenAdding)
{
    ParameterList list(2);
    list.addParameter(makeFloat(0, "Same"));
    list.addParameter(makeFloat(1, "Same"));
    EXPECT_EQ(list.getParameter("Same"), list.ownedParameters[0].get()); // the first added wins
    EXPECT_THROW(list.addParameter(makeFloat(2, "Beyond")), std::out_of_range);
    // A second parameter for a slot is refused: the first stays filed and alive.
    EXPECT_THROW(list.addParameter(makeFloat(0, "Again")), std::invalid_argument);
    EXPECT_EQ(list.ownedParameters[0]->ID, "Same");
    EXPECT_EQ(list.parameters.size(), 2u);
    EXPECT_EQ(list.getParameter("Again"), nullptr);
}

TEST(ParameterList, ExtraParametersAreOwnedAndFoundById)
{
    ParameterList list(1);
    ChoiceParameterAttributes pages({"Main", "Modulation"});
    auto selector = std::make_unique<ChoiceParameter>(at(1), "PageSelector", 0, pages);
    selector->isUIOnly = true;
    auto* raw = selector.get();
    list.addExtraParameter(std::move(selector));
    EXPECT_EQ(list.getParameter("PageSelector"), raw);
    ASSERT_EQ(list.extraParameters.size(), 1u);
    EXPECT_EQ(list.extraParameters[0], raw);
    EXPECT_TRUE(list.parameters.empty());
    EXPECT_TRUE(list.hostParameters.empty());
}

TEST(ParameterList, ExtraParametersTakeTheirSlotInTheSystemTable)
{
    ParameterList list(1);
    ChoiceParameterAttributes pages({"A", "B"});
    auto* second = new ChoiceParameter(at(2), "PageSelector2", 0, pages);
    list.addExtraParameter(std::unique_ptr<ParameterBase>(second), 2);
    auto* first = new ChoiceParameter(at(0), "PageSelector0", 0, pages);
    list.addExtraParameter(std::unique_ptr<ParameterBase>(first), 0);

    ASSERT_EQ(list.ownedExtraParameters.size(), 3u);
    EXPECT_EQ(list.ownedExtraParameters[0].get(), first);
    EXPECT_EQ(list.ownedExtraParameters[1], nullptr); // a number without a parameter keeps its slot
    EXPECT_EQ(list.ownedExtraParameters[2].get(), second);
    EXPECT_EQ(list.extraParameters, (std::vector<Parameter*>{second, first})); // in the order added
    EXPECT_EQ(list.getParameter("PageSelector0"), first);

    // A taken slot is refused: the lists still point at the parameter there.
    EXPECT_THROW(list.addExtraParameter(std::make_unique<ChoiceParameter>(at(2), "Again", 0, pages), 2),
                 std::invalid_argument);
    EXPECT_EQ(list.ownedExtraParameters[2].get(), second);
    EXPECT_EQ(list.extraParameters.size(), 2u);
    EXPECT_EQ(list.getParameter("Again"), nullptr);
}

TEST(ParameterList, VisualizedValuesHoldOneEntryPerValue)
{
    ParameterList list(1);
    Visualizable a, b;
    list.onVisualizationEnded(&a); // absent: nothing happens
    EXPECT_EQ(list.visualizedValues.size(), 0u);
    list.onVisualizationStarted(&a);
    list.onVisualizationStarted(&a);
    list.onVisualizationStarted(&b);
    EXPECT_EQ(list.visualizedValues.size(), 2u);
    list.onVisualizationEnded(&a);
    EXPECT_FALSE(list.visualizedValues.contains(&a));
    EXPECT_TRUE(list.visualizedValues.contains(&b));
}

// A walk keeps its copy of the entries between changes: each walk must still visit the entries as they are
// when it starts, after inserts and erases from outside and from inside the previous walk.
TEST(ParameterList, EachWalkVisitsTheEntriesAsTheWalkStarts)
{
    ParameterList list(1);
    Visualizable a, b, c;
    const auto walk = [&](const std::function<void(Visualizable*)>& also = {})
    {
        std::vector<Visualizable*> seen;
        list.visualizedValues.forEach(
            [&](Visualizable* v)
            {
                seen.push_back(v);
                if (also) also(v);
            });
        std::sort(seen.begin(), seen.end());
        return seen;
    };
    const auto sorted = [](std::vector<Visualizable*> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    };

    EXPECT_TRUE(walk().empty());
    list.onVisualizationStarted(&a);
    EXPECT_EQ(walk(), sorted({&a}));
    EXPECT_EQ(walk(), sorted({&a})) << "an unchanged set is walked again";
    list.onVisualizationStarted(&b);
    list.onVisualizationStarted(&a); // present: no change
    EXPECT_EQ(walk(), sorted({&a, &b}));
    list.onVisualizationEnded(&a);
    EXPECT_EQ(walk(), sorted({&b}));
    list.onVisualizationEnded(&c); // absent: no change
    EXPECT_EQ(walk(), sorted({&b}));

    // Reports made by the walk itself show from the next walk on.
    EXPECT_EQ(walk([&](Visualizable* v)
                   {
                       list.onVisualizationEnded(v);
                       list.onVisualizationStarted(&c);
                   }),
              sorted({&b}));
    EXPECT_EQ(walk(), sorted({&c}));
    // An erase and an insert between two walks that leave the size as it was.
    list.onVisualizationEnded(&c);
    list.onVisualizationStarted(&a);
    EXPECT_EQ(walk(), sorted({&a}));
}

TEST(ParameterList, VisualizedValuesTakeConcurrentReportsWhileTheAudioThreadWalks)
{
    ParameterList list(1);
    std::vector<Visualizable> values(32);
    std::atomic<bool> stop{false};
    std::thread reporter(
        [&]
        {
            int i = 0;
            while (!stop.load())
            {
                auto& v = values[static_cast<std::size_t>(i++ % 32)];
                list.onVisualizationStarted(&v);
                list.onVisualizationEnded(&values[static_cast<std::size_t>((i * 7) % 32)]);
            }
        });
    std::size_t visits = 0;
    for (int walk = 0; walk < 5000; ++walk)
    {
        list.onVisualizationStarted(&values[static_cast<std::size_t>(walk % 32)]);
        list.visualizedValues.forEach(
            [&](Visualizable* v)
            {
                visits += v != nullptr;
                list.onVisualizationEnded(v);
            });
    }
    stop.store(true);
    reporter.join();
    EXPECT_GT(visits, 0u);
    EXPECT_LE(list.visualizedValues.size(), 32u);
}

TEST(ParameterListUser, HandsTheListDownTheTree)
{
    auto list = std::make_shared<ParameterList>(3);
    list->addParameter(makeFloat(2, "Gain"));
    ParameterListUser root, child, grandchild, late;
    child.addParameterListUser(&grandchild);
    root.addParameterListUser(&child);
    EXPECT_EQ(grandchild.getParameterList(), nullptr);
    root.initParameterList(list);
    EXPECT_EQ(grandchild.getParameterList(), list);
    root.addParameterListUser(&late);
    EXPECT_EQ(late.getParameterList(), list); // a late user gets it at once

    root.setVoiceIndex(3, 4);
    root.setParameterBufferOffset(64);
    EXPECT_EQ(grandchild.getVoiceIndex(), 3u);
    EXPECT_EQ(grandchild.getVoiceCount(), 4u);
    EXPECT_EQ(late.getParameterBufferOffset(), 64u);

    EXPECT_EQ(late.getParameterAt(2)->ID, "Gain");
    EXPECT_EQ(late.getParameterAt(0), nullptr);
    EXPECT_THROW(late.getParameterAt(3), std::out_of_range);
}

// A pass that changes nothing stops at the root, so whatever made a user below differ has to make the
// next pass reach it: a user set on its own, one added later, one moved to another owner.
TEST(ParameterListUser, APassReachesEveryUserThatDiffers)
{
    ParameterListUser root, child, grandchild, other;
    child.addParameterListUser(&grandchild);
    root.addParameterListUser(&child);
    root.setVoiceIndex(3, 4);
    root.setParameterBufferOffset(64);

    grandchild.setVoiceIndex(7, 1);
    grandchild.setParameterBufferOffset(8);
    root.setVoiceIndex(3, 4);
    root.setParameterBufferOffset(64);
    EXPECT_EQ(grandchild.getVoiceIndex(), 3u);
    EXPECT_EQ(grandchild.getVoiceCount(), 4u);
    EXPECT_EQ(grandchild.getParameterBufferOffset(), 64u);

    ParameterListUser late;
    child.addParameterListUser(&late);
    root.setVoiceIndex(3, 4);
    root.setParameterBufferOffset(64);
    EXPECT_EQ(late.getVoiceIndex(), 3u);
    EXPECT_EQ(late.getParameterBufferOffset(), 64u);

    // Moved: the new owner's passes reach it, the old one's no longer do.
    other.addParameterListUser(&late);
    other.setVoiceIndex(5, 6);
    root.setVoiceIndex(1, 2);
    EXPECT_EQ(late.getVoiceIndex(), 5u);
    EXPECT_EQ(grandchild.getVoiceIndex(), 1u);
}

// An owner and its users may go in either order; what stays keeps passing values.
TEST(ParameterListUser, OwnersAndUsersOutliveEachOther)
{
    ParameterListUser root;
    {
        ParameterListUser child;
        root.addParameterListUser(&child);
        root.setVoiceIndex(1, 1);
    }
    root.setVoiceIndex(2, 2); // the gone child is not visited
    EXPECT_EQ(root.getVoiceIndex(), 2u);

    ParameterListUser survivor;
    {
        ParameterListUser owner;
        owner.addParameterListUser(&survivor);
        owner.setParameterBufferOffset(32);
    }
    survivor.setParameterBufferOffset(16); // looks at no owner that is gone
    EXPECT_EQ(survivor.getParameterBufferOffset(), 16u);
}
