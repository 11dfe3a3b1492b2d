#include "plugin/PluginProcessor.h"

#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/RandomManager.h"
#include "dsp/framework/ScopedFlushToZero.h"
#include "dsp/modulation/MidiHandler.h"
#include "dsp/modulation/MidiHandlerData.h"
#include "plugin/LatestVersionRequester.h"
#include "plugin/model/ApproximatelyEqual.h"
#include "plugin/model/PluginState.h"
#include "plugin/model/PresetManager.h"
#include "plugin/model/RoundTripEqual.h"
#include "ui/layout/Design.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace Korvel::DSP
{
namespace
{
constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kController = 0xB0;
constexpr std::uint8_t kPitchWheelChannel1 = 0xE0;
constexpr std::uint8_t kModWheel = 1;
constexpr float kMasterBendRange = 2.0f;
constexpr float kMemberBendRange = 48.0f;

juce::String fromModelText(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

// The calling thread's calls into parameterChanged are its own (not the host's) until the end of the scope.
class OwnCalls
{
public:
    explicit OwnCalls(std::atomic<std::thread::id>& t)
        : thread(t), previous(t.exchange(std::this_thread::get_id(), std::memory_order_relaxed))
    {
    }
    ~OwnCalls() { thread.store(previous, std::memory_order_relaxed); }
    OwnCalls(const OwnCalls&) = delete;
    OwnCalls& operator=(const OwnCalls&) = delete;

private:
    std::atomic<std::thread::id>& thread;
    std::thread::id previous;
};
} // namespace

juce::AudioProcessor::BusesProperties PluginProcessor::busesFor(const PluginProperties& properties)
{
    BusesProperties buses;
    for (const auto& input : properties.busLayout.inputs)
        buses = buses.withInput(fromModelText(input.name),
                                PluginProcessor::getChannelSet(input.defaultLayout), true);
    for (const auto& output : properties.busLayout.outputs)
        buses = buses.withOutput(fromModelText(output.name),
                                 PluginProcessor::getChannelSet(output.defaultLayout), true);
    return buses;
}

namespace
{
// A bus property with no allowed layouts, or no property at all, accepts nothing.
bool isAcceptable(const juce::AudioChannelSet& proposed, const std::vector<BusProperty>& properties,
                  std::size_t bus)
{
    if (bus >= properties.size()) return false;
    for (auto layout : properties[bus].supportedLayouts)
        if (proposed == PluginProcessor::getChannelSet(layout)) return true;
    return false;
}

void setBend(BlockParameterBase& range, float semitones)
{
    range.value = semitones;
    range.isSet = true;
}
} // namespace

namespace
{
// Any thread: the page records of the designs `make` makes, worked out from the first one made in the
// process, which is handed out through `made`; later calls make none.
ParameterList::SystemParametersData pageRecordsOf(PluginProcessor::DesignMaker make,
                                                  std::unique_ptr<UI::Design>& made)
{
    static std::mutex lock;
    static std::map<PluginProcessor::DesignMaker, ParameterList::SystemParametersData> known;
    const std::lock_guard<std::mutex> held(lock);
    if (auto found = known.find(make); found != known.end()) return found->second;
    made = make();
    return known.emplace(make, HostParameterTrees::numberPageContainers(*made)).first->second;
}
} // namespace

PluginProcessor::PluginProcessor(std::unique_ptr<DSPCore> core, std::unique_ptr<UI::Design> layout,
                                 ResourcesManager presetFolders)
    : PluginProcessor(std::move(core), std::move(layout), nullptr, std::move(presetFolders))
{
}

PluginProcessor::PluginProcessor(std::unique_ptr<DSPCore> core, DesignMaker makeDesign,
                                 ResourcesManager presetFolders)
    : PluginProcessor(std::move(core), nullptr, makeDesign, std::move(presetFolders))
{
}

PluginProcessor::PluginProcessor(std::unique_ptr<DSPCore> core, std::unique_ptr<UI::Design> layout,
                                 DesignMaker makeDesign, ResourcesManager presetFolders)
    : juce::AudioProcessor(busesFor(core->getProperties())), dspCore(std::move(core)),
      design(std::move(layout)), designMaker(makeDesign)
{
    auto* presets = dspCore->getPresetManager();
    presetScanner = std::make_unique<PresetScanner>(presets, std::move(presetFolders));

    midiEvents.reserve(kReservedMidiEvents);
    subBlockEvents.reserve(kReservedMidiEvents);

    presets->directoryManager = presetScanner.get();
    presetScanner->scanPresets(Preset::Type::Factory);
    presetScanner->scanPresets(Preset::Type::User);
    presets->sortPresets();
    presets->scanFavorites();

    auto& list = *dspCore->getParameterList();
    trees.build(list,
                design != nullptr ? HostParameterTrees::numberPageContainers(*design)
                                  : pageRecordsOf(designMaker, design),
                this);
    hostValueCount = trees.audioParameters.size();
    hostValuePending = std::make_unique<std::atomic<bool>[]>(hostValueCount);
    hostSetSinceTold = std::make_unique<std::atomic<bool>[]>(hostValueCount);
    hostValueOnSteps.resize(hostValueCount);
    for (std::size_t i = 0; i < hostValueCount; ++i)
    {
        // A float's host parameter, where it has one, is a float (the trees make one for each).
        const ParameterBase* parameter = trees.audioParameters[i].parameter;
        const auto* model = parameter != nullptr ? parameter->as<FloatParameter>() : nullptr;
        hostValueOnSteps[i] = model == nullptr || static_cast<bool>(model->snapFunction) ||
                              trees.audioParameters[i].audioParameter == nullptr;
    }
    modelByHostId.reserve(trees.linkedParameters.size());
    for (const auto& [host, model] : trees.linkedParameters)
        modelByHostId.push_back({&host->paramID, model, host});
    std::sort(modelByHostId.begin(), modelByHostId.end(),
              [](const auto& a, const auto& b) { return std::less<const juce::String*>()(a.id, b.id); });

    const auto& busLayout = dspCore->getProperties().busLayout;
    dspCore->inputBuses.resize(static_cast<std::size_t>(getBusCount(true)));
    dspCore->outputBuses.resize(
        busLayout.useAllOutputChannels ? 1u : static_cast<std::size_t>(getBusCount(false)));
    dspCore->setMaximumBlockSize(kInitialBlockSize);
    // Stores are backed with memory at prepare, once for the stores that init makes: writing a store's
    // pages costs milliseconds, and the prepare's init makes every store anew.
    dspCore->holdMemoryCommit(true);
    dspCore->init(static_cast<unsigned long>(coreChannelCount()), dspCore->getSampleRate());
    routeCoreBuses();

    dspCore->initContext(&musicalContext, &transportState, &transportFetch);
    switch (wrapperType)
    {
    case wrapperType_VST:
    case wrapperType_VST3:
    case wrapperType_LV2:
    case wrapperType_Standalone:
    case wrapperType_AudioUnit:
    case wrapperType_AudioUnitv3:
    case wrapperType_AAX:
        wrapperHoldsProcessLock = true;
        break;
    default:
        wrapperHoldsProcessLock = false;
        break;
    }
    dspCore->setListener(this);

    webServices = std::make_unique<PluginWebServices>(this);
    // Without a service to ask the check would only fail quietly: nothing is queued and no worker thread
    // starts for it.
    auto updateCheck = std::make_unique<LatestVersionRequester>(webServices.get(), dspCore->getProperties());
    if (ServerRequester::isAcceptedEndPoint(updateCheck->getApiEndPoint()))
        webServices->getQueue().addAction(std::move(updateCheck));
    // Last: a host may make an instance on a thread of its own, and the message thread may call the timer
    // at once, reading what the lines above set up.
    deferredWork.start(kDeferredWorkIntervalMs);
}

PluginProcessor::~PluginProcessor()
{
    webServices.reset();
    // Hosts may delete an instance on a thread of their own while the message thread runs the trees'
    // timers (a plug-in's own message thread on Linux): the trees go while that thread is held, so
    // no timer callback is reading them as they are freed.
    std::optional<juce::MessageManagerLock> messageThreadHeld;
    if (auto* messages = juce::MessageManager::getInstanceWithoutCreating();
        messages != nullptr && !messages->currentThreadHasLockedMessageManager())
        messageThreadHeld.emplace();
    deferredWork.stop();
    trees.tearDown();
}

UI::Design& PluginProcessor::getDesign()
{
    const std::lock_guard<std::mutex> held(designLock);
    if (design == nullptr)
    {
        design = designMaker();
        // The same numbers the host trees' page selectors were made for.
        HostParameterTrees::numberPageContainers(*design);
    }
    return *design;
}

juce::AudioChannelSet PluginProcessor::getChannelSet(ChannelLayout layout)
{
    switch (layout)
    {
    case ChannelLayout::Stereo:
        return juce::AudioChannelSet::stereo();
    case ChannelLayout::Quadraphonic:
        return juce::AudioChannelSet::quadraphonic();
    case ChannelLayout::Surround50:
        return juce::AudioChannelSet::create5point0();
    case ChannelLayout::Surround51:
        return juce::AudioChannelSet::create5point1();
    case ChannelLayout::Surround60:
        return juce::AudioChannelSet::create6point0();
    case ChannelLayout::Surround70:
        return juce::AudioChannelSet::create7point0();
    case ChannelLayout::Surround71:
        return juce::AudioChannelSet::create7point1();
    case ChannelLayout::Surround712:
        return juce::AudioChannelSet::create7point1point2();
    case ChannelLayout::Surround704:
        return juce::AudioChannelSet::create7point0point4();
    case ChannelLayout::Surround714:
        return juce::AudioChannelSet::create7point1point4();
    default:
        return juce::AudioChannelSet::mono();
    }
}

bool PluginProcessor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    const auto& busLayout = dspCore->getProperties().busLayout;
    bool inputsAcceptable = true;
    for (std::size_t i = 0; i < static_cast<std::size_t>(layout.inputBuses.size()); ++i)
        if (!isAcceptable(layout.inputBuses[static_cast<int>(i)], busLayout.inputs, i))
        {
            inputsAcceptable = false;
            break;
        }
    for (std::size_t i = 0; i < static_cast<std::size_t>(layout.outputBuses.size()); ++i)
        if (!isAcceptable(layout.outputBuses[static_cast<int>(i)], busLayout.outputs, i)) return false;
    if (!inputsAcceptable) return false;
    if (!busLayout.inputOutputMatch) return true;
    return layout.getMainOutputChannelSet() == layout.getMainInputChannelSet();
}

int PluginProcessor::coreChannelCount() const
{
    if (dspCore->getProperties().busLayout.useAllOutputChannels) return getTotalNumOutputChannels();
    return getBusCount(false) > 0 ? getChannelCountOfBus(false, 0) : 0;
}

// The core's scratch memory is sized from the announced block size. A block longer than announced runs as
// sub-blocks of that size and MIDI beyond the reserve is dropped, so neither it nor a crowded one allocates.
void PluginProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    dspCore->setMaximumBlockSize(static_cast<unsigned long>(std::max(samplesPerBlock, 1)));
    // Held while init makes the stores anew (the message thread's deferred changes back stores too), then
    // every store in use is backed before any block can run.
    dspCore->holdMemoryCommit(true);
    dspCore->init(static_cast<unsigned long>(coreChannelCount()), static_cast<float>(sampleRate));
    dspCore->holdMemoryCommit(false);
    // The core's bus arrays were made anew for its channel count.
    routeCoreBuses();

    if (firstPrepareDone) return;
    {
        // What the host set before reached parameterChanged as it set it: this pass is not the host's.
        const OwnCalls own(ownCallThread);
        for (const auto& record : trees.audioParameters)
            if (auto* host = record.audioParameter)
                parameterChanged(host->paramID, host->convertFrom0to1(host->getValue()));
    }
    dspCore->getHistoryManager()->clear();
    firstPrepareDone = true;
}

void PluginProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Hosts leave the mode as they like: set for our call, theirs again on return.
    const ScopedFlushToZero flushToZero;
    // A parameter change made from inside the block takes the real-time road whatever the thread.
    // Only the storing thread ever finds its own id here, and it reads its own stores in order: relaxed
    // stores do, without the locked exchange a sequentially consistent store is on x86.
    struct ProcessingScope
    {
        explicit ProcessingScope(std::atomic<std::thread::id>& t) : thread(t)
        {
            thread.store(std::this_thread::get_id(), std::memory_order_relaxed);
        }
        ~ProcessingScope() { thread.store(std::thread::id(), std::memory_order_relaxed); }
        std::atomic<std::thread::id>& thread;
    } processingScope(processingThread);
    // The keyboard's notes: looked at only when there are some, and never waited for. While the message
    // thread holds the list (adding one, which may allocate) they go into a later block.
    if (pendingMidiWaiting.load(std::memory_order_acquire))
    {
        const juce::ScopedTryLock lock(pendingMidiLock);
        if (lock.isLocked())
        {
            for (const auto& message : pendingMidi)
                midi.addEvent(message, 0);
            pendingMidi.clear();
            pendingMidiWaiting.store(false, std::memory_order_relaxed);
        }
    }

    const int latency = static_cast<int>(dspCore->getLatency());
    if (latency != getLatencySamples()) setLatencySamples(latency);

    // Most calls carry no MIDI: nothing to take in, echo or let go (the list stays empty between calls).
    const bool hasMidi = !midi.isEmpty();
    if (hasMidi)
    {
        for (const auto event : midi)
        {
            // Past the reserve, events are dropped rather than allocated for on the audio thread.
            if (midiEvents.size() == midiEvents.capacity()) break;
            midiEvents.emplace_back(event.data, static_cast<std::uint64_t>(std::max(0, event.samplePosition)));
        }

        if (listener.load() != nullptr)
        {
            // Under the processing lock, so that a detaching editor waits for the echo to end.
            const juce::ScopedLock lock(processLock);
            for (const auto event : midi)
                echoMidiEvent(event.data, event.numBytes);
        }
    }

    process(buffer, midiEvents, static_cast<unsigned long>(std::max(0, buffer.getNumSamples())));
    if (hasMidi) midiEvents.clear();
}

