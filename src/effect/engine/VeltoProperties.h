#pragma once

#include "dsp/framework/PluginProperties.h"

// The product's compiled-in description: identifier, preset extension, no MIDI input, one stereo input
// bus and one stereo output bus, each also accepting mono.
class VeltoProperties : public Korvel::PluginProperties
{
public:
    VeltoProperties()
    {
        productId = "krvlvelto";
        presetExtension = "krvlvlt";
        hasMidiInput = false;
        using Korvel::ChannelLayout;
        busLayout.inputs = {{"Input", ChannelLayout::Stereo, {ChannelLayout::Mono, ChannelLayout::Stereo}}};
        busLayout.outputs = {{"Output", ChannelLayout::Stereo, {ChannelLayout::Mono, ChannelLayout::Stereo}}};
        busLayout.inputOutputMatch = true;
        busLayout.useAllOutputChannels = false;
    }
};
