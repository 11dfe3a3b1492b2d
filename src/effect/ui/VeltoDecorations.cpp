/*
 * Finds controls by parameter index and hands them icons, texts, filters and spectra. The icon
 * objects are created once in the constructor and shared by the controls that show them, so
 * changing one in place affects each of its users. That is how parameterChanged works: it alters
 * the distortion icon that apply gave to the knob, then has the knob redraw. The parts that need
 * the product's core are reached through a cast in apply and left out when it fails.
 */
#include "effect/ui/VeltoDecorations.h"

#include "effect/engine/VeltoDSPCore.h"
#include "effect/engine/VeltoParamEnum.h"
#include "effect/ui/CascadeVisualizerControl.h"
#include "effect/ui/VeltoSlotParameters.h"
#include "ui/controls/ButtonControl.h"
#include "ui/controls/KnobSliderControl.h"
#include "ui/controls/RadioButtonControl.h"
#include "ui/controls/SliderControl.h"
#include "ui/displays/FilterControl.h"

#include <cmath>

namespace
{
// The first control of type T bound to `index`, or null (also for an index the factory has no entry for).
template <typename T> T* firstControl(Korvel::UI::ControlFactory& factory, unsigned long index)
{
    if (index >= factory.parameterControls.size()) return nullptr;
    const auto controls = factory.getControlsForParameter<T>(index);
    return controls.empty() ? nullptr : controls.front();
}

void setSliderIcon(Korvel::UI::ControlFactory& factory, unsigned long index,
                   std::shared_ptr<Korvel::UI::Icon> icon)
{
    if (auto* slider = firstControl<Korvel::UI::SliderControl>(factory, index))
        slider->setIcon(std::move(icon));
}

void setButtonText(Korvel::UI::ControlFactory& factory, unsigned long index, const char* text)
{
    if (auto* button = firstControl<Korvel::UI::ButtonControl>(factory, index)) button->setText(text);
}

void setButtonIcons(Korvel::UI::ControlFactory& factory, unsigned long index,
                    std::shared_ptr<Korvel::UI::IconSet> set)
{
    if (auto* button = firstControl<Korvel::UI::ButtonControl>(factory, index)) button->setIcons(set);
}

// The scale is symmetrical, so a range of 24 runs from -24 to 24. It is set even without a filter,
// in which case the display's filter reference is left as it was.
void connectFilter(Korvel::UI::ControlFactory& factory, unsigned long index, float range,
                   Korvel::DSP::FilterUIValueProcessor* filter)
{
    auto* display = firstControl<Korvel::UI::FilterControl>(factory, index);
    if (display == nullptr) return;
    display->setFilterScale(-range, range, VeltoDecorations::minFrequency, VeltoDecorations::maxFrequency);
    if (filter != nullptr) display->setFilterRef(filter);
}
} // namespace

VeltoDecorations::VeltoDecorations()
    : lfoWaveformIcons(std::make_shared<Korvel::UI::LfoWaveformIconSet>()),
      spatializationIcons(std::make_shared<Korvel::UI::SpatializationIconSet>()),
      polarityIcons(std::make_shared<Korvel::UI::PolarityArrowIconSet>()),
      modulatorCurveIcon(std::make_shared<Korvel::UI::SigmoidCurveIcon>(false)),
      slotCurveIcon(std::make_shared<Korvel::UI::SigmoidCurveIcon>(true)),
      distortionCurveIcon(std::make_shared<Korvel::UI::DistorsionCurveIcon>())
{
}

