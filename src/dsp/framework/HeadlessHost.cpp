/*
 * Stands in for a plug-in host around one core. A value set from outside is clamped, noted in
 * `hostValues` and passed to the core; a change reported by the core comes back through the
 * listener methods and takes the same road unless the table already holds it. Audio runs by
 * pointing the core's buses into the caller's buffer, one sub-block after another. The core must
 * outlive this object, and prepare() comes before the first process().
 */
#include "dsp/framework/HeadlessHost.h"

#include "dsp/framework/BufferPool.h"
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/RandomManager.h"
#include "dsp/framework/ScopedFlushToZero.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Korvel::DSP
{
HeadlessHost::HeadlessHost(DSPCore& dspCore, unsigned long channels) : core(dspCore), channelCount(channels)
{
    const auto& layout = core.getProperties().busLayout;
    core.inputBuses.resize(layout.inputs.size());
    core.outputBuses.resize(layout.outputs.size());
    for (auto& bus : core.inputBuses)
        bus.resize(channelCount);
    for (auto& bus : core.outputBuses)
        bus.resize(channelCount);

    const auto& list = *core.getParameterList();
    // One slot for each owned parameter, so a parameter's index addresses the table directly.
    // Slots without a host parameter stay NaN.
    hostValues.assign(list.ownedParameters.size(), std::numeric_limits<float>::quiet_NaN());
    for (auto* p : list.hostParameters)
        if (p->index.has_value()) hostValues.at(*p->index) = p->getRawValue();

    // As the processor: formatted at once, with whatever rate the core holds until the first prepare.
    core.init(channelCount, core.getSampleRate());
    core.initContext(&context, &transport);
    // Attached last, when the host value table is already filled, because the callbacks read and
    // write it.
    core.setListener(this);
}

HeadlessHost::~HeadlessHost()
{
    // A listener attached by someone else in the meantime stays in place; otherwise the core would
    // keep a pointer to a destroyed object.
    if (core.getListener() == this) core.setListener(nullptr);
}

void HeadlessHost::prepare(float sampleRate, unsigned long maximumBlockSize)
{
    core.setMaximumBlockSize(maximumBlockSize);
    core.init(channelCount, sampleRate);
    // Later calls only re-initialise the core; parameter values and undo history carry over.
    if (firstPrepareDone) return;
    // Index order, as the processor's table of host parameters.
    const auto& owned = core.getParameterList()->ownedParameters;
    // Reads the table by list position while the constructor filled it by parameter index, so the
    // two must agree.
    for (unsigned long i = 0; i < owned.size(); ++i)
        if (auto* p = dynamic_cast<Parameter*>(owned[i].get()); p != nullptr && p->isHostParameter)
            core.handleParameterChange(*p, hostValues[i]);
    // Comes after the loop, so that nothing those first changes recorded can be undone.
    if (auto* history = core.getHistoryManager()) history->clear();
    firstPrepareDone = true;
}

void HeadlessHost::process(float* const* channels, unsigned long n)
{
    const ScopedFlushToZero flushToZero;
    const unsigned long most = core.getMaximumBlockSize();
    // With a maximum of 512, 1000 samples run as 512 from sample 0 and 488 from sample 512. The
    // maximum must be above zero, since it is also the step.
    for (unsigned long start = 0; start < n; start += most)
    {
        const unsigned long length = std::min<unsigned long>(most, n - start);
        // Each sub-block sees the host buffer from its own first sample.
        pointBuses(core.inputBuses, channels, start);
        pointBuses(core.outputBuses, channels, start);
        core.processSubBlock(0, length);
    }
    // Moves on only after the last sub-block, so this code leaves the position at the buffer's
    // first sample throughout the call. At 48 kHz and 120 bpm, 480 samples add 480 / 48000 * 120 /
    // 60 = 0.02 quarter notes.
    if (transport.isPlaying && core.getSampleRate() > 0.0f)
    {
        transport.timeInSamples += static_cast<double>(n);
        context.ppqPosition += static_cast<double>(n) / core.getSampleRate() * context.bpm / 60.0;
    }
}

void HeadlessHost::pointBuses(std::vector<BufferReferenceArray<float>>& buses, float* const* channels,
                              unsigned long start) const
{
    for (auto& bus : buses)
    {
        float** entries = bus.channels;
        // `channels` holds `channelCount` pointers, so a wider bus is filled only that far.
        const unsigned long count = std::min(bus.count, channelCount);
        for (unsigned long c = 0; c < count; ++c)
            entries[c] = channels[c] + start;
    }
}

Parameter& HeadlessHost::hostParameter(unsigned long index) const
{
    auto* p = dynamic_cast<Parameter*>(core.getParameterList()->ownedParameters.at(index).get());
    if (p == nullptr) throw std::invalid_argument("no numeric parameter at index " + std::to_string(index));
    return *p;
}

void HeadlessHost::setParameter(unsigned long index, float value)
{
    // Looked up first, so a bad index throws before the table or the core has changed.
    Parameter& p = hostParameter(index);
    const float clamped = p.clamp(value);
    // Noted before the core hears of it: if the core reports the same value back, setHostValue()
    // finds it already there and stops.
    if (p.isHostParameter) hostValues[index] = clamped;
    core.handleParameterChange(p, clamped);
}

void HeadlessHost::setParameter(const std::string& id, float value)
{
    auto* p = dynamic_cast<Parameter*>(core.getParameterList()->getParameter(id));
    // An unknown ID and a parameter that isn't numeric both end up as null here.
    if (p == nullptr || !p->index.has_value()) throw std::invalid_argument("no numeric parameter " + id);
    setParameter(*p->index, value);
}

float HeadlessHost::getHostValue(unsigned long index) const
{
    return hostValues.at(index);
}

void HeadlessHost::randomize()
{
    // Does nothing for a core without a random manager; undo() and redo() treat a missing history
    // the same way.
    if (auto* rules = core.getRandomManager()) rules->randomize();
}

void HeadlessHost::undo()
{
    if (auto* history = core.getHistoryManager()) history->undo();
}

void HeadlessHost::redo()
{
    if (auto* history = core.getHistoryManager()) history->redo();
}

void HeadlessHost::setEditorShown(bool shown)
{
    core.setHasUI(shown);
}

void HeadlessHost::setHostValue(Parameter& parameter, float value)
{
    const unsigned long index = *parameter.index;
    // Ends the echo between host and core: a value the table already holds is neither counted nor
    // sent again. NaN equals nothing, so a slot still holding it accepts the first value.
    if (hostValues[index] == value) return;
    hostValues[index] = value;
    ++hostNotifications;
    core.handleParameterChange(parameter, value);
}

void HeadlessHost::onStateLoaded()
{
    ++stateLoads;
    const bool wasSynced = hostSync;
    // While the loaded values go out one by one, changes the core reports in response are ignored,
    // so they can't overwrite table entries. The former state is put back rather than `true`,
    // which keeps a nested call from switching the sync on early.
    hostSync = false;
    for (auto* p : core.getParameterList()->hostParameters)
        if (p->index.has_value()) setHostValue(*p, p->getRawValue());
    hostSync = wasSynced;
}

void HeadlessHost::setParameterValue(Nullable<unsigned long> id, float value)
{
    if (!hostSync || !id.has_value()) return;
    Parameter& p = hostParameter(*id);
    // The dereference of the index in setHostValue() relies on its callers; here the ID has
    // already been checked and used for the lookup.
    if (p.isHostParameter) setHostValue(p, p.clamp(value));
}

void HeadlessHost::stringParameterChanged(Nullable<unsigned long>, std::string)
{
    ++textChanges;
}

void HeadlessHost::stringArrayParameterChanged(Nullable<unsigned long>, DSPCore::StringArrayValues)
{
    ++textChanges;
}

void HeadlessHost::visualizableValueChanged(Nullable<unsigned long>, float*, unsigned long, float, float,
                                            float)
{
    ++visualisedValues;
}

void HeadlessHost::visualisationEnded(Nullable<unsigned long>)
{
    ++endedVisualisations;
}
} // namespace Korvel::DSP
