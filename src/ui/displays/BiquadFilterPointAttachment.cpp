/*
 * Joins up to three JUCE parameter attachments into one listener call that carries frequency,
 * resonance and gain together. A change arrives through parameterChanged(), which reads the other
 * two values from their parameters; a drag goes the other way, through the setters and write().
 * The ignoreCallbacks flag links the two paths: while a change is being delivered, write() drops
 * what the listener's reaction sends back.
 */
#include "ui/displays/BiquadFilterPointAttachment.h"

namespace Korvel::UI
{
namespace
{
// What a band without the parameter reads.
constexpr float kAbsentFrequency = 1000.0f;
constexpr float kAbsentResonance = 0.0f;
constexpr float kAbsentGain = 0.0f;

float valueOf(const juce::AudioParameterFloat* parameter, float absent)
{
    return parameter != nullptr ? parameter->get() : absent;
}
} // namespace

// message thread
BiquadFilterPointAttachment::BiquadFilterPointAttachment(Listener& l, const FilterParameterData& p,
                                                         juce::UndoManager* undoManager)
    : listener(l), parameters(p)
{
    // Each attach() reports to the listener before the next attachment exists, so with all three
    // parameters present the listener gets three calls during construction.
    frequencyAttachment = attach(parameters.frequency, Frequency, undoManager);
    resonanceAttachment = attach(parameters.resonance, Resonance, undoManager);
    gainAttachment = attach(parameters.gain, Gain, undoManager);
}

// message thread
BiquadFilterPointAttachment::~BiquadFilterPointAttachment() = default;

std::unique_ptr<juce::ParameterAttachment>
BiquadFilterPointAttachment::attach(juce::AudioParameterFloat* parameter, ParameterType type,
                                    juce::UndoManager* undoManager)
{
    if (parameter == nullptr) return nullptr;
    auto attachment = std::make_unique<juce::ParameterAttachment>(
        *parameter, [this, type](float value) { parameterChanged(type, value); }, undoManager);
    // Runs the callback at once, while the attachment is still local and the member meant to hold
    // it is null.
    attachment->sendInitialUpdate();
    return attachment;
}

// message thread
void BiquadFilterPointAttachment::parameterChanged(ParameterType type, float value)
{
    // The earlier value is kept, not a plain false, so the end of a nested delivery does not allow
    // writes while the outer one still runs.
    const bool wasIgnoring = ignoreCallbacks;
    ignoreCallbacks = true;
    // Restored on every way out, a throwing listener included.
    const juce::ScopeGuard restore{[this, wasIgnoring] { ignoreCallbacks = wasIgnoring; }};

    // A resonance change to 0.7 on a band without a gain parameter sends the present frequency,
    // 0.7 and 0.
    float frequency = valueOf(parameters.frequency, kAbsentFrequency);
    float resonance = valueOf(parameters.resonance, kAbsentResonance);
    float gain = valueOf(parameters.gain, kAbsentGain);
    if (type == Frequency)
        frequency = value;
    else if (type == Resonance)
        resonance = value;
    else
        gain = value;
    listener.onFilterParameterChanged(frequency, resonance, gain);
}

void BiquadFilterPointAttachment::write(juce::ParameterAttachment* attachment, float value)
{
    if (attachment != nullptr && !ignoreCallbacks) attachment->setValueAsCompleteGesture(value);
}

// message thread
void BiquadFilterPointAttachment::setFrequency(float frequency)
{
    write(frequencyAttachment.get(), frequency);
}

// message thread
void BiquadFilterPointAttachment::setResonance(float resonance)
{
    write(resonanceAttachment.get(), resonance);
}

// message thread
void BiquadFilterPointAttachment::setGain(float gain)
{
    write(gainAttachment.get(), gain);
}
} // namespace Korvel::UI
