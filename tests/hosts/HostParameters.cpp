/*
 * Translates between the IDs a host sees and the product's own, so tests can address a parameter
 * the same way in both formats. idOf() does the translation, by table lookup for VST3 and by
 * cutting off a prefix for LV2; byId() and products() scan the instance's parameters through it.
 */
#include "hosts/HostParameters.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Korvel::Test
{
const std::vector<GoldenVst3Parameter>& goldenVst3Parameters()
{
    // Read on the first call and kept for the whole run. If reading throws, the next call tries
    // again.
    static const std::vector<GoldenVst3Parameter> rows = []
    {
        std::vector<GoldenVst3Parameter> result;
        std::ifstream in(std::string(VELTO_HOST_GOLDEN_DIR) + "/vst3-parameter-ids.tsv");
        if (!in) throw std::runtime_error("no golden list of VST3 parameter IDs");
        std::string line;
        while (std::getline(in, line))
        {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::string vst3Id, id, name;
            std::getline(fields, vst3Id, '\t');
            std::getline(fields, id, '\t');
            // Takes the rest of the line, so a tab inside the name stays part of it.
            std::getline(fields, name);
            result.push_back({juce::String(vst3Id), id, name});
        }
        return result;
    }();
    return rows;
}

HostParameters::HostParameters(juce::AudioPluginInstance& hosted, const PluginLoader& loader)
    : instance(hosted), format(loader.format()), lv2Prefix("des:" + loader.identifier() + ":")
{
}

std::string HostParameters::idOf(const juce::AudioProcessorParameter& parameter) const
{
    const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*>(&parameter);
    // A parameter without a host-side ID cannot be matched, so it counts as not ours.
    if (hosted == nullptr) return {};
    const auto hostId = hosted->getParameterID();
    // With the prefix "des:<uri>:", the host ID "des:<uri>:GateModulatorFlip" gives
    // "GateModulatorFlip"; one without the prefix gives an empty ID.
    if (format == PluginFormat::Lv2)
        return hostId.startsWith(lv2Prefix) ? hostId.substring(lv2Prefix.length()).toStdString()
                                            : std::string();
    // The "-" row becomes an empty ID, which keeps the bypass out of products().
    for (const auto& row : goldenVst3Parameters())
        if (row.vst3Id == hostId) return row.id == "-" ? std::string() : row.id;
    return {};
}

juce::AudioProcessorParameter& HostParameters::byId(const std::string& id) const
{
    for (auto* parameter : instance.getParameters())
        if (idOf(*parameter) == id) return *parameter;
    throw std::out_of_range("no hosted parameter " + id);
}

std::vector<juce::AudioProcessorParameter*> HostParameters::products() const
{
    std::vector<juce::AudioProcessorParameter*> result;
    for (auto* parameter : instance.getParameters())
        if (!idOf(*parameter).empty()) result.push_back(parameter);
    return result;
}
} // namespace Korvel::Test
