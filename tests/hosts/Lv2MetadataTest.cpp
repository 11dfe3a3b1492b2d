#include "hosts/HostParameters.h"
#include "hosts/PluginLoader.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Korvel::Test;

namespace
{
// One scale point of an LV2 parameter as a host reads it.
struct ScalePoint
{
    float value;
    std::string label;
};

struct Lv2Parameter
{
    float minimum = 0.0f;
    float maximum = 0.0f;
    std::vector<ScalePoint> points;
};

// The build's bundle read by lilv (JUCE's copy, the one its LV2 host reads with), alone in a world of
// its own: every parameter the plug-in declares writable, by its ID, with its range and scale points.
std::map<std::string, Lv2Parameter> lv2ParametersOfTheBundle()
{
    const juce::File bundle(VELTO_LV2_BUNDLE);
    const auto pluginUri = PluginLoader::pluginUriOfManifest(bundle);
    const std::string prefix = pluginUri.toStdString() + ":";

    std::unique_ptr<LilvWorld, decltype(&lilv_world_free)> world(lilv_world_new(), lilv_world_free);
    using Node = std::unique_ptr<LilvNode, decltype(&lilv_node_free)>;
    auto uri = [&world](const char* text) { return Node(lilv_new_uri(world.get(), text), lilv_node_free); };
    const Node bundleUri(lilv_new_file_uri(world.get(), nullptr,
                                           (bundle.getFullPathName() + "/").toRawUTF8()),
                         lilv_node_free);
    lilv_world_load_bundle(world.get(), bundleUri.get());
    const Node plugin = uri(pluginUri.toRawUTF8());
    lilv_world_load_resource(world.get(), plugin.get());

    const Node writable = uri("http://lv2plug.in/ns/ext/patch#writable");
    const Node minimum = uri("http://lv2plug.in/ns/lv2core#minimum");
    const Node maximum = uri("http://lv2plug.in/ns/lv2core#maximum");
    const Node scalePoint = uri("http://lv2plug.in/ns/lv2core#scalePoint");
    const Node value = uri("http://www.w3.org/1999/02/22-rdf-syntax-ns#value");
    const Node label = uri("http://www.w3.org/2000/01/rdf-schema#label");

    auto number = [&world](const LilvNode* subject, const LilvNode* predicate)
    {
        const Node found(lilv_world_get(world.get(), subject, predicate, nullptr), lilv_node_free);
        return found != nullptr ? lilv_node_as_float(found.get()) : NAN;
    };

    std::map<std::string, Lv2Parameter> parameters;
    LilvNodes* declared = lilv_world_find_nodes(world.get(), plugin.get(), writable.get(), nullptr);
    LILV_FOREACH(nodes, i, declared)
    {
        const LilvNode* node = lilv_nodes_get(declared, i);
        const std::string nodeUri = lilv_node_as_uri(node);
        if (nodeUri.rfind(prefix, 0) != 0) continue;
        Lv2Parameter& parameter = parameters[nodeUri.substr(prefix.size())];
        parameter.minimum = number(node, minimum.get());
        parameter.maximum = number(node, maximum.get());
        LilvNodes* points = lilv_world_find_nodes(world.get(), node, scalePoint.get(), nullptr);
        LILV_FOREACH(nodes, j, points)
        {
            const LilvNode* point = lilv_nodes_get(points, j);
            const Node text(lilv_world_get(world.get(), point, label.get(), nullptr), lilv_node_free);
            parameter.points.push_back(
                {number(point, value.get()), text != nullptr ? lilv_node_as_string(text.get()) : ""});
        }
        lilv_nodes_free(points);
    }
    lilv_nodes_free(declared);
    return parameters;
}
} // namespace

