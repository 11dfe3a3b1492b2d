#pragma once

#include "dsp/blocks/Spectrogram.h"
#include "dsp/framework/DSPCore.h"
#include "dsp/framework/Nullable.h"
#include "ui/editor/ControlFactory.h"
#include "ui/skin/icons/DistorsionCurveIcon.h"
#include "ui/skin/icons/LfoWaveformIconSet.h"
#include "ui/skin/icons/PolarityArrowIconSet.h"
#include "ui/skin/icons/SigmoidCurveIcon.h"
#include "ui/skin/icons/SpatializationIconSet.h"

#include <memory>
#include <vector>

// What the product's editor puts on the controls the design cannot describe: icons, short texts, the
// filter displays' scales and filters, and the cascade display's spectra, each on the first control of the
// named type bound to the parameter. Afterwards the distortion amount knob follows the distortion type.
// A missing control, a core that is not the product's, or a missing filter or analysis skips its part;
// nothing here fails. Message thread.
class VeltoDecorations
{
public:
    // The gain scales of the displays, over 20 Hz to 20 kHz.
    static constexpr float inputFilterRange = 24.0f;
    static constexpr float effectFilterRange = 12.0f;
    static constexpr float minFrequency = 20.0f;
    static constexpr float maxFrequency = 20000.0f;

    VeltoDecorations();

    // Once, after the factory built the tree from the design and before anything is shown or refreshed.
    void apply(Korvel::UI::ControlFactory& factory, Korvel::DSP::DSPCore* core);
    // Every applied change of a float parameter: only DistortionType counts.
    void parameterChanged(Korvel::UI::ControlFactory& factory, Korvel::Nullable<unsigned long> index,
                          float value);

    // Shared with the controls that show them.
    std::shared_ptr<Korvel::UI::LfoWaveformIconSet> lfoWaveformIcons;
    std::shared_ptr<Korvel::UI::SpatializationIconSet> spatializationIcons;
    std::shared_ptr<Korvel::UI::PolarityArrowIconSet> polarityIcons;
    std::shared_ptr<Korvel::UI::SigmoidCurveIcon> modulatorCurveIcon;
    std::shared_ptr<Korvel::UI::SigmoidCurveIcon> slotCurveIcon;
    std::shared_ptr<Korvel::UI::DistorsionCurveIcon> distortionCurveIcon;

private:
    // Kept alive for the cascade display, which reads their outputs.
    std::vector<std::shared_ptr<Korvel::DSP::Spectrogram>> spectrograms;
};
