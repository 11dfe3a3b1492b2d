#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "effect/engine/VeltoDSPCore.h"
#include "hosts/FormatTest.h"
#include "hosts/HostParameters.h"

#include <algorithm>
#include <map>
#include <string>

using namespace Korvel::Test;

namespace
{
// The product's published parameters, ID to name, from the product's own list.
std::map<std::string, std::string> productParameters()
{
    VeltoDSPCore core;
    std::map<std::string, std::string> result;
    for (const auto* parameter : core.getParameterList()->hostParameters)
        result.emplace(parameter->ID, parameter->displayName);
    return result;
}

std::vector<std::string> productParameterOrder()
{
    VeltoDSPCore core;
    std::vector<std::string> ids;
    for (const auto* parameter : core.getParameterList()->hostParameters)
        ids.push_back(parameter->ID);
    return ids;
}
} // namespace

class HostedParameters : public FormatTest
{
};

// Every published parameter of the product is there once, under its ID and name, and nothing else but the
// bypass the format adds (JUCE's "Bypass" parameter in the VST3, the "enabled" port in the LV2).
TEST_P(HostedParameters, AreTheProductsWithTheirIdsAndNames)
{
    const auto expected = productParameters();
    ASSERT_EQ(expected.size(), 297u);

    auto instance = loader().instantiate(48000.0, 512);
    const HostParameters parameters(*instance, loader());
    const auto ours = parameters.products();
    EXPECT_EQ(ours.size(), 297u);
    std::map<std::string, std::string> found;
    for (const auto* parameter : ours)
        EXPECT_TRUE(found.emplace(parameters.idOf(*parameter), parameter->getName(1024).toStdString()).second)
            << "twice: " << parameters.idOf(*parameter);
    EXPECT_EQ(found, expected);

    ASSERT_EQ(instance->getParameters().size(), 298);
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    EXPECT_TRUE(parameters.idOf(*bypass).empty());
    if (GetParam() == PluginFormat::Vst3)
    {
        EXPECT_EQ(bypass->getName(1024), "Bypass");
        EXPECT_EQ(instance->getParameters().getLast(), bypass);
    }
}

// The VST3 lists them in the product's order (an LV2 host orders them as it likes).
TEST(HostedVst3Parameters, ComeInTheProductsOrder)
{
    const auto& loader = PluginLoader::forFormat(PluginFormat::Vst3);
    auto instance = loader.instantiate(48000.0, 512);
    const HostParameters parameters(*instance, loader);
    std::vector<std::string> order;
    for (const auto* parameter : parameters.products())
        order.push_back(parameters.idOf(*parameter));
    EXPECT_EQ(order, productParameterOrder());
}

// Hosts store automation by VST3 parameter ID: every one is the golden list's, in its order.
TEST(HostedVst3Parameters, IdsAreTheGoldenLists)
{
    auto instance = PluginLoader::forFormat(PluginFormat::Vst3).instantiate(48000.0, 512);
    const auto& golden = goldenVst3Parameters();
    const auto& hosted = instance->getParameters();
    ASSERT_EQ(static_cast<std::size_t>(hosted.size()), golden.size());
    for (int i = 0; i < hosted.size(); ++i)
    {
        const auto* parameter = dynamic_cast<const juce::HostedAudioProcessorParameter*>(hosted[i]);
        ASSERT_NE(parameter, nullptr);
        const auto& row = golden[static_cast<std::size_t>(i)];
        EXPECT_EQ(parameter->getParameterID(), row.vst3Id) << "parameter " << i << " " << row.id;
        EXPECT_EQ(parameter->getName(1024).toStdString(), row.name) << "parameter " << i;
    }
}

VELTO_FOR_EVERY_FORMAT(HostedParameters);