// The distortion icon is attached here but its curve type is not set; that happens when
// parameterChanged reports a type.
void VeltoDecorations::apply(Korvel::UI::ControlFactory& factory, Korvel::DSP::DSPCore* core)
{
    // message
    std::shared_ptr<Korvel::UI::IconSet> waveforms = lfoWaveformIcons;
    for (const unsigned long index : {Lfo1Waveform, Lfo2Waveform, Lfo3Waveform})
        if (auto* selector = firstControl<Korvel::UI::RadioButtonControl>(factory, index))
            selector->setIcons(waveforms);

    for (const unsigned long index : {Lfo1NoTriplets, Lfo2NoTriplets, Lfo3NoTriplets})
        setButtonText(factory, index, "No Triplets");
    setButtonText(factory, GateModulatorFlip, "Flip");

    // The four slot tables run in parallel, so entry i of each belongs to the same slot. A slot
    // parameter without a matching control is passed over.
    for (const auto index : VeltoSlotParameters::multiplier)
        setButtonText(factory, index, "x0.01");
    for (const auto index : VeltoSlotParameters::stereo)
        setButtonIcons(factory, index, spatializationIcons);
    for (const auto index : VeltoSlotParameters::polarity)
        setButtonIcons(factory, index, polarityIcons);
    for (const auto index : VeltoSlotParameters::curve)
        setSliderIcon(factory, index, slotCurveIcon);
    for (const unsigned long index :
         {Lfo1Curve, Lfo2Curve, Lfo3Curve, EnvelopeFollower1Curve, EnvelopeFollower2Curve})
        setSliderIcon(factory, index, modulatorCurveIcon);
    if (auto* knob = firstControl<Korvel::UI::KnobSliderControl>(factory, DistortionAmount))
        knob->setIcon(distortionCurveIcon);

    // Null for a null core as well as for one of another type; from here on each use has to test
    // it.
    auto* velto = dynamic_cast<VeltoDSPCore*>(core);

    connectFilter(factory, InputHighPassFrequency, inputFilterRange,
                  velto != nullptr ? velto->inputFilters.get() : nullptr);
    // The chain's filter blocks in the order high-pass, low-pass, band-pass, peak; only as many as it has.
    const unsigned long effectFilters[] = {HighPassFrequency, LowPassFrequency, BandPassFrequency,
                                           PeakFilterFrequency};
    for (std::size_t i = 0; i < std::size(effectFilters); ++i)
    {
        // Starts as null for each display, so none inherits the filter of the one before. With a
        // chain of two blocks, i = 2 and 3 stay null: the band-pass and peak displays get their
        // scale of -12 to 12 but no filter.
        Korvel::DSP::FilterUIValueProcessor* filter = nullptr;
        if (velto != nullptr && velto->feedbackChain != nullptr &&
            i < velto->feedbackChain->filterBlocks.size() && velto->feedbackChain->filterBlocks[i] != nullptr)
            filter = velto->feedbackChain->filterBlocks[i]->getFilter().get();
        connectFilter(factory, effectFilters[i], effectFilterRange, filter);
    }

    // Has to come before the outputs are taken: the cascade display receives plain pointers into
    // these objects, and the copied shared pointers hold them alive. With another core the list
    // stays empty and both outputs are null.
    if (velto != nullptr) spectrograms = velto->spectrograms;
    if (auto* cascade = firstControl<CascadeVisualizerControl>(factory, CascadeShifter))
    {
        const auto outputOf = [this](std::size_t i) -> const Korvel::DSP::Spectrogram::Output* {
            return i < spectrograms.size() && spectrograms[i] != nullptr ? &spectrograms[i]->getOutput()
                                                                         : nullptr;
        };
        // The position in the list decides the role: entry 0 is shown as the dry spectrum, entry 1
        // as the processed one.
        cascade->setSpectra(outputOf(0), outputOf(1));
    }
}

// The index is tested for presence before it is read, and infinities and NaN are dropped because
// lround has no defined result for them. A value of 1.5 selects type 2. The icon is updated even
// if no knob shows it.
void VeltoDecorations::parameterChanged(Korvel::UI::ControlFactory& factory,
                                        Korvel::Nullable<unsigned long> index, float value)
{
    // message
    if (!index || *index != DistortionType || !std::isfinite(value)) return;
    // Halves away from zero: the choices' indices.
    distortionCurveIcon->setCurveType(static_cast<int>(std::lround(value)));
    if (auto* knob = firstControl<Korvel::UI::KnobSliderControl>(factory, DistortionAmount))
    {
        // The knob holds the same icon object and is not told that its curve changed, so its
        // cached picture has to go before the repaint; otherwise the old curve could be drawn
        // again.
        knob->clearCache(false);
        knob->repaint();
    }
}