void PluginProcessor::echoMidiEvent(const std::uint8_t* data, int size)
{
    auto* editor = listener.load();
    if (editor == nullptr || size < 2) return;
    const std::uint8_t status = data[0];
    switch (status & 0xF0)
    {
    case kNoteOff:
        editor->noteOffMIDI(data[1]);
        break;
    case kNoteOn:
        // The velocity is not looked at: a note on with velocity 0 is shown as a note on.
        editor->noteOnMIDI(data[1]);
        break;
    case kController:
        if (size >= 3 && data[1] == kModWheel) editor->modWheelMIDI(static_cast<float>(data[2]) / 127.0f);
        break;
    default:
        if (status == kPitchWheelChannel1 && size >= 3)
            editor->pitchWheelMIDI(static_cast<float>(data[2] * 128 + data[1]) / 16383.0f);
        break;
    }
}

void PluginProcessor::process(juce::AudioBuffer<float>& buffer, std::vector<MidiData>& events,
                              unsigned long numSamples)
{
    std::optional<juce::ScopedLock> lock;
    if (!wrapperHoldsProcessLock) lock.emplace(processLock);
    if (numSamples == 0)
        copyTransport(); // a host may send an empty call to hand over its transport alone
    else
        transportFetch.markStale();
    pointCoreBuses(buffer, 0);

    // A block longer than the core's scratch buffers runs as several, each seeing the host's buffer from
    // its own first sample, as a host block of that length would.
    const unsigned long most = dspCore->getMaximumBlockSize();
    for (unsigned long start = 0; start < numSamples; start += most)
    {
        const unsigned long length = std::min(most, numSamples - start);
        if (start > 0) pointCoreBuses(buffer, static_cast<int>(start));
        if (dspCore->getMidiHandler() != nullptr) runMidiHandler(events, start, length);
        dspCore->processSubBlock(0, length);
    }
}

