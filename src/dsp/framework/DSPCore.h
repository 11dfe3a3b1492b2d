#pragma once

#include "dsp/framework/ArrayParameter.h"
#include "dsp/framework/BufferReferenceArray.h"
#include "dsp/framework/Nullable.h"
#include "dsp/framework/ParameterConditionSet.h"
#include "dsp/framework/ParameterListUser.h"
#include "dsp/framework/PluginProperties.h"
#include "dsp/framework/ProcessBlock.h"
#include "dsp/framework/StateListener.h"
#include "dsp/framework/StringParameter.h"
#include "dsp/framework/SynthEngine.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvel::DSP
{
class ContinuousParameterValue;
class HistoryManager;
class MidiHandler;
class Parameter;
class ParameterValue;
class Visualizable;
class VisualizableValue;
class ModulationManager;
class PresetManager;
class RandomManager;

// The product-independent root of one instance: root block of the tree, owner of the buffer pool, the
// preset manager, the undo history and the random manager, holder of the shared parameter list, and what
// the processor drives block by block. A product derives from it, builds its graph in its constructor
// and implements process().
class DSPCore : public ProcessBlock,
                public ParameterListUser,
                public StringParameter::Listener,
                public ArrayParameter<std::string>::Listener,
                public StateListener,
                public SynthEngine::Listener
{
public:
    using StringArrayValues = std::vector<ArrayParameter<std::string>::Value>;

    // What the processor hears from the core.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // State was loaded (preset, saved state, undo, redo, randomisation): push every value to the host.
        virtual void onStateLoaded() = 0;
        // A relationship changed a parameter from inside: set the host parameter when it differs.
        virtual void setParameterValue(Nullable<unsigned long> id, float value) = 0;
        // The real-time road (host automation on the audio thread): a relationship gave parameter `id`
        // this value in the model, and its own reactions ran. The host is to follow from the message
        // thread; the call itself must neither allocate nor wait.
        virtual void relatedParameterChanged(Nullable<unsigned long> id, float value) {}
        virtual void stringParameterChanged(Nullable<unsigned long> id, std::string value) = 0;
        virtual void stringArrayParameterChanged(Nullable<unsigned long> id, StringArrayValues values) = 0;
        // Audio thread. `values` is valid only during the call.
        virtual void visualizableValueChanged(Nullable<unsigned long> id, float* values, unsigned long count,
                                              float displayMin, float displayMax, float displayCentre) = 0;
        virtual void visualisationEnded(Nullable<unsigned long> id) = 0;
    };

    // Message thread. Loads the default preset, which empties the history and asks for a clear of the tree
    // (done by init, or at the start of the first block of a core run without init).
    DSPCore(std::shared_ptr<ParameterList> list, const PluginProperties& properties);
    ~DSPCore() override;

    // Message thread, while the tree does not process: formats the tree, sizes the bus arrays, builds the
    // pool (the core's needs plus one array per modulatable parameter, buffers of the maximum block size),
    // initialises every value and settles those that take their targets without a ramp, and does a clear
    // asked for meanwhile; the first in a process also reads the code pages (ResidentCode).
    void init(unsigned long numChannels, float sampleRate) override;
    // Message thread, before init: the longest sub-block the tree will run (a host's largest block), to
    // which the pool and every block's per-block state are sized; clamped to kMinimumBlockSize ..
    // kPoolBufferSize. A host block longer than this runs as several sub-blocks. Sized to the host's own
    // block, a short block's buffers lie side by side: with 512-sample buffers a 64-sample block used the
    // first quarter of each, 2 KB apart, all in the same few sets of the first-level cache. The floor keeps
    // a host that announces a handful of samples from splitting its real blocks into many sub-blocks.
    static constexpr unsigned long kMinimumBlockSize = 64;
    void setMaximumBlockSize(unsigned long n);
    unsigned long getMaximumBlockSize() const { return maximumBlockSize; }
    // Audio thread: applies a pool rebuild requested since init (none from the core itself), does a
    // requested clear (unless the tree has not run since the last), starts the modulation manager's block,
    // runs the children, then advances the ramps.
    void preProcess(unsigned long n) override;
    // Audio thread: sends the shown values, then the modulation manager's display reports, runs the
    // children and the values.
    void postProcess(unsigned long n) override;
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Message thread: an editor opens or closes. The modulated values show what they are modulated to only
    // to one.
    void onUIAppeared() override;
    void onUIDisappeared() override;
    void clearBlock() override {}
    void clearBlock(unsigned long) override {}
    // Audio thread, every block.
    virtual unsigned long getLatency() { return 0; }

    // The thread that changed the text or string-array parameter. Without a listener nothing happens.
    void updateStringParameter(Nullable<unsigned long> id, std::string value) override;
    void updateArrayParameter(Nullable<unsigned long> id, StringArrayValues values) override;
    // The thread that loaded a preset or state, or ran undo, redo or randomisation.
    void onStateLoaded(bool clearDsp, bool clearHistory) override;

    // Either road: the message thread, or host automation on the audio thread, where a product's reaction
    // must neither allocate nor wait (atomic settings only). The two may run at the same time.
    virtual void parameterChanged(Nullable<unsigned long> id, float value) {}
    virtual void stringParameterChanged(Nullable<unsigned long> id, std::string value) {}
    virtual void stringArrayParameterChanged(Nullable<unsigned long> id, StringArrayValues values) {}
    // Audio thread, once per output bus and sub-block, after preProcess and the modulation manager.
    virtual void process(unsigned long n, unsigned long outputBus) = 0;
    // Audio thread, at the start of a sub-block whose preProcess and postProcess have nothing to do (no
    // pool rebuild, clear, value, modulator, display report or shown value; no block below takes the
    // calls), only while the product set mayPlayAtRest: the product plays the block as it played the last
    // one at rest and returns true, and the sub-block ends there; false runs it as usual.
    virtual bool playAtRest(unsigned long n) { return false; }

    // The hooks of a synth engine; they only run in a product that sets `synthEngine`.
    // Message thread, while the tree does not process: the synth and its voices that read parameters
    // join the core's users (each voice at its number), and every modulator runs one state per voice.
    void synthInit(Synth* synth) override;
    // Audio thread: every modulator hears the voice's number.
    void synthVoiceNoteOn(SynthVoice* voice) override;
    void synthVoiceNoteOff(SynthVoice* voice) override;
    // Audio thread: the voice's number and count on the core and the manager, then the manager's block.
    void synthVoiceWillProcess(SynthVoice* voice, unsigned long n) override;
    // Audio thread: the same with voice index 0 and count 0.
    void synthWillProcessWithNoVoice(unsigned long n) override;

    // The two roads a host drives, shared by the plug-in processor and the headless host so that both run
    // the same code.
    // Parameter path: one host parameter change into the model. Sets the value (not while a state is
    // loading, when the value is already in the model), then, unless the parameter is editor-only, the
    // relationships, the modulation routing and the product's parameterChanged, all with the value
    // clamped to the parameter's range (NaN gives the maximum).
    void handleParameterChange(Parameter& parameter, float value);
    // Real-time road: the same for a change arriving on the audio thread (host automation), without
    // allocating or waiting: the value is set without entering the undo history (the audio thread never
    // touches it); a relationship sets the related parameter's model value and runs its reactions at once
    // and tells the listener (relatedParameterChanged), the host follows later; a node's new source or
    // destination waits for applyDeferredChanges, the routing in force running until then.
    void handleParameterChangeInRealTime(Parameter& parameter, float value);
    // Message thread: carries out what the real-time road left (the re-routing of modulation nodes) and
    // backs with memory what was switched on there (commitMemoryInUse).
    void applyDeferredChanges();
    // Audio thread: one sub-block of n samples (1 to getMaximumBlockSize()) from sample `start` of the buses,
    // once their channel pointers point at the host's buffers: offset, preProcess, voice index, the
    // modulation manager, process for every output bus, postProcess.
    void processSubBlock(unsigned long start, unsigned long n);

    // Message thread (editor) or parameter path: reads raw values only, takes no lock.
    bool isConditionMet(const ParameterConditionSet& set);
    bool conditionSetContainsParameter(const ParameterConditionSet& set,
                                       Nullable<unsigned long> parameter) const;
    // The parameter path: applies the relationships after `parameter` took `value`; changes go out through
    // the listener's setParameterValue, whose host echo comes back here. Relationships that keep
    // triggering each other stop after kMaxRelationshipDepth nested calls.
    static constexpr int kMaxRelationshipDepth = 8;
    void updateParameterRelationships(Nullable<unsigned long> parameter, float value);

    // Message thread.
    void setListener(Listener* l) { listener = l; }
    Listener* getListener() const { return listener; }

    bool isLoadingState() const { return loadingState.load(); }
    // Message thread: while held, nothing is backed with memory (an instance built and restored but not
    // yet prepared writes no store's pages, and no deferred change backs a store an init is making anew);
    // releasing the hold backs what is in use then.
    void holdMemoryCommit(bool held)
    {
        memoryCommitHeld.store(held);
        if (!held) commitMemoryInUse();
    }
    // Audio thread, after preProcess: no value ramps, is modulated or has anything to report this block.
    bool valuesAreSettled() const { return activeValues.empty(); }
    // Audio thread, after preProcess: moves on in every block in which some value ran. A reader that took
    // values in a block of this count reads the same again while the count and its voice and offset hold.
    std::uint64_t getValuesGeneration() const { return valuesGeneration; }
    bool isClearRequested() const { return clearRequested.load(); }
    HistoryManager* getHistoryManager() const { return historyManager.get(); }
    PresetManager* getPresetManager() const { return presetManager.get(); }
    RandomManager* getRandomManager() const { return randomManager.get(); }
    // Null unless the properties ask for MIDI input. The processor runs it once per host block.
    MidiHandler* getMidiHandler() const { return midiHandler.get(); }
    // Message thread, while the tree is built: the modulation manager, created on first use with the
    // core's parameter list and added as a child block (the first, when a product asks first).
    ModulationManager* getModulationManager();
    bool hasModulationManager() const { return modulationManager != nullptr; }
    const PluginProperties& getProperties() const { return properties; }

    std::vector<BufferReferenceArray<float>> inputBuses;
    std::vector<BufferReferenceArray<float>> outputBuses;

protected:
    // Message thread (init, the parameter path, deferred changes): a product backs the long stores of
    // what is switched on with memory, which costs nothing until written otherwise. The audio thread then
    // never waits for the system to provide a page.
    virtual void commitMemoryInUse() {}

    // A product may install its own randomisation rules.
    void setRandomManager(std::unique_ptr<RandomManager> manager);

    PluginProperties properties;
    Listener* listener = nullptr;
    std::shared_ptr<BufferPool<float>> bufferPool;
    std::unique_ptr<PresetManager> presetManager;
    std::unique_ptr<HistoryManager> historyManager;
    std::unique_ptr<RandomManager> randomManager;
    std::shared_ptr<MidiHandler> midiHandler;             // built only for products with MIDI input
    std::shared_ptr<ModulationManager> modulationManager; // created on first use
    std::shared_ptr<SynthEngine> synthEngine;             // always null in this product
    std::atomic<bool> clearRequested{false};
    std::atomic<bool> loadingState{false};
    unsigned long maximumBlockSize = kPoolBufferSize;
    // Audio thread: set by a product while its blocks rest (see playAtRest), so that a block that plays
    // anything else pays one test for the look.
    bool mayPlayAtRest = false;

private:
    // Raised by any value that took a new target or started or ended modulation (any thread), after its
    // bit among the woken words (a bit per value, by its place in the list). The audio thread takes the
    // values whose bits it finds into those that still ramp, are modulated or have an end to report,
    // kept in the list's order, each with its place (room reserved at init; wokenValues its scratch).
    // A change of one value (an effect switched on or off) used to have all of them looked at again.
    struct ActiveValue
    {
        std::uint32_t place = 0;
        ParameterValue* value = nullptr;
        // The value as the ramped kind (most are), whose calls then run inline, or null.
        ContinuousParameterValue* ramped = nullptr;
    };
    std::atomic<bool> valuesWoken{true};
    // Message thread at init, else audio thread: a block ran since the tree's last clear (true while not
    // known, in a core used without init).
    bool ranSinceClear = true;
    void clearTree();
    std::atomic<bool> memoryCommitHeld{false};
    void commitMemoryUnlessHeld()
    {
        if (!memoryCommitHeld.load()) commitMemoryInUse();
    }
    std::unique_ptr<std::atomic<std::uint64_t>[]> wokenWords;
    std::size_t wokenWordCount = 0;
    std::vector<ActiveValue> activeValues;
    std::vector<ActiveValue> wokenValues;
    std::vector<char> valueIsActive; // by place
    std::uint64_t valuesGeneration = 0;
    // Audio thread: what the walk over the shown values publishes for each entry of the set's walk copy,
    // worked out when the copy is taken again (a cast and a look-up per shown value and block were a
    // measurable part of the walk's cost): the entry's own record or, for a parameter's entry, the record
    // its parameter's value shows when modulated (each value keeps its own), and whether the values go out
    // as steps. Worked out again for an entry whose parameter's value is not the one it was worked out from
    // (a parameter given another value since).
    struct ShownEntry
    {
        Visualizable* visualizable = nullptr;
        VisualizableValue* shown = nullptr;
        Parameter* stepped = nullptr; // converts its shown values into steps when they are published
        Parameter* parameter = nullptr;
        ParameterValue* parameterValue = nullptr;
    };
    std::vector<ShownEntry> shownEntries; // room reserved at construction and init
    void resolveShown(ShownEntry& entry, Visualizable* v);

    // Audio thread, in a block where a value ran or was woken: the values' halves of preProcess and
    // postProcess; the woken values joining those that run.
    [[gnu::noinline]] void processValues(unsigned long n);
    void takeWokenValues();
    [[gnu::noinline]] void postProcessValues(unsigned long n);
    // Audio thread: the manager's block on the first input bus at the tree's offset, when it exists.
    void runModulationManager(unsigned long n);
    // Audio thread: preProcess and postProcess would do no more than count the block.
    bool blockCallsIdle() const;
    void realTimeRoad(Parameter& parameter, float value, int depth);
    void applyRelationshipsInRealTime(Nullable<unsigned long> parameter, float value, int depth);
    // What updateParameterRelationships does: `reapply` applies the relationships again for a parameter
    // and its current value, `setRelated` carries out one change of a related parameter.
    template <typename Reapply, typename SetRelated>
    void applyRelationships(Nullable<unsigned long> parameter, float value, Reapply&& reapply,
                            SetRelated&& setRelated);
    bool conditionHolds(const ParameterCondition& condition);
    float rawValueOf(Nullable<unsigned long> parameter);
};
} // namespace Korvel::DSP
