#pragma once

#include "dsp/framework/HistoryUser.h"
#include "dsp/framework/Nullable.h"
#include "plugin/PluginProcessor.h"
#include "ui/displays/KeyboardContainer.h"
#include "ui/editor/DummyLookAndFeel.h"
#include "ui/editor/EditorFrame.h"
#include "ui/editor/EditorQueues.h"
#include "ui/editor/Footer.h"
#include "ui/editor/Header.h"
#include "ui/editor/RefreshSchedule.h"
#include "ui/render/SkinUser.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

namespace Korvel::UI
{
class BackgroundComponent;
class ControlEditorManager;
class ControlFactory;
class OpenGLContextHolder;
class PresetBrowser;
class Skin;
class SizeReferenceComponent;
class UIContainer;

// The editor of any product: it builds the product's design through the control factory under a header
// and above a footer, attaches itself to the processor and shows what other threads report. Reports only
// queue (EditorQueues); the message thread applies them, actions and indicators on a 16 ms timer, the
// rest at most every 1/95 s from the display-refresh callback, which also lays the frame out 0.2 s after
// the last resize. A product derives from it and may override `parameterChanged`.
class PluginEditor : public juce::AudioProcessorEditor,
                     public SkinUser,
                     public DSP::HistoryUser,
                     public DSP::PluginProcessor::Listener,
                     public Header::Listener,
                     public KeyboardContainer::Listener,
                     private juce::Timer
{
public:
    using ParameterChangeData = UI::ParameterChangeData;
    using MidiEvent = EditorMidiEvent;
    using StringArrayValues = DSP::PluginProcessor::StringArrayValues;

    static constexpr int kTimerIntervalMs = 16;

    // Message thread. An empty factory gives a plain ControlFactory. The footer's clock times its notices.
    PluginEditor(DSP::PluginProcessor& processor, std::unique_ptr<ControlFactory> controlFactory,
                 Footer::Clock footerClock = Footer::steadyMilliseconds);
    // Message thread. Detached from the processor before any component dies.
    ~PluginEditor() override;

    // Message thread, during a refresh pass with no editor lock held, after the change was applied.
    virtual void parameterChanged(Nullable<unsigned long> index, float value) {}
    virtual void stringParameterChanged(Nullable<unsigned long> index, std::string value) {}
    virtual void stringArrayParameterChanged(Nullable<unsigned long> index, StringArrayValues values) {}

    // PluginProcessor::Listener: queue only (threads as the processor names them). The processor itself calls
    // `queues`, which is complete before it is attached; these forward to it.
    void onNewVersionAvailable(juce::String current, juce::String latest) override;
    void noteOnMIDI(int note) override;
    void noteOffMIDI(int note) override;
    void pitchWheelMIDI(float value) override;
    void modWheelMIDI(float value) override;
    void updateParameter(Nullable<unsigned long> index, float value, bool isPageSelector) override;
    void updateStringParameter(Nullable<unsigned long> index, std::string value) override;
    void updateStringArrayParameter(Nullable<unsigned long> index, StringArrayValues values) override;
    void visualizableValueChanged(Nullable<unsigned long> index, float* values, unsigned long count,
                                  float displayMin, float displayMax, float displayCentre) override;
    void visualizationEnded(Nullable<unsigned long> index) override;

    // Header::Listener (message thread): act at once.
    void onUndo() override;
    void onRedo() override;
    void onPluginNameClick() override {}
    void onNextPreset() override;
    void onPreviousPreset() override;
    void onPresetButtonClicked() override;
    void onParametersRandomize() override;

    // KeyboardContainer::Listener (message thread): MIDI on channel 1 into the processor's next block.
    void noteOnUI(int note) override;
    void noteOffUI(int note) override;
    void pitchWheelUI(float value) override;
    void modWheelUI(float value) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Message thread: the display-refresh callback at a frame's timestamp in seconds (the v-blank's; tests
    // hand their own).
    void onDisplayRefresh(double timestamp);
    // Message thread: the 16 ms timer's work, callable by tests.
    void timerCallback() override;
    void checkUiThreadActions();
    void checkPresetStatus(bool force);
    // Message thread: applies the queued parameter changes and visualisations with no lock held.
    void checkParametersToUpdate();
    // Message thread: a newer version in the footer (its update button and a timed notice).
    void showNewVersion(const juce::String& latest);
    // Message thread: lays the frame out now.
    void layOutFrame();

    DSP::PluginProcessor& processor;
    std::unique_ptr<ControlFactory> controlFactory;
    std::unique_ptr<SizeReferenceComponent> sizeReferenceComponent;
    DummyLookAndFeel lookAndFeel;
    std::unique_ptr<juce::VBlankAttachment> vBlankAttachment;
    RefreshSchedule schedule;
    // Components after the skin, so they die before it; the control-editor manager, whose destructor closes
    // its call-out, first of all.
    std::unique_ptr<Skin> skin;
    std::unique_ptr<BackgroundComponent> background;
    std::unique_ptr<KeyboardContainer> keyboard;
    std::unique_ptr<Header> header;
    std::unique_ptr<Footer> footer;
    std::unique_ptr<PresetBrowser> presetBrowser;
    std::unique_ptr<UIContainer> mainContainer;
    std::unique_ptr<ControlEditorManager> controlEditorManager;
    EditorQueues queues;
    std::unique_ptr<OpenGLContextHolder> openGLContextHolder;
    bool firstPaintDone = false;

private:
    // After each change of the browser's visibility: nothing under an open browser reacts, the header does.
    void onBrowserVisibilityChanged();
    // The header's preset arrows: the row `step` picks among the browser's presets.
    void stepPreset(int (*step)(int selected, int rows));
    void applyParameterChange(const ParameterChangeData& change);
    void applyMidiEvent(const MidiEvent& event);
    // After reports were dropped: every parameter's current value from the model, the last one winning.
    void resyncParametersFromModel();
    void queueCurrentState();
    void sendMidi(int byte0, int byte1, int byte2);
    void refreshShowingControls(double dt);
};
} // namespace Korvel::UI