void PluginProcessor::copyTransport()
{
    auto* playHead = getPlayHead();
    if (playHead == nullptr) return;
    const auto position = playHead->getPosition();
    if (!position.hasValue()) return;

    if (const auto bpm = position->getBpm()) musicalContext.bpm = *bpm;
    if (const auto ppq = position->getPpqPosition()) musicalContext.ppqPosition = *ppq;
    if (const auto signature = position->getTimeSignature())
    {
        musicalContext.timeSigNumerator = static_cast<double>(signature->numerator);
        musicalContext.timeSigDenominator = signature->denominator;
    }
    transportState.isPlaying = position->getIsPlaying();
    transportState.isLooping = position->getIsLooping();
    if (const auto samples = position->getTimeInSamples())
        transportState.timeInSamples = static_cast<double>(*samples);
    if (const auto loop = position->getLoopPoints())
    {
        transportState.loopStart = loop->ppqStart;
        transportState.loopEnd = loop->ppqEnd;
    }
}

void PluginProcessor::routeCoreBuses()
{
    // Input and output channel c are the same channel of the host's buffer: processing is in place.
    busRoutes.clear();
    auto route = [this](BufferReferenceArray<float>& bus, int first, int count, unsigned long at)
    {
        for (int j = 0; j < count; ++j)
        {
            const unsigned long entry = at + static_cast<unsigned long>(j);
            if (entry < bus.count) busRoutes.push_back({&bus.channels[entry], first + j});
        }
    };

    int first = 0;
    for (int i = 0; i < getBusCount(true); ++i)
    {
        const int count = getChannelCountOfBus(true, i);
        if (static_cast<std::size_t>(i) < dspCore->inputBuses.size())
            route(dspCore->inputBuses[static_cast<std::size_t>(i)], first, count, 0);
        first += count;
    }

    const bool asOneBus = dspCore->getProperties().busLayout.useAllOutputChannels;
    first = 0;
    for (int i = 0; i < getBusCount(false); ++i)
    {
        const int count = getChannelCountOfBus(false, i);
        const std::size_t target = asOneBus ? 0u : static_cast<std::size_t>(i);
        if (target < dspCore->outputBuses.size())
            route(dspCore->outputBuses[target], first, count, asOneBus ? static_cast<unsigned long>(first) : 0ul);
        first += count;
    }
}

