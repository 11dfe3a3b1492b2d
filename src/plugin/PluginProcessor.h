#pragma once

#include "dsp/framework/ArrayParameter.h"
#include "dsp/framework/BufferPool.h"
#include "dsp/framework/ChannelLayout.h"
#include "dsp/framework/ContextSource.h"
#include "dsp/framework/DSPCore.h"
#include "dsp/framework/MusicalContext.h"
#include "dsp/framework/Nullable.h"
#include "dsp/framework/TransportState.h"
#include "dsp/modulation/MidiData.h"
#include "plugin/CallbackTimer.h"
#include "plugin/HostParameterTrees.h"
#include "plugin/PluginWebServices.h"
#include "plugin/model/PresetScanner.h"
#include "plugin/model/ResourcesManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Korvel::UI
{
class Design;
}

namespace Korvel::DSP
{
class Parameter;

// The maker's audio processor: what the host drives. It owns the product's core and design, publishes the
// parameters as host trees, answers the host's fixed questions, feeds the core block by block and queues
// the update check on the instance's worker (where a service is named). A product adds the editor.
class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public DSPCore::Listener,
                        public PluginWebServices::Listener
{
public:
    using StringArrayValues = DSPCore::StringArrayValues;

    // What the processor reports to an attached editor. Every call only queues what it receives.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Worker thread under the processing lock, or the message thread when the editor attaches.
        virtual void onNewVersionAvailable(juce::String current, juce::String latest) = 0;
        // Audio thread, under the processing lock: MIDI of the block, for display.
        virtual void noteOnMIDI(int note) = 0;
        virtual void noteOffMIDI(int note) = 0;
        virtual void pitchWheelMIDI(float value) = 0; // 0..1
        virtual void modWheelMIDI(float value) = 0;   // 0..1
        // The thread that changed the host parameter: the audio thread for host automation, which must
        // not wait or allocate here either.
        virtual void updateParameter(Nullable<unsigned long> index, float value, bool noHistory) = 0;
        // The thread that set the text or the list (the message thread).
        virtual void updateStringParameter(Nullable<unsigned long> index, std::string value) = 0;
        virtual void updateStringArrayParameter(Nullable<unsigned long> index, StringArrayValues values) = 0;
        // Audio thread, under the processing lock. `values` is valid only during the call.
        virtual void visualizableValueChanged(Nullable<unsigned long> index, float* values,
                                              unsigned long count, float displayMin, float displayMax,
                                              float displayCentre) = 0;
        virtual void visualizationEnded(Nullable<unsigned long> index) = 0;
    };

    static constexpr const char* productName = VELTO_PRODUCT_NAME;
    // The core runs sub-blocks of at most the host's announced block size (DSPCore::setMaximumBlockSize);
    // until the first prepare says otherwise, of a common host block.
    static constexpr unsigned long kInitialBlockSize = 512;
    // Host MIDI events of one block held without allocating on the audio thread; more are dropped.
    static constexpr std::size_t kReservedMidiEvents = 1024;
    // How often the message thread carries out what host automation on the audio thread left for it.
    static constexpr int kDeferredWorkIntervalMs = 30;

    // Any thread (a host may use one of its own). Takes both. The preset folders default to the platform's;
    // tests point them elsewhere.
    PluginProcessor(std::unique_ptr<DSPCore> core, std::unique_ptr<UI::Design> design,
                    ResourcesManager presetFolders = ResourcesManager());
    // As above, with the design made by `makeDesign` when something first asks for it (an editor): an
    // instance no editor shows never builds one. What the host trees need of a design, its page records,
    // is worked out once per process for each maker.
    using DesignMaker = std::unique_ptr<UI::Design> (*)();
    PluginProcessor(std::unique_ptr<DSPCore> core, DesignMaker makeDesign,
                    ResourcesManager presetFolders = ResourcesManager());
    // Any thread. Stops the worker first: no late callback reaches a half-destroyed processor. Then the
    // host trees go while the message thread is held (waiting for it when it is busy). Does not detach
    // an attached editor.
    ~PluginProcessor() override;

    // Fixed answers (any thread, no lock, no state).
    const juce::String getName() const override { return productName; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return dspCore->getProperties().hasMidiInput; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "None"; }
    void changeProgramName(int, const juce::String&) override {}
    void releaseResources() override {}

    // Message thread.
    static juce::AudioChannelSet getChannelSet(ChannelLayout layout);
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;
    // Message thread, while the host does not process. The first call also brings the values the host set
    // before it into the model and empties the undo history; later calls only re-initialise the core.
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;

    // Audio thread. Blocks longer than the core's limit run in sub-blocks of at most that many samples.
    // Subnormals are flushed to zero for the call.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    // Message thread, no processor lock. The state is the preset JSON with the current preset and the page
    // selectors, as UTF-16LE text. Reading it sets every parameter, finds the preset again, empties the
    // undo history and tells the host every restored value it changes and every value the host set since
    // it last heard ours, changed or not (a stepped one on its step); data that does not parse changes
    // nothing.
    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // Message thread, by the editor's header, no processor lock: the core's history and random manager.
    // Each ends with the core's state-loaded report, so the host follows (undo or redo with nothing to do
    // changes nothing and tells nobody). Randomise is one undo step.
    void undo();
    void redo();
    void randomize();

