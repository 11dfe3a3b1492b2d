#include "effect/plugin/VeltoProcessor.h"

#include "effect/engine/VeltoDSPCore.h"
#include "effect/design/VeltoDesign.h"
#include "ui/editor/ControlFactory.h"
#include "ui/editor/PluginEditor.h"

#include <memory>

VeltoProcessor::VeltoProcessor(Korvel::DSP::ResourcesManager presetFolders)
    : PluginProcessor(std::make_unique<VeltoDSPCore>(), std::make_unique<VeltoDesign>(), std::move(presetFolders))
{
}

juce::AudioProcessorEditor* VeltoProcessor::createEditor()
{
    // The generic editor over the library's controls, until the product's own editor decorates it.
    return new Korvel::UI::PluginEditor(*this, std::make_unique<Korvel::UI::ControlFactory>());
}

// The plug-in's entry point: the host wrapper's instance constructor calls it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VeltoProcessor();
}