void PluginProcessor::processorLayoutsChanged()
{
    routeCoreBuses();
}

void PluginProcessor::pointCoreBuses(juce::AudioBuffer<float>& buffer, int startSample)
{
    float* const* hostChannels = buffer.getArrayOfWritePointers();
    const int hostChannelCount = buffer.getNumChannels();
    for (const auto& route : busRoutes)
        if (route.hostChannel < hostChannelCount) *route.entry = hostChannels[route.hostChannel] + startSample;
}

void PluginProcessor::runMidiHandler(const std::vector<MidiData>& events, unsigned long start,
                                     unsigned long length)
{
    // The handler's ramps live in pool buffers, so it sees one sub-block's events at a time, from the
    // sub-block's start.
    subBlockEvents.clear();
    for (const auto& event : events)
        if (event.sampleOffset >= start && event.sampleOffset < start + length)
            subBlockEvents.emplace_back(event.data, event.sampleOffset - start);

    MidiHandler& handler = *dspCore->getMidiHandler();
    MidiHandlerData data;
    data.midiEvents = &subBlockEvents;
    setBend(data.masterBendRange, kMasterBendRange);
    setBend(data.memberBendRange, kMemberBendRange);
    handler.preProcess(length);
    handler.processBlock(data, length, {0, handler.getNumChannels() - 1});
    handler.postProcess(length);
    subBlockEvents.clear();
}

void PluginProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    const auto bytes = PluginState::save(*dspCore->getPresetManager());
    destination.replaceAll(bytes.data(), bytes.size());
}

void PluginProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const juce::ScopedValueSetter<bool> restoring(restoringHostState, true);
    PluginState::load(data, static_cast<std::size_t>(std::max(0, sizeInBytes)), *dspCore->getPresetManager());
}

void PluginProcessor::undo()
{
    dspCore->getHistoryManager()->undo();
}

void PluginProcessor::redo()
{
    dspCore->getHistoryManager()->redo();
}

void PluginProcessor::randomize()
{
    // The core's own procedure, which the headless host runs too.
    dspCore->getRandomManager()->randomize();
}

void PluginProcessor::addMidiMessages(const juce::MidiMessage& message)
{
    const juce::ScopedLock lock(pendingMidiLock);
    pendingMidi.push_back(message);
    pendingMidiWaiting.store(true, std::memory_order_release);
}

void PluginProcessor::attachEditor(Listener* editor)
{
    listener.store(editor);
    {
        const juce::ScopedLock lock(processLock);
        if (newVersionNotice && editor != nullptr) newVersionNotice(editor);
    }
    dspCore->setHasUI(true);
}

void PluginProcessor::detachEditor()
{
    listener.store(nullptr);
    // A parameter-road call reads the pointer inside a counted stretch: once the count has been seen at
    // zero after the store, none is running and none can start with the old pointer. The callers, the
    // audio thread among them, never wait for this.
    while (editorCallsInFlight.load() != 0)
        std::this_thread::yield();
    // The block's calls read it under one of these: once each has been free, none is running.
    {
        const juce::ScopedLock lock(processLock);
    }
    {
        const juce::ScopedLock lock(pendingMidiLock);
    }
    dspCore->setHasUI(false);
}

Parameter* PluginProcessor::modelParameterFor(const juce::String& id) const
{
    return linkFor(id).model;
}

