#pragma once

#include "dsp/framework/ArrayParameter.h"
#include "dsp/framework/Nullable.h"
#include "ui/editor/EditorMidiEvent.h"
#include "ui/editor/ParameterChangeData.h"
#include "ui/editor/ReportQueue.h"
#include "ui/editor/VisualizationSlots.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Korvel::UI
{
// What other threads report to the editor, held until the message thread applies it: parameter changes in
// arrival order (fixed capacity; an overflow asks for a resync from the model), visualised values in a slot
// per parameter, MIDI display events (fixed capacity) and actions for the message thread. Reports never
// touch a component, and the ones the audio thread makes never allocate or wait for the message thread's
// work: every queue is swapped out under its short lock and applied with no lock held.
class EditorQueues
{
public:
    using StringArrayValues = std::vector<DSP::ArrayParameter<std::string>::Value>;

    // Records between two refresh passes before a resync: a host automating every parameter each block
    // at small block sizes stays well below.
    static constexpr std::size_t kParameterChangeCapacity = 4096;
    static constexpr std::size_t kMidiEventCapacity = 1024;

    // Message thread. `queueMidi`: whether MIDI display events are kept (only an editor with a keyboard).
    EditorQueues(std::size_t parameterCount, bool queueMidi);

    // Any thread; on the audio thread nothing allocates.
    void updateParameter(Nullable<unsigned long> index, float value, bool isPageSelector);
    // Any thread but the audio thread (the text is copied).
    void updateStringParameter(Nullable<unsigned long> index, std::string value);
    void updateStringArrayParameter(Nullable<unsigned long> index, StringArrayValues values);
    // Audio thread: the values are copied, the pointer is not kept.
    void visualizableValueChanged(Nullable<unsigned long> index, const float* values, unsigned long count,
                                  float displayMin, float displayMax, float displayCentre);
    void visualizationEnded(Nullable<unsigned long> index);
    // Audio thread.
    void noteOnMIDI(int note);
    void noteOffMIDI(int note);
    void pitchWheelMIDI(float value);
    void modWheelMIDI(float value);
    // Any thread but the audio thread.
    void addUiAction(std::function<void()> action);

    // Message thread. Each returns whether reports were dropped since its last call (then the reader
    // resyncs), and applies with no lock held.
    template <typename Visit>
    bool applyParameterChanges(Visit&& visit)
    {
        return parameterChanges.drain(std::forward<Visit>(visit));
    }
    template <typename Visit>
    bool applyMidiEvents(Visit&& visit)
    {
        return midiEvents.drain(std::forward<Visit>(visit));
    }
    template <typename Changed, typename Ended>
    void applyVisualizations(Changed&& changed, Ended&& ended)
    {
        visualizations.drain(std::forward<Changed>(changed), std::forward<Ended>(ended));
    }
    // Message thread: runs the queued actions in order; one queued by an action runs at the next call.
    void runUiActions();

    bool queuesMidi() const { return midiQueued; }

private:
    void pushMidi(EditorMidiEvent event);

    ReportQueue<ParameterChangeData> parameterChanges{kParameterChangeCapacity};
    ReportQueue<EditorMidiEvent> midiEvents{kMidiEventCapacity};
    VisualizationSlots visualizations;
    const bool midiQueued;

    std::mutex uiActionsLock;
    std::vector<std::function<void()>> uiActions; // under uiActionsLock
};
} // namespace Korvel::UI
