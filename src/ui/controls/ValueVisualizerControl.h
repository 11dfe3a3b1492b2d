#pragma once

#include "ui/controls/UIControl.h"
#include "ui/skin/ValueVisualizerSkinData.h"

namespace Korvel::UI
{
// Shows the last block of visualised values it was handed (a modulator's output, say) as bars over a
// cached background. It binds to nothing: the editor sends it the values. Message thread; drawing under the
// message-manager lock.
class ValueVisualizerControl : public UIControl
{
public:
    ValueVisualizerControl();

    // The values are not copied: the sender keeps them unchanged until its next call for this control.
    void visualizableValueChanged(Nullable<unsigned long> id, float* values, unsigned long count,
                                  float minimum, float maximum, float origin) override;
    void visualizationEnded(Nullable<unsigned long> id) override;

    const ValueVisualizerSkinData& getSkinData() const { return skinData; }

protected:
    // Binds to nothing: it only shows what it is sent.
    void init(Container&, DSP::ParametersData&) override {}
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;
    void draw(juce::Graphics& g) override;

private:
    ValueVisualizerSkinData skinData;
};
} // namespace Korvel::UI