PluginProcessor::HostLink PluginProcessor::linkFor(const juce::String& id) const
{
    const auto at = std::lower_bound(modelByHostId.begin(), modelByHostId.end(), &id,
                                     [](const HostLink& entry, const juce::String* key)
                                     { return std::less<const juce::String*>()(entry.id, key); });
    if (at != modelByHostId.end() && at->id == &id) return *at;
    // An ID that is not a host parameter's own member (a caller's copy): look it up by text.
    return {&id, dynamic_cast<Parameter*>(dspCore->getParameterList()->getParameter(id.toStdString())),
            nullptr};
}

bool PluginProcessor::isRealTimeCall() const
{
    // The message thread is the one thread allowed to allocate, wait and make undo steps: JUCE knows it.
    // Host automation arrives on the audio thread before processBlock (VST3) or in run (LV2), and other
    // host threads may be real-time ones as well, so everything else is treated as real-time.
    if (processingThread.load() == std::this_thread::get_id()) return true;
    return !juce::MessageManager::existsAndIsCurrentThread();
}

void PluginProcessor::parameterChanged(const juce::String& id, float value)
{
    const HostLink link = linkFor(id);
    Parameter* parameter = link.model;
    if (parameter == nullptr) return;
    if (link.host != nullptr)
    {
        if (const auto index = parameter->index;
            index.has_value() && *index < hostValueCount &&
            trees.audioParameters[*index].audioParameter == link.host &&
            ownCallThread.load(std::memory_order_relaxed) != std::this_thread::get_id())
        {
            hostSetSinceTold[*index].store(true, std::memory_order_relaxed);
            hostSetAnything.store(true, std::memory_order_relaxed);
        }
        // A host keeps our value normalised, and what it hands back may be that value a rounding step off
        // (the first prepare reading the host's values, a host echoing what we told it): no change. The model
        // keeps its value to the bit instead of ramping to the neighbouring float.
        const float ours = parameter->getRawValue();
        auto* host = link.host;
        if (roundTripEqual(
                ours, value, [host](float v) { return host->convertTo0to1(v); },
                [host](float normalised) { return host->convertFrom0to1(normalised); }))
            value = ours;
    }

    // Model, relationships, modulation routing and the product's switches: the core's roads, which the
    // headless host runs too.
    if (isRealTimeCall())
        dspCore->handleParameterChangeInRealTime(*parameter, value);
    else if (sendingDeferredHostValues)
        return; // the host's echo of a value the real-time road already gave the model and the editor
    else
        dspCore->handleParameterChange(*parameter, value);
    finishParameterChange(*parameter, value);
}

void PluginProcessor::finishParameterChange(Parameter& parameter, float value)
{
    const bool noHistory = parameter.isUIOnly.load();
    parameterChanged(parameter.index, value, noHistory);
    callEditor([&](Listener& editor) { editor.updateParameter(parameter.index, value, noHistory); });
}

template <typename Call>
void PluginProcessor::callEditor(Call&& call)
{
    editorCallsInFlight.fetch_add(1);
    if (auto* editor = listener.load()) call(*editor);
    editorCallsInFlight.fetch_sub(1);
}

void PluginProcessor::relatedParameterChanged(Nullable<unsigned long> index, float value)
{
    if (!index.has_value() || *index >= hostValueCount) return;
    // The flag first: the message thread clears the summary before it looks at the flags.
    hostValuePending[*index].store(true);
    anyHostValuePending.store(true);
    if (Parameter* parameter = dspCore->getParameterAt(*index)) finishParameterChange(*parameter, value);
}

void PluginProcessor::applyDeferredChanges()
{
    dspCore->applyDeferredChanges();
    if (!anyHostValuePending.exchange(false)) return;
    const juce::ScopedValueSetter<bool> sending(sendingDeferredHostValues, true);
    const OwnCalls own(ownCallThread);
    for (std::size_t i = 0; i < hostValueCount; ++i)
    {
        if (!hostValuePending[i].exchange(false)) continue;
        auto* host = trees.audioParameters[i].audioParameter;
        auto* model = dynamic_cast<Parameter*>(trees.audioParameters[i].parameter);
        if (host == nullptr || model == nullptr) continue;
        // The model's value now, which a later change on any road may have moved on.
        const float value = model->getRawValue();
        if (!approximatelyEqual(host->convertFrom0to1(host->getValue()), value))
        {
            host->setValueNotifyingHost(host->convertTo0to1(value));
            hostSetSinceTold[i].store(false, std::memory_order_relaxed);
        }
    }
}