    // Message thread: the on-screen keyboard's MIDI, into the next block at sample 0.
    void addMidiMessages(const juce::MidiMessage& message);

    // Message thread, by the editor. Attach: the editor becomes the listener, receives a newer-version
    // notice already known and the core learns that an editor is shown. Detach: no callback is in flight
    // when it returns, so the editor may be destroyed (it waits for calls in flight; callers never wait).
    void attachEditor(Listener* editor);
    void detachEditor();

    // The tree listener's call: the road of every host parameter change, on the thread that made it. A value
    // that is the model's own carried through the host's normalised terms (see roundTripEqual) arrives as
    // the model's value, unchanged.
    // On the message thread (controls, presets, state reports) the core's road with the undo history.
    // Anywhere else, host automation above all, the real-time road: nothing allocates or waits and no
    // undo step is made; related parameters' host values and new modulation routes follow from the
    // message thread (applyDeferredChanges).
    void parameterChanged(const juce::String& id, float value) override;
    // Message thread (a timer every kDeferredWorkIntervalMs; tests call it directly): re-routes the
    // modulation the real-time road changed and sends related parameters' values to the host.
    void applyDeferredChanges();
    // Message thread: whether the editor draws through OpenGL.
    virtual bool useOpenGLRendering() { return true; }
    // Hook at the end of every host parameter change, same thread (on the audio thread: no allocation,
    // no waiting).
    virtual void parameterChanged(Nullable<unsigned long> index, float value, bool noHistory) {}
    // DSPCore::Listener, on the thread that set the text or list: copied to an attached editor.
    void stringParameterChanged(Nullable<unsigned long> index, std::string value) override;
    void stringArrayParameterChanged(Nullable<unsigned long> index, StringArrayValues values) override;
    // Audio thread, called by processBlock only, under the processing lock for the whole call: the buses
    // onto the buffer, then the core over [0, numSamples). The host's transport is copied into the musical
    // context when a block first reads it in the call (most settings read none), or at once for an empty
    // call.
    virtual void process(juce::AudioBuffer<float>& buffer, std::vector<MidiData>& events,
                         unsigned long numSamples);
    // DSPCore::Listener (the parameter path): the model changed a value the host must follow.
    void setParameterValue(Nullable<unsigned long> index, float value) override;
    // DSPCore::Listener (the real-time road): the host follows from the message thread.
    void relatedParameterChanged(Nullable<unsigned long> index, float value) override;
    // DSPCore::Listener (audio thread, in the core's post-processing): forwarded to an attached editor.
    void visualizableValueChanged(Nullable<unsigned long> index, float* values, unsigned long count,
                                  float displayMin, float displayMax, float displayCentre) override;
    void visualisationEnded(Nullable<unsigned long> index) override;
    // DSPCore::Listener (the thread that loaded a state): every host parameter takes the model's value.
    void onStateLoaded() override;
    // PluginWebServices::Listener (worker thread).
    void onNewVersionAvailable(juce::String current, juce::String latest) override;

    // Message thread, by the editor: the bounds of the last editor of this instance, so that the next one
    // opens at its size. All 0 until an editor was laid out; not part of the saved state.
    juce::Rectangle<int> getEditorBounds() const { return editorBounds; }
    void setEditorBounds(juce::Rectangle<int> bounds) { editorBounds = bounds; }

    DSPCore& getCore() { return *dspCore; }
    // Message thread: made and numbered on the first call where a maker was given.
    UI::Design& getDesign();
    HostParameterTrees& getParameterTrees() { return trees; }
    PresetScanner& getPresetScanner() { return *presetScanner; }
    Listener* getListener() const { return listener.load(); }
    // Audio thread (or while nothing processes): what a block last had copied from the host.
    const MusicalContext& getMusicalContext() const { return musicalContext; }
    const TransportState& getTransportState() const { return transportState; }

