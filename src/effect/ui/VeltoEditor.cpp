#include "effect/ui/VeltoEditor.h"

VeltoEditor::VeltoEditor(Korvel::DSP::PluginProcessor& p, std::unique_ptr<VeltoControlFactory> factory)
    : PluginEditor(p, std::move(factory))
{
    // message
    decorations.apply(*controlFactory, &p.getCore());
}

// The icons go with the decorations, then the base tears the tree down.
VeltoEditor::~VeltoEditor() = default;

void VeltoEditor::parameterChanged(Korvel::Nullable<unsigned long> index, float value)
{
    // message
    decorations.parameterChanged(*controlFactory, index, value);
}
