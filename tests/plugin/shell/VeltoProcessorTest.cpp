/*
 * Builds the real processor, by way of the plug-in's factory function or directly, and checks its
 * identity, its presets when no folders exist, and how long an instance takes from construction to
 * destruction. Every test creates the JUCE runtime first, so that it is destroyed last, after the
 * processor that depends on it. Tests that construct the processor themselves point it at a
 * temporary folder.
 */
#include "plugin/VeltoProcessor.h"
#include "plugin/LatestVersionRequester.h"
#include "plugin/PluginWebServices.h"
#include "plugin/PresetManager.h"
#include "plugin/model/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using namespace Korvel;
using namespace Korvel::Test;

namespace
{
// Places the three bases below one root, so that results don't depend on presets installed for the
// current user.
DSP::ResourcesManager foldersBelow(const std::filesystem::path& root)
{
    DSP::ResourcesManager::Bases bases;
    bases.documents = root / "documents";
    bases.factory = root / "factory";
    bases.userData = root / "userData";
    return DSP::ResourcesManager(bases);
}
} // namespace

TEST(VeltoProcessor, IsTheProductForHosts)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    std::unique_ptr<juce::AudioProcessor> plugin(createPluginFilter());
    // An ASSERT, because the static_cast below relies on this type.
    ASSERT_NE(dynamic_cast<VeltoProcessor*>(plugin.get()), nullptr);
    EXPECT_EQ(plugin->getName(), "KORVEL Velto");
    EXPECT_TRUE(static_cast<VeltoProcessor*>(plugin.get())->useOpenGLRendering());
    // The build's one version: the update check compares against it.
    EXPECT_STREQ(PluginWebServices::currentVersion, "1.2.8");
}

TEST(VeltoProcessor, MissingPresetFoldersLeaveOnlyTheDefaultPreset)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    // Nothing creates "missing", so none of the three bases exists.
    VeltoProcessor processor(foldersBelow(folder.path() / "missing"));
    const auto* presets = processor.getCore().getPresetManager();
    ASSERT_EQ(presets->presets.size(), 1u);
    EXPECT_EQ(presets->presets[0]->name, "Default");
}

TEST(VeltoProcessor, HundredInstancesComeAndGoQuickly)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    // Set but empty: no request leaves the machine, whatever the build or the environment names.
    std::optional<std::string> previous;
    // Copied into a string because setenv may invalidate the pointer from getenv. The optional
    // tells a variable that was unset from one set to empty, so that either state can be restored.
    if (const char* old = std::getenv(LatestVersionRequester::endPointVariable)) previous = old;
    setenv(LatestVersionRequester::endPointVariable, "", 1);

    const auto folders = foldersBelow(folder.path());
    auto slowest = std::chrono::steady_clock::duration::zero();
    for (int i = 0; i < 100; ++i)
    {
        // The inner scope ends before the second reading of the clock, so the destructor is timed
        // too. Keeping the slowest round means one slow instance can't hide in an average.
        const auto start = std::chrono::steady_clock::now();
        {
            VeltoProcessor processor(folders);
            processor.prepareToPlay(48000.0, 512);
            juce::AudioBuffer<float> buffer(2, 512);
            buffer.clear();
            juce::MidiBuffer midi;
            processor.processBlock(buffer, midi);
        }
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
    }
    if (previous)
        setenv(LatestVersionRequester::endPointVariable, previous->c_str(), 1);
    else
        unsetenv(LatestVersionRequester::endPointVariable);

    // Typically some tens of milliseconds; the bound leaves room for a loaded machine.
    EXPECT_LT(slowest, std::chrono::seconds(1));
}
