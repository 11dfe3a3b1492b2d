#include "effect/plugin/VeltoProcessor.h"

#include "effect/engine/VeltoDSPCore.h"
#include "effect/design/VeltoDesign.h"
#include "effect/ui/VeltoControlFactory.h"
#include "effect/ui/VeltoEditor.h"

#include <memory>

VeltoProcessor::VeltoProcessor(Korvel::DSP::ResourcesManager presetFolders)
    : PluginProcessor(std::make_unique<VeltoDSPCore>(), std::make_unique<VeltoDesign>(), std::move(presetFolders))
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
