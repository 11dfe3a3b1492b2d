#include "plugin/ParametersData.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace Korvel;

namespace
{
// Records told apart by their host parameter.
class ParametersDataTest : public ::testing::Test
{
protected:
    ParametersDataTest()
    {
        for (std::size_t i = 0; i < hosts.size(); ++i)
            hosts[i] = std::make_unique<juce::AudioParameterBool>(juce::ParameterID("p" + juce::String(i), 1),
                                                                  "P" + juce::String(i), false);
    }

    DSP::AudioParameterData entry(std::size_t i) const { return {nullptr, hosts[i].get(), nullptr}; }

    std::array<std::unique_ptr<juce::AudioParameterBool>, 5> hosts;
};
} // namespace

TEST_F(ParametersDataTest, OneEntryFormHoldsItUnderGroupZeroKeyZero)
{
    const DSP::ParametersData data(entry(0));

    ASSERT_EQ(data.parameterMaps.size(), 1u);
    ASSERT_EQ(data.parameters.size(), 1u);
    EXPECT_EQ(data.parameters[0].audioParameter, hosts[0].get());
    ASSERT_NE(data.getParameterData(0, 0ul), nullptr);
    EXPECT_EQ(data.getParameterData(0, 0ul)->audioParameter, hosts[0].get());
}

TEST_F(ParametersDataTest, MissingGroupsAndKeysGiveNull)
{
    DSP::ParametersData one(entry(0));
    EXPECT_EQ(one.getParameterData(1, 0ul), nullptr);

    DSP::ParametersData three;
    three.addGroup({{0ul, entry(0)}, {1ul, entry(1)}, {2ul, entry(2)}});
    EXPECT_EQ(three.getParameterData(0, 3ul), nullptr);
    EXPECT_EQ(three.getParameterData(0, std::nullopt), nullptr);
    ASSERT_NE(three.getParameterData(0, 2ul), nullptr);
    EXPECT_EQ(three.getParameterData(0, 2ul)->audioParameter, hosts[2].get());

    EXPECT_EQ(DSP::ParametersData().getParameterData(0, 0ul), nullptr);
}

TEST_F(ParametersDataTest, GroupsKeepTheirEntriesAndTheFlatListTheirOrder)
{
    DSP::ParametersData data;
    data.addGroup({{1ul, entry(1)}, {0ul, entry(0)}});
    data.addGroup({{0ul, entry(4)}, {1ul, entry(3)}});

    ASSERT_EQ(data.parameters.size(), 4u);
    const std::array<std::size_t, 4> expected{0, 1, 4, 3};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(data.parameters[i].audioParameter, hosts[expected[i]].get()) << i;
    EXPECT_EQ(data.getParameterData(1, 1ul)->audioParameter, hosts[3].get());
}

TEST_F(ParametersDataTest, CopiesAreDeep)
{
    DSP::ParametersData original;
    original.addGroup({{0ul, entry(0)}, {1ul, entry(1)}});
    const DSP::ParametersData copy(original);
    DSP::ParametersData assigned;
    assigned = original;

    original.getParameterData(0, 0ul)->audioParameter = hosts[4].get();
    original.parameterMaps[0].erase(1ul);
    original.parameters.clear();

    for (const auto* data : {&copy, static_cast<const DSP::ParametersData*>(&assigned)})
    {
        EXPECT_EQ(data->getParameterData(0, 0ul)->audioParameter, hosts[0].get());
        EXPECT_NE(data->getParameterData(0, 1ul), nullptr);
        EXPECT_EQ(data->parameters.size(), 2u);
        EXPECT_NE(data->getParameterData(0, 0ul), original.getParameterData(0, 0ul));
    }
}