void PluginProcessor::setParameterValue(Nullable<unsigned long> index, float value)
{
    if (!index.has_value()) return;
    auto* host = trees.audioParameters.at(*index).audioParameter;
    if (host == nullptr || !hostSync.load()) return;
    if (approximatelyEqual(host->convertFrom0to1(host->getValue()), value)) return;
    const OwnCalls own(ownCallThread);
    host->setValueNotifyingHost(host->convertTo0to1(value));
    hostSetSinceTold[*index].store(false, std::memory_order_relaxed);
}

void PluginProcessor::onStateLoaded()
{
    const bool wasSyncing = hostSync.exchange(false);
    const OwnCalls own(ownCallThread);
    auto& list = *dspCore->getParameterList();
    // Compared in the host's normalised terms: a host may hold a value between two steps (a switch at
    // 0.3) that means the model's value, and afterwards it must hold the step itself. A host's restore
    // also tells the host, changed or not, each value it set since it last heard ours and, once it set
    // anything, every value on steps: an LV2 host keeps its own copy of each value (it may hold a step's
    // neighbour that our parameter took as the step) and learns ours only when told. The values it did
    // not set it holds as we told it (or as we describe them, the defaults): telling those again,
    // unchanged, only kept the host busy (an LV2 host's first block handled some 300 values).
    const bool restoring = restoringHostState;
    const bool stepsToTell = restoring && hostSetAnything.exchange(false);
    auto bring =
        [this, restoring, stepsToTell](Parameter* model, juce::RangedAudioParameter* host, bool tracked)
    {
        if (model == nullptr || host == nullptr) return;
        const float restored = host->convertTo0to1(model->getRawValue());
        const std::size_t index = tracked ? *model->index : 0;
        const bool hostSet = restoring && (!tracked || (stepsToTell && hostValueOnSteps[index]) ||
                                           hostSetSinceTold[index].load(std::memory_order_relaxed));
        if (!hostSet && approximatelyEqual(restored, host->getValue())) return;
        host->setValueNotifyingHost(restored);
        if (tracked) hostSetSinceTold[index].store(false, std::memory_order_relaxed);
    };
    auto hostOf =
        [](std::vector<AudioParameterData>& table, Parameter* model, juce::AudioProcessorValueTreeState* tree)
    {
        if (!model->index.has_value() || *model->index >= table.size())
            return static_cast<juce::RangedAudioParameter*>(nullptr);
        const auto& record = table[*model->index];
        return record.valueTreeState == tree ? record.audioParameter : nullptr;
    };
    // Which values the host set is known for the parameter table; the system table's are told every time.
    for (auto* model : list.hostParameters)
        bring(model, hostOf(trees.audioParameters, model, trees.exposedParameters.get()), true);
    for (auto* model : list.internalParameters)
        bring(model, hostOf(trees.audioParameters, model, trees.hiddenParameters.get()), true);
    for (auto* model : list.extraParameters)
        bring(model, hostOf(trees.systemAudioParameters, model, trees.systemParameters.get()), false);
    hostSync.store(wasSyncing);
}

void PluginProcessor::stringParameterChanged(Nullable<unsigned long> index, std::string value)
{
    callEditor([&](Listener& editor) { editor.updateStringParameter(index, std::move(value)); });
}

void PluginProcessor::stringArrayParameterChanged(Nullable<unsigned long> index, StringArrayValues values)
{
    callEditor([&](Listener& editor) { editor.updateStringArrayParameter(index, std::move(values)); });
}

void PluginProcessor::visualizableValueChanged(Nullable<unsigned long> index, float* values,
                                               unsigned long count, float displayMin, float displayMax,
                                               float displayCentre)
{
    if (auto* editor = listener.load())
        editor->visualizableValueChanged(index, values, count, displayMin, displayMax, displayCentre);
}

void PluginProcessor::visualisationEnded(Nullable<unsigned long> index)
{
    if (auto* editor = listener.load()) editor->visualizationEnded(index);
}

void PluginProcessor::onNewVersionAvailable(juce::String current, juce::String latest)
{
    const juce::ScopedLock lock(processLock);
    if (auto* editor = listener.load()) editor->onNewVersionAvailable(current, latest);
    newVersionNotice = [current, latest](Listener* editor)
    { editor->onNewVersionAvailable(current, latest); };
}
} // namespace Korvel::DSP
