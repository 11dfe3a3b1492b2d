#pragma once

#include "plugin/PluginProcessor.h"

// The product's processor: the maker's processor over the effect's core and design, with the editor.
class VeltoProcessor : public Korvel::DSP::PluginProcessor
{
public:
    // Message thread. Builds the product's core and design; the preset folders default to the platform's.
    explicit VeltoProcessor(Korvel::DSP::ResourcesManager presetFolders = Korvel::DSP::ResourcesManager());
    ~VeltoProcessor() override = default;

    // Message thread.
    juce::AudioProcessorEditor* createEditor() override;
    bool useOpenGLRendering() override { return true; }
};
