#pragma once

#include "dsp/framework/ArrayParameter.h"
#include "dsp/framework/Nullable.h"
#include "plugin/PluginProcessor.h"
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
//
// The queues are what the processor holds as the editor's listener: a final object complete before it is
// attached, so no other thread ever calls into an editor whose derived part is still being built or torn
// down.
class EditorQueues final : public DSP::PluginProcessor::Listener
{
public:
    using StringArrayValues = std::vector<DSP::ArrayParameter<std::string>::Value>;
    // Run on the message thread by runUiActions for a version notice.
    using NewVersionHandler = std::function<void(juce::String current, juce::String latest)>;

    // Records between two refresh passes before a resync: a host automating every parameter each block
    // at small block sizes stays well below.
    static constexpr std::size_t kParameterChangeCapacity = 4096;
    static constexpr std::size_t kMidiEventCapacity = 1024;

    // Message thread. `queueMidi`: whether MIDI display events are kept (only an editor with a keyboard).
    EditorQueues(std::size_t parameterCount, bool queueMidi, NewVersionHandler onNewVersion = {});

    // Worker thread under the process lock, or the message thread on attach: queues the handler's call.
    void onNewVersionAvailable(juce::String current, juce::String latest) override;
    // Any thread; on the audio thread nothing allocates.
    void updateParameter(Nullable<unsigned long> index, float value, bool isPageSelector) override;
    // Any thread but the audio thread (the text is copied).
    void updateStringParameter(Nullable<unsigned long> index, std::string value) override;
    void updateStringArrayParameter(Nullable<unsigned long> index, StringArrayValues values) override;
    // Audio thread: the values are copied, the pointer is not kept.
    void visualizableValueChanged(Nullable<unsigned long> index, float* values, unsigned long count,
                                  float displayMin, float displayMax, float displayCentre) override;
    void visualizationEnded(Nullable<unsigned long> index) override;
    // Audio thread.
    void noteOnMIDI(int note) override;
    void noteOffMIDI(int note) override;
    void pitchWheelMIDI(float value) override;
    void modWheelMIDI(float value) override;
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
    const NewVersionHandler newVersionHandler;

    std::mutex uiActionsLock;
    std::vector<std::function<void()>> uiActions; // under uiActionsLock
};
} // namespace Korvel::UI