// An LV2 parameter carries its plain value (a choice its entry's number), so each scale point sits at one
// of those values, one per step from lv2:minimum to lv2:maximum, and is labelled with the text the VST3
// shows for that step: "Lfo 1 Destination 1" at 1 is "InputGain", not the last entry.
TEST(HostedLv2Metadata, ScalePointsSitAtTheValuesTheParametersCarry)
{
    const auto lv2 = lv2ParametersOfTheBundle();
    ASSERT_EQ(lv2.size(), 297u);

    const auto& loader = PluginLoader::forFormat(PluginFormat::Vst3);
    auto vst3 = loader.instantiate(48000.0, 512);
    const HostParameters vst3Parameters(*vst3, loader);

    int withPoints = 0;
    int choices = 0;
    for (const auto& [id, parameter] : lv2)
    {
        if (parameter.points.empty()) continue;
        SCOPED_TRACE(id);
        ++withPoints;
        choices += parameter.maximum > 1.0f;
        auto& vst3Parameter = vst3Parameters.byId(id);
        const int steps = vst3Parameter.getNumSteps();
        ASSERT_EQ(static_cast<int>(parameter.points.size()), steps);
        ASSERT_EQ(parameter.maximum - parameter.minimum, static_cast<float>(steps - 1));

        std::map<int, std::string> labels;
        for (const auto& point : parameter.points)
        {
            const float step = point.value - parameter.minimum;
            ASSERT_EQ(step, std::round(step)) << "a scale point between two values: " << point.value;
            ASSERT_TRUE(step >= 0.0f && step < static_cast<float>(steps)) << point.value;
            EXPECT_TRUE(labels.emplace(static_cast<int>(step), point.label).second) << "twice: " << point.value;
        }
        for (const auto& [step, text] : labels)
            EXPECT_EQ(text, vst3Parameter.getText(static_cast<float>(step) / static_cast<float>(steps - 1), 1024)
                                .toStdString())
                << "at " << parameter.minimum + static_cast<float>(step);
    }
    // The switches and the choices (those of more than two entries reach beyond 1).
    EXPECT_EQ(withPoints, 161);
    EXPECT_EQ(choices, 39);
}

// What JUCE's LV2 host makes of the points: every parameter offers exactly its own choices, in the order
// and with the texts the VST3 shows, and each text selects its own step. The parameters share their lists
// of points in the file, so a point taken from the wrong list, dropped, doubled or out of order shows here.
TEST(HostedLv2Metadata, JucesHostOffersEachParameterItsOwnChoicesInOrder)
{
    const auto& lv2Loader = PluginLoader::forFormat(PluginFormat::Lv2);
    auto lv2 = lv2Loader.instantiate(48000.0, 512);
    const HostParameters lv2Parameters(*lv2, lv2Loader);
    const auto& vst3Loader = PluginLoader::forFormat(PluginFormat::Vst3);
    auto vst3 = vst3Loader.instantiate(48000.0, 512);
    const HostParameters vst3Parameters(*vst3, vst3Loader);

    int withChoices = 0;
    int longLists = 0;
    for (auto* parameter : lv2Parameters.products())
    {
        const auto id = lv2Parameters.idOf(*parameter);
        SCOPED_TRACE(id);
        const auto choices = parameter->getAllValueStrings();
        auto& vst3Parameter = vst3Parameters.byId(id);
        if (choices.isEmpty()) continue; // a value without points (the lilv test above counts those with)
        ++withChoices;
        longLists += choices.size() > 100;
        ASSERT_EQ(parameter->getNumSteps(), choices.size());
        ASSERT_EQ(vst3Parameter.getNumSteps(), choices.size());
        const float last = static_cast<float>(choices.size() - 1);
        for (int step = 0; step < choices.size(); ++step)
        {
            ASSERT_EQ(choices[step], vst3Parameter.getText(static_cast<float>(step) / last, 1024))
                << "step " << step;
            if (choices.indexOf(choices[step]) != step) continue; // a repeated text selects its first step
            EXPECT_FLOAT_EQ(parameter->getValueForText(choices[step]), static_cast<float>(step) / last)
                << choices[step];
        }
    }
    EXPECT_EQ(withChoices, 161);
    // The modulation destination choosers.
    EXPECT_EQ(longLists, 32);
}
