/*
 * Carries reports from the audio, worker and other threads to the message thread. Incoming calls
 * leave a record, a slot value or an action, and the message thread later collects them through
 * the apply templates and runUiActions. The version handler and the MIDI flag are const after
 * construction, so they are read without a lock; the mutex here guards the action list alone.
 */
#include "ui/editor/EditorQueues.h"

#include <utility>

namespace Korvel::UI
{
// message thread
EditorQueues::EditorQueues(std::size_t parameterCount, bool queueMidi, NewVersionHandler onNewVersion)
    : visualizations(parameterCount), midiQueued(queueMidi), newVersionHandler(std::move(onNewVersion))
{
}

// worker thread under the process lock, or the message thread on attach
void EditorQueues::onNewVersionAvailable(juce::String current, juce::String latest)
{
    // The handler runs later, from runUiActions, so both strings are captured by value; with no
    // handler the notice is dropped.
    if (newVersionHandler)
        addUiAction([this, current, latest] { newVersionHandler(current, latest); });
}

// any thread
void EditorQueues::updateParameter(Nullable<unsigned long> index, float value, bool isPageSelector)
{
    ParameterChangeData change;
    change.index = index;
    change.value = value;
    change.isPageSelector = isPageSelector;
    // The type records which of the value fields was filled; the others keep their defaults.
    change.type = ParameterChangeData::floatChange;
    parameterChanges.push(std::move(change));
}

// any thread but the audio thread
void EditorQueues::updateStringParameter(Nullable<unsigned long> index, std::string value)
{
    ParameterChangeData change;
    change.index = index;
    change.stringValue = std::move(value);
    change.type = ParameterChangeData::stringChange;
    parameterChanges.push(std::move(change));
}

// any thread but the audio thread
void EditorQueues::updateStringArrayParameter(Nullable<unsigned long> index, StringArrayValues values)
{
    ParameterChangeData change;
    change.index = index;
    change.arrayValue = std::move(values);
    change.type = ParameterChangeData::stringArrayChange;
    parameterChanges.push(std::move(change));
}

// audio
void EditorQueues::visualizableValueChanged(Nullable<unsigned long> index, float* values,
                                            unsigned long count, float displayMin, float displayMax,
                                            float displayCentre)
{
    visualizations.valuesChanged(index, values, count, displayMin, displayMax, displayCentre);
}

// audio
void EditorQueues::visualizationEnded(Nullable<unsigned long> index)
{
    visualizations.visualizationEnded(index);
}

void EditorQueues::pushMidi(EditorMidiEvent event)
{
    // Dropping events here keeps the queue empty when the editor asked for no MIDI display.
    if (midiQueued) midiEvents.push(std::move(event));
}

// audio
void EditorQueues::noteOnMIDI(int note)
{
    pushMidi({note, EditorMidiEvent::noteOn, 0.0f});
}

// audio
void EditorQueues::noteOffMIDI(int note)
{
    pushMidi({note, EditorMidiEvent::noteOff, 0.0f});
}

// audio
void EditorQueues::pitchWheelMIDI(float value)
{
    pushMidi({0, EditorMidiEvent::pitchWheel, value});
}

// audio
void EditorQueues::modWheelMIDI(float value)
{
    pushMidi({0, EditorMidiEvent::modWheel, value});
}

// any thread but the audio thread (the worker's version notice)
void EditorQueues::addUiAction(std::function<void()> action)
{
    const std::lock_guard<std::mutex> lock(uiActionsLock);
    uiActions.push_back(std::move(action));
}

// message thread
void EditorQueues::runUiActions()
{
    std::vector<std::function<void()>> due;
    {
        // Taking the whole list keeps the lock short and lets an action call addUiAction: with the
        // mutex held that call would deadlock, and appending to the list being walked could
        // invalidate the loop's iterators.
        const std::lock_guard<std::mutex> lock(uiActionsLock);
        due.swap(uiActions);
    }
    for (auto& action : due)
        if (action) action();
}
} // namespace Korvel::UI
