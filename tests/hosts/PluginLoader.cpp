/*
 * Finds the one built plug-in of a format through JUCE's hosting and makes instances of it. The
 * constructor does the scan and keeps the description it found, so each later instantiation starts
 * from that description without scanning again. A failed scan or creation throws, with the
 * format's name or the offending bundle in the message.
 */
#include "hosts/PluginLoader.h"

#include <stdexcept>

namespace Korvel::Test
{
std::string formatName(PluginFormat format)
{
    return format == PluginFormat::Vst3 ? "VST3" : "LV2";
}

PluginLoader& PluginLoader::forFormat(PluginFormat format)
{
    // Both loaders are built on the first call, whichever format is asked for, so either scan can
    // throw here. A static whose constructor threw is built anew on the next call.
    static PluginLoader vst3(PluginFormat::Vst3);
    static PluginLoader lv2(PluginFormat::Lv2);
    return format == PluginFormat::Vst3 ? vst3 : lv2;
}

juce::String PluginLoader::pluginUriOfManifest(const juce::File& bundle)
{
    // JUCE writes "<uri>" on its own line, then "\ta lv2:Plugin ;".
    const auto lines = juce::StringArray::fromLines(bundle.getChildFile("manifest.ttl").loadFileAsString());
    for (int i = 0; i + 1 < lines.size(); ++i)
    {
        const auto subject = lines[i].trim();
        // The brackets are cut off: "<urn:a>" has 7 characters, so substring(1, 6) gives "urn:a".
        if (subject.startsWithChar('<') && subject.endsWithChar('>') &&
            lines[i + 1].trim().startsWith("a lv2:Plugin"))
            return subject.substring(1, subject.length() - 1);
    }
    return {};
}

PluginLoader::PluginLoader(PluginFormat format) : kind(format)
{
    juce::OwnedArray<juce::PluginDescription> found;
    if (format == PluginFormat::Vst3)
    {
        host = std::make_unique<juce::VST3PluginFormat>();
        host->findAllTypesForFile(found, VELTO_VST3_BUNDLE);
    }
    else
    {
        host = std::make_unique<juce::LV2PluginFormat>();
        const juce::File bundle(VELTO_LV2_BUNDLE);
        // Called for its side effect, loading the bundles beside ours; the lookup by URI below
        // needs them loaded.
        host->searchPathsForPlugins(juce::FileSearchPath(bundle.getParentDirectory().getFullPathName()),
                                    false);
        const auto uri = pluginUriOfManifest(bundle);
        // JUCE reads the system's LV2 folders first, and lilv keeps the first bundle of a URI.
        const auto folders = host->getDefaultLocationsToSearch();
        for (int f = 0; f < folders.getNumPaths(); ++f)
            for (const auto& installed : folders[f].findChildFiles(juce::File::findDirectories, false))
                if (installed != bundle && pluginUriOfManifest(installed) == uri)
                    throw std::runtime_error("LV2: the installed " +
                                             installed.getFullPathName().toStdString() +
                                             " would stand in for the build's " + uri.toStdString());
        // Without a URI, `found` stays empty and the count check below throws.
        if (uri.isNotEmpty()) host->findAllTypesForFile(found, uri);
    }
    if (found.size() != 1)
        throw std::runtime_error(formatName(format) + ": expected one plug-in in the build tree, found " +
                                 std::to_string(found.size()));
    // Copied, because `found` deletes its descriptions when the constructor returns.
    plugin = *found[0];
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::instantiate(double sampleRate, int blockSize) const
{
    juce::String error;
    auto instance = host->createInstanceFromDescription(plugin, sampleRate, blockSize, error);
    if (instance == nullptr)
        throw std::runtime_error(formatName(kind) + ": cannot create an instance: " + error.toStdString());
    return instance;
}
} // namespace Korvel::Test
