#pragma once

#include "effect/ui/VeltoControlFactory.h"
#include "effect/ui/VeltoDecorations.h"
#include "ui/editor/PluginEditor.h"

#include <memory>

// The product's editor: the maker's editor over the product's design and control factory, with the
// decorations the design cannot describe, applied once after the tree is built. Its one reaction of its
// own: the distortion amount knob shows the curve of the distortion type. Message thread.
class VeltoEditor : public Korvel::UI::PluginEditor
{
public:
    VeltoEditor(Korvel::DSP::PluginProcessor& processor, std::unique_ptr<VeltoControlFactory> factory);
    ~VeltoEditor() override;

    // Every applied change of a float parameter: DistortionType moves the distortion icon.
    void parameterChanged(Korvel::Nullable<unsigned long> index, float value) override;

    VeltoDecorations decorations;
};
