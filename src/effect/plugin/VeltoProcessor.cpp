#include "effect/plugin/VeltoProcessor.h"

#include "effect/engine/VeltoDSPCore.h"
#include "effect/design/VeltoDesign.h"

#include <memory>

VeltoProcessor::VeltoProcessor(Korvel::DSP::ResourcesManager presetFolders)
    : PluginProcessor(std::make_unique<VeltoDSPCore>(), std::make_unique<VeltoDesign>(), std::move(presetFolders))
{
}

juce::AudioProcessorEditor* VeltoProcessor::createEditor()
{
    // Until the product's editor exists.
    return new juce::GenericAudioProcessorEditor(*this);
}

// The plug-in's entry point: the host wrapper's instance constructor calls it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VeltoProcessor();
}
