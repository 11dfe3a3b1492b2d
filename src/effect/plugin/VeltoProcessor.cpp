#include "effect/plugin/VeltoProcessor.h"

#include "effect/engine/VeltoDSPCore.h"
#include "effect/design/VeltoDesign.h"
#include "effect/ui/VeltoControlFactory.h"
#include "effect/ui/VeltoEditor.h"

#include <memory>

namespace
{
std::unique_ptr<Korvel::UI::Design> makeDesign()
{
    return std::make_unique<VeltoDesign>();
}
} // namespace

// The design waits for an editor: a host's instance without one never builds it.
VeltoProcessor::VeltoProcessor(Korvel::DSP::ResourcesManager presetFolders)
    : PluginProcessor(std::make_unique<VeltoDSPCore>(), &makeDesign, std::move(presetFolders))
{
}

juce::AudioProcessorEditor* VeltoProcessor::createEditor()
{
    // message
    return new VeltoEditor(*this, std::make_unique<VeltoControlFactory>());
}

// The plug-in's entry point: the host wrapper's instance constructor calls it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VeltoProcessor();
}
