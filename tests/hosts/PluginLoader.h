#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

namespace Korvel::Test
{
enum class PluginFormat
{
    Vst3,
    Lv2
};

std::string formatName(PluginFormat format);

// Our plug-in in one format, found in this build tree and loaded through JUCE's hosting the way a host
// loads it. The VST3 is opened by its bundle path; JUCE's LV2 host reads every LV2 it can find, so the
// LV2 is picked by the plug-in URI that our bundle's manifest declares. One loader per format and
// process (the LV2 world is read once); message thread only.
class PluginLoader
{
public:
    static PluginLoader& forFormat(PluginFormat format);

    // A new instance, not yet prepared, with the host's default buses. Throws std::runtime_error when the
    // format cannot create it.
    std::unique_ptr<juce::AudioPluginInstance> instantiate(double sampleRate, int blockSize) const;

    const juce::PluginDescription& description() const { return plugin; }
    PluginFormat format() const { return kind; }
    // The LV2 plug-in URI, or the VST3 bundle path.
    const juce::String& identifier() const { return plugin.fileOrIdentifier; }

    // The plug-in URI of the manifest.ttl in `bundle`; empty when it declares none.
    static juce::String pluginUriOfManifest(const juce::File& bundle);

private:
    explicit PluginLoader(PluginFormat format);

    PluginFormat kind;
    std::unique_ptr<juce::AudioPluginFormat> host;
    juce::PluginDescription plugin;
};
} // namespace Korvel::Test
