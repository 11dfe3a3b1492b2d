#pragma once

#include "dsp/blocks/BiquadCoefficients.h"
#include "dsp/blocks/BiquadFilterType.h"
#include "ui/controls/MouseInteractionAnimator.h"
#include "ui/controls/UIControl.h"
#include "ui/displays/BiquadFilterPointAttachment.h"
#include "ui/skin/ContainerSkinData.h"

#include <memory>

namespace Korvel::UI
{
// The round handle of one band of a filter display. Across, the band's frequency on a logarithmic axis;
// up and down, its gain for peak and shelves, its resonance for every other type. A drag writes both, as
// one undo step. It keeps the band's biquad (at 44.1 kHz) for the display's own curve. Message thread;
// drawn under the message-manager lock.
class BiquadFilterPoint : public UIControl, public BiquadFilterPointAttachment::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // After any change of the point's values or type.
        virtual void onFilterParameterChanged() = 0;
    };

    // The sample rate of the point's own response curve.
    static constexpr double kCurveSampleRate = 44100.0;

    explicit BiquadFilterPoint(Listener* listener);
    ~BiquadFilterPoint() override;

    // Takes the binding; the attachment has sent the band's values already.
    void setAttachment(std::unique_ptr<BiquadFilterPointAttachment> newAttachment);
    BiquadFilterPointAttachment* getAttachment() const { return attachment.get(); }
    // The point's own record: its band alone, so that its value editor edits that band.
    void setBandParameters(const DSP::ParametersData& band) { parametersData = band; }
    // A display with a single band passes the point's right click to itself.
    void setEditorMode(int mode) { editorMode = mode; }

    // The axes: log10 of the frequency bounds, and the values at the parent's bottom and top edges.
    // Re-centres the point.
    void setFilterScale(float logMinFrequency, float logMaxFrequency, float minValue, float maxValue);
    // A new type redesigns the biquad and tells the listener; the same type does nothing.
    void setFilterType(DSP::BiquadFilterType type);

    void onFilterParameterChanged(float frequency, float resonance, float gain) override;

    DSP::BiquadFilterType getFilterType() const { return filterType; }
    float getFrequency() const { return frequency; }
    float getResonance() const { return resonance; }
    float getGain() const { return gain; }
    // Gain for peak and shelves, resonance otherwise.
    bool showsGain() const;
    DSP::BiquadCoefficients& getCoefficients() { return coefficients; }

    void resized() override;
    void parentHierarchyChanged() override;

protected:
    void processClipping(juce::Graphics& g, juce::Rectangle<float> area) override;
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;
    void onClickDown(const juce::MouseEvent& e) override;
    void onClickDrag(const juce::MouseEvent& e) override;

private:
    void recentre();
    void design();

    Listener* listener;
    DSP::BiquadFilterType filterType = DSP::LowPass;
    float logMinFrequency;
    float logMaxFrequency;
    float minValue = -64.0f;
    float maxValue = 64.0f;
    float frequency = 0.0f;
    float gain = 0.0f;
    float resonance = 0.0f;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    ContainerSkinData skinData;
    MouseInteractionAnimator animator{*this, skinData};
    std::unique_ptr<BiquadFilterPointAttachment> attachment;
    DSP::BiquadCoefficients coefficients;
};
} // namespace Korvel::UI