    // Held by process and by the version notice; the editor's replay on attach takes it too. It is JUCE's
    // callback lock, which every plug-in wrapper (VST3, LV2, the Standalone's player) already holds around
    // processBlock: there the block does not take it again (a re-entry cost some hundred instructions per
    // call through the recursive priority-inheriting mutex). Called by anyone else, the block takes it.
    // Nothing runs under it that waits for another lock.
    const juce::CriticalSection& processLock = getCallbackLock();

private:
    PluginProcessor(std::unique_ptr<DSPCore> core, std::unique_ptr<UI::Design> design, DesignMaker makeDesign,
                    ResourcesManager presetFolders);
    // The host buses of the core's bus description, each with its default layout, active.
    static BusesProperties busesFor(const PluginProperties& properties);
    // The core's output channel count: all outputs together or the main output's.
    int coreChannelCount() const;
    // Audio thread: the play head's position into the musical context and transport (see process).
    void copyTransport();
    // The core's bus arrays onto the buffer's channels from `startSample` on, along busRoutes.
    void pointCoreBuses(juce::AudioBuffer<float>& buffer, int startSample);
    // While nothing processes: which host channel each of the core's bus entries reads and writes, worked
    // out once from the host's buses (walking them cost some 170 instructions per block).
    void routeCoreBuses();
    void processorLayoutsChanged() override;
    void runMidiHandler(const std::vector<MidiData>& events, unsigned long start, unsigned long length);
    void echoMidiEvent(const std::uint8_t* data, int size);
    Parameter* modelParameterFor(const juce::String& id) const;
    struct HostLink
    {
        const juce::String* id;
        Parameter* model;
        juce::RangedAudioParameter* host;
    };
    // The model parameter of a host parameter's ID and, where the ID is the host parameter's own member,
    // the host parameter.
    HostLink linkFor(const juce::String& id) const;
    // Any thread: whether a parameter change takes the real-time road (see parameterChanged).
    bool isRealTimeCall() const;
    // The end of either road: the hook and the editor.
    void finishParameterChange(Parameter& parameter, float value);
    // Calls `call` with the attached editor, if any, counted for detachEditor.
    template <typename Call>
    void callEditor(Call&& call);

    std::unique_ptr<DSPCore> dspCore;
    std::unique_ptr<UI::Design> design;
    DesignMaker designMaker = nullptr;
    std::mutex designLock;
    std::unique_ptr<PresetScanner> presetScanner;
    // Holds the inert processor of the hidden and system trees; destroyed after the worker stops.
    HostParameterTrees trees{*this};
    // The host parameters' ID members by address, sorted: the tree hands its listener the host
    // parameter's own ID, so the audio thread finds the model parameter without comparing text.
    std::vector<HostLink> modelByHostId;

    juce::Rectangle<int> editorBounds;
    bool firstPrepareDone = false;
    // Message thread: set while the host's setStateInformation runs.
    bool restoringHostState = false;
    std::atomic<bool> hostSync{true};
    MusicalContext musicalContext;
    TransportState transportState;
    // Fetches the transport for the core's blocks at their first read in a call.
    struct TransportFetch : ContextSource
    {
        explicit TransportFetch(PluginProcessor& p) : processor(p) {}
        void refresh() override { processor.copyTransport(); }
        PluginProcessor& processor;
    } transportFetch{*this};
    // Set at construction: whether the wrapper that made this instance holds processLock around
    // processBlock (every JUCE plug-in wrapper), so that the block need not take it again.
    bool wrapperHoldsProcessLock = false;

    // The thread inside processBlock, if any: changes made from there take the real-time road.
    std::atomic<std::thread::id> processingThread{};
    // Parameter-road calls into the editor under way.
    std::atomic<int> editorCallsInFlight{0};
    // By parameter index: values the host set since it last heard ours from us. The host may hold these
    // otherwise than our host parameter does (a switch at 0.3 that we took as off), and so any value on
    // steps (a switch, a chooser, a whole number, a float that snaps) once the host set anything: JUCE's
    // LV2 client does not hand on a host value between two steps that means the step we hold. A restore
    // tells the host these, and the values it changes; the others the host holds as we told it, or as we
    // describe them (a fresh instance's defaults).
    std::unique_ptr<std::atomic<bool>[]> hostSetSinceTold;
    std::vector<bool> hostValueOnSteps;
    // Set with any value the host sets; a restore that tells the host every value on steps clears it.
    std::atomic<bool> hostSetAnything{false};
    // The thread inside one of our own calls into parameterChanged (the first prepare's pass) or telling
    // the host our values (whose echoes come back through the tree): what reaches parameterChanged from
    // it is not the host's.
    std::atomic<std::thread::id> ownCallThread{};
    // By parameter index: host values the real-time road left for the message thread to send.
    std::unique_ptr<std::atomic<bool>[]> hostValuePending;
    std::size_t hostValueCount = 0;
    std::atomic<bool> anyHostValuePending{false};
    // Message thread: set while applyDeferredChanges sends host values, whose echo is then not a change.
    bool sendingDeferredHostValues = false;
    // Message thread: carries out what the real-time road left (applyDeferredChanges). Started at the end
    // of the constructor, stopped in the destructor before the trees go.
    CallbackTimer deferredWork{[this] { applyDeferredChanges(); }};
    juce::CriticalSection pendingMidiLock;
    std::vector<juce::MidiMessage> pendingMidi;
    // Set with the first message added, cleared by the block that takes them (both under the lock).
    std::atomic<bool> pendingMidiWaiting{false};
    std::function<void(Listener*)> newVersionNotice;

    struct BusRoute
    {
        float** entry;   // the core bus array's channel pointer
        int hostChannel; // the host buffer's channel it points to
    };
    std::vector<BusRoute> busRoutes;

    std::vector<MidiData> midiEvents;
    std::vector<MidiData> subBlockEvents;

    std::atomic<Listener*> listener{nullptr};
    // Last: destroyed first, which cancels the running request and joins the worker.
    std::unique_ptr<PluginWebServices> webServices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginProcessor)
};
} // namespace Korvel::DSP
