#pragma once

#include "dsp/framework/DSPCore.h"
#include "dsp/framework/MusicalContext.h"
#include "dsp/framework/TransportState.h"

#include <string>
#include <vector>

namespace Korvel::DSP
{
// Drives a core without a plug-in host, block by block, the way the plug-in processor does: the musical
// context, the core's audio and parameter roads, the core's listener (host values follow the model after
// a state load, undo, redo or randomise; a relationship's change comes back as a host change), and at the
// first prepare every host parameter's value handed to the core once, so its reactions are in force
// before the first block. For tests and benchmarks; it owns no audio.
class HeadlessHost : public DSPCore::Listener
{
public:
    // Message thread. One input and one output bus array per bus of the core's layout, of `channels`
    // channels each, and the core initialised with them at the rate it holds; the context starts at
    // 120 bpm in 4/4, stopped. The host values start at the parameters' current values.
    explicit HeadlessHost(DSPCore& core, unsigned long channels = 2);
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Message thread, as a host's preparation for playback: initialises the core for blocks of up to
    // maximumBlockSize samples; the first time also hands every host parameter's value through the
    // parameter road and empties the undo history.
    void prepare(float sampleRate, unsigned long maximumBlockSize = kPoolBufferSize);
    // Audio thread: n samples of `channels` (one pointer per channel) in place, as a host buffer that
    // is both input and output, with subnormals flushed to zero for the call. Longer blocks run as
    // several sub-blocks of at most the core's maximum block size.
    // While the transport plays, its position moves on by n samples afterwards.
    void process(float* const* channels, unsigned long n);

    // The host (automation) or a control changes a host parameter: the plain value, clamped to the
    // parameter's range as a host range would, then the parameter road. Throws std::out_of_range for an
    // index beyond the list and std::invalid_argument for an ID or index without a numeric parameter.
    void setParameter(unsigned long index, float value);
    void setParameter(const std::string& id, float value);
    // What the host shows for a parameter (NaN for one that is not a host parameter).
    float getHostValue(unsigned long index) const;

    // Message thread: the editor's buttons.
    void randomize();
    void undo();
    void redo();
    // Message thread: an editor opens or closes.
    void setEditorShown(bool shown);

    // DSPCore::Listener.
    void onStateLoaded() override;
    void setParameterValue(Nullable<unsigned long> id, float value) override;
    void stringParameterChanged(Nullable<unsigned long> id, std::string value) override;
    void stringArrayParameterChanged(Nullable<unsigned long> id, DSPCore::StringArrayValues values) override;
    void visualizableValueChanged(Nullable<unsigned long> id, float* values, unsigned long count,
                                  float displayMin, float displayMax, float displayCentre) override;
    void visualisationEnded(Nullable<unsigned long> id) override;

    DSPCore& getCore() const { return core; }
    unsigned long getChannelCount() const { return channelCount; }

    MusicalContext context;
    TransportState transport;

    // What the core told its listener, counted on the thread that told it.
    unsigned long stateLoads = 0;
    unsigned long hostNotifications = 0; // host values that changed from inside the model
    unsigned long visualisedValues = 0;
    unsigned long endedVisualisations = 0;
    unsigned long textChanges = 0;

private:
    // The buses' channels at the host's, from sample `start` on.
    void pointBuses(std::vector<BufferReferenceArray<float>>& buses, float* const* channels, unsigned long start) const;
    Parameter& hostParameter(unsigned long index) const;
    // The host sets its parameter and hears its own change back, as a parameter tree does.
    void setHostValue(Parameter& parameter, float value);

    DSPCore& core;
    unsigned long channelCount;
    std::vector<float> hostValues; // by parameter index
    bool firstPrepareDone = false;
    bool hostSync = true;
};
} // namespace Korvel::DSP
