/*
 * Filters audio in place through cascades of biquad stages, redesigning coefficients as parameters
 * move and gliding the frequency in bounded steps. processBlock is the general road: it cuts a
 * block into sub-blocks, lets follow update each channel, then runs the stages two channels at a
 * time. The series and settled routines are shortcuts that return false, with the audio untouched,
 * where they do not apply. A memo may hold the histories outside the states between calls, so code
 * using the states calls takeBackHistories first, and the designs counter shows when remembered
 * coefficients are stale. Displays work from separately published settings.
 */
#include "dsp/blocks/BiquadFilter.h"

#include "dsp/vector/Vec.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Korvel::DSP
{
namespace
{
// The longest interval between coefficient updates.
constexpr unsigned long kMaxSubBlock = kPoolBufferSize;
// Stages run sample by sample, all in one pass, up to this many; more run one after the other.
constexpr int kLaneStages = 8;

// Reads a parameter at one sample, from the channel's buffer if it has one and otherwise from the
// single constant. The index counts from the start of the whole block, so a sub-block reads the
// buffer at its own first sample.
float readAt(const BlockParameterBase& p, unsigned long channel, unsigned long index)
{
    const float* data = p.channelData(channel);
    return data != nullptr ? data[index] : p.value;
}
} // namespace

// Each field is its own relaxed atomic, so settings are handed over without a lock. The fields
// carry no order among themselves: a snapshot taken during a publish can combine old and new
// values, and a later one picks up the rest.
void BiquadFilter::DisplayChannel::publish(const BiquadData& s)
{
    frequency.store(s.frequency, std::memory_order_relaxed);
    resonance.store(s.resonance, std::memory_order_relaxed);
    gain.store(s.gain, std::memory_order_relaxed);
    type.store(s.type, std::memory_order_relaxed);
    sampleRate.store(s.sampleRate, std::memory_order_relaxed);
}

BiquadData BiquadFilter::DisplayChannel::snapshot() const
{
    return {frequency.load(std::memory_order_relaxed), resonance.load(std::memory_order_relaxed),
            gain.load(std::memory_order_relaxed),
            static_cast<BiquadFilterType>(type.load(std::memory_order_relaxed)),
            sampleRate.load(std::memory_order_relaxed)};
}

// The lower bound of 1 on the interval matters to processBlock, which advances by the sub-block
// length and would never finish with 0. At least one stage is kept for the same routines, which
// index the first stage directly.
BiquadFilter::BiquadFilter(BiquadFilterType filterType, int stages, unsigned long interval)
    : stageCount(std::max(stages, 1)), allocatedStageCount(stageCount),
      updateInterval(std::clamp(interval, 1ul, kMaxSubBlock))
{
    setType(filterType);
}

BiquadFilter::~BiquadFilter()
{
    // A memo outliving the filter must not reach into its states again.
    if (heldBy != nullptr)
    {
        // release has to run here, while the states are still alive, since it writes through
        // pointers into them. Clearing known matters too: a memo recognises its filters by
        // address, and a new filter may be built at the same one.
        HeldPair& memo = *heldBy;
        memo.release();
        memo.known = false;
    }
}

// Writes the held histories back to the states they came from and clears the back pointers, after
// which the states are current again. A memo of a single filter has first equal to second, so the
// same pointer is cleared twice. With nothing held it does nothing.
void BiquadFilter::HeldPair::release()
{
    if (!holding) return;
    for (int k = 0; k < entries; ++k)
        *histories[k] = history[k];
    holding = false;
    first->heldBy = nullptr;
    second->heldBy = nullptr;
}

void BiquadFilter::init(unsigned long channels, float rate)
{
    takeBackHistories();
    const bool channelsChanged = channels != channelData.size();
    if (channelsChanged)
    {
        channelData.resize(channels);
        displayChannels.resize(channels);
        for (unsigned long c = 0; c < channels; ++c)
        {
            // Channels that survive the resize keep their settings and glide position; only empty
            // slots are filled.
            if (!channelData[c])
            {
                channelData[c] = std::make_unique<ChannelData>();
                channelData[c]->coefficients.sampleRate = rate;
            }
            if (!displayChannels[c]) displayChannels[c] = std::make_unique<DisplayChannel>();
        }
    }
    // The comparison needs the old rate, so it stays ahead of ProcessBlock::init, which is handed
    // the new one. dirty makes follow redesign even when the settings are unchanged, because the
    // coefficients depend on the rate as well.
    if (rate != sampleRate)
        for (unsigned long c = 0; c < channels; ++c)
        {
            channelData[c]->dirty = true;
            channelData[c]->coefficients.sampleRate = rate;
            displayChannels[c]->coefficients.sampleRate = rate;
        }
    ProcessBlock::init(channels, rate);
    // Settled memos keep addresses inside the states, which recreateStates may free just below.
    // The raised counter makes them pack fresh addresses instead of using the old ones.
    ++designs;
    // An init that changes neither the layout nor the maximum block size skips this, so the
    // histories carry on through it.
    if (channelsChanged || states.size() != static_cast<std::size_t>(allocatedStageCount) * numChannels ||
        stateLength != getMaximumBlockSize())
        recreateStates();
}

void BiquadFilter::recreateStates()
{
    // This has to precede states.clear(): handing back writes through pointers into the buffers
    // about to be freed.
    takeBackHistories();
    states.clear();
    // Histories as long as the tree's longest sub-block; a longer call runs in pieces of that length.
    stateLength = getMaximumBlockSize();
    const std::size_t count = static_cast<std::size_t>(allocatedStageCount) * numChannels;
    states.reserve(count);
    // Stage s of channel c sits at s * numChannels + c; with two channels, stage 1 of channel 0 is
    // index 2. The two extra places stand in front of the samples and hold the last two values of
    // the sub-block before.
    for (std::size_t i = 0; i < count; ++i)
        states.push_back(std::make_unique<AccelerateBiquadState<double>>(stateLength + 2));
}

void BiquadFilter::clearBlock()
{
    // Without this a memo would later write its old histories over the cleared states.
    takeBackHistories();
    for (auto& state : states)
        state->clear();
}

void BiquadFilter::clearBlock(unsigned long channel)
{
    takeBackHistories();
    states.at(channel)->clear();
}

void BiquadFilter::setType(BiquadFilterType newType)
{
    // Setting the same type again leaves histories and memos as they are. A real change reaches
    // the coefficients through follow, which compares the type each channel was last designed for.
    if (newType == type.load(std::memory_order_relaxed)) return;
    type.store(newType, std::memory_order_relaxed);
    ++designs;
    clear();
}

BiquadFilterType BiquadFilter::getType(unsigned long) const
{
    return type.load(std::memory_order_relaxed);
}

unsigned long BiquadFilter::subBlockLength(const BiquadFilterData& data, Range<unsigned long> channels) const
{
    // Frequency and resonance given as buffers are read every update interval. Otherwise one coefficient
    // set serves the block (the gain never splits it), unless constant settings find a channel still
    // gliding to its frequency: each update moves it by at most a tenth, every update interval.
    bool varying = !data.frequency.isConstant() && !data.resonance.isConstant();
    if (data.frequency.isConstant() && data.resonance.isConstant() && enabled.load(std::memory_order_relaxed))
    {
        // The ceiling lies a little below half the rate, about 21000 Hz at 44100, because the
        // design's tangent grows without bound towards half. NaN needs its own test, since
        // std::max and std::min would pass it through. follow and isSettledAt use the same clamp
        // and have to stay in step with this one, or a channel could reach its target and still
        // not count as settled.
        const float highest = sampleRate / 2.0999999f;
        for (unsigned long c : channels)
        {
            const float f = data.frequency.value;
            const float target = std::isnan(f) ? highest : std::min(std::max(f, 10.0f), highest);
            const float current = channelData.at(c)->frequency;
            // From 1000 Hz one update reaches down to about 909 or up to 1100. A target of 1050 is
            // therefore met in one step and needs no splitting, while 2000 does. A current
            // frequency that is not above 0 puts no limit on the move, so it is left out of the
            // test.
            if (current > 0.0f &&
                (target < current / 1.1f || std::min(current * 1.1f, target) != target))
                varying = true;
        }
    }
    return varying ? std::min(updateInterval, stateLength) : stateLength;
}

// Brings one channel's coefficients up to the parameters at sample o. A channel already there
// returns at once. Otherwise the frequency moves by at most a factor of 1.1, and the value
// reached, not the target, is stored, so the next update goes on from it. alike is only a
// shortcut: its coefficients are taken where its settings match exactly.
void BiquadFilter::follow(const BiquadFilterData& data, unsigned long c, unsigned long o,
                          BiquadFilterType filterType, const ChannelData* alike)
{
    const float highest = sampleRate / 2.0999999f;
    float f = readAt(data.frequency, c, o);
    const float r = readAt(data.resonance, c, o);
    const float g = readAt(data.gain, c, o);
    f = std::isnan(f) ? highest : std::min(std::max(f, 10.0f), highest);

    ChannelData& ch = *channelData.at(c);
    if (!ch.dirty && f == ch.frequency && r == ch.resonance && g == ch.gain && ch.type == filterType) return;
    if (ch.frequency > 0.0f)
    {
        const float lowest = ch.frequency / 1.1f;
        // Going from 1000 to 2000 Hz takes eight updates: 1100, 1210, 1331, 1464, 1611, 1772,
        // 1949, 2000.
        f = f < lowest ? lowest : std::min(ch.frequency * 1.1f, f);
    }
    const BiquadData settings(f, r, g, filterType, static_cast<double>(sampleRate));
    if (alike != nullptr)
        ch.coefficients.calculateParams(settings, alike->coefficients);
    else
        ch.coefficients.calculateParams(settings);
    // The display gets the gliding frequency, so its curve follows what is heard rather than the
    // target.
    displayChannels[c]->publish(settings);
    ch.frequency = f;
    ch.resonance = r;
    ch.gain = g;
    ch.type = filterType;
    ch.dirty = false;
    // Any memo that packed the previous coefficients is out of date from here on.
    ++designs;
}

void BiquadFilter::processBlock(BiquadFilterData& data, unsigned long n, Range<unsigned long> channels)
{
    takeBackHistories();
    const BiquadFilterType filterType = type.load(std::memory_order_relaxed);
    // Decided once, from where the channels stand at the start: a glide that arrives during the
    // block still finishes it in short pieces.
    const unsigned long length = subBlockLength(data, channels);
    double coefficients[2][5];

    for (unsigned long o = 0; o < n; o += length)
    {
        const unsigned long m = std::min(length, n - o);
        bool held = false;
        float* heldAudio = nullptr;
        unsigned long heldChannel = 0;
        // The channel before in this sub-block: channels set alike share its design.
        const ChannelData* previous = nullptr;
        for (unsigned long c : channels)
        {
            // A disabled filter leaves both the audio and its histories as they are.
            if (!enabled.load(std::memory_order_relaxed)) continue;

            follow(data, c, o, filterType, previous);
            previous = channelData[c].get();
            // Slot 0 belongs to the channel waiting for a partner, slot 1 to the one that joins
            // it.
            previous->coefficients.getCoefficients(coefficients[held ? 1 : 0]);

            // Channels two at a time in the lanes of one pass; channels sharing one buffer run one after the
            // other, as two calls would run them.
            float* audio = data.bus.channelData(c) + o;
            if (!held)
            {
                heldAudio = audio;
                heldChannel = c;
                held = true;
                continue;
            }
            if (audio == heldAudio)
            {
                // The waiting channel has to finish first, so that this one filters its output.
                // This channel then becomes the waiting one, which is why its coefficients move to
                // slot 0.
                runStages(heldAudio, heldChannel, coefficients[0], m);
                std::copy_n(coefficients[1], 5, coefficients[0]);
                heldChannel = c;
                continue;
            }
            runStages(heldAudio, audio, heldChannel, c, coefficients[0], coefficients[1], m);
            held = false;
        }
        // A channel left without a partner: of three, 0 and 1 share a pass and 2 runs here.
        if (held) runStages(heldAudio, heldChannel, coefficients[0], m);
    }
}

// Runs second after first over the same two buffers in a single stereo pass, with settings free to
// move during the block. Each refusal comes before any audio, state or memo is changed, so on
// false both filters can still be run separately.
bool BiquadFilter::processSeries(BiquadFilter& first, BiquadFilterData& firstData, BiquadFilter& second,
                                 BiquadFilterData& secondData, unsigned long n, Range<unsigned long> channels,
                                 SeriesPair& memo)
{
    if (n == 0 || &first == &second || channels.size() != 2 || channels.reversed || first.stageCount != 1 ||
        second.stageCount != 1 || !first.enabled.load(std::memory_order_relaxed) ||
        !second.enabled.load(std::memory_order_relaxed))
        return false;
    const unsigned long lanes[2] = {channels.first, channels.last};
    BiquadFilter* const filters[2] = {&first, &second};
    for (BiquadFilter* filter : filters)
        if (lanes[1] >= filter->channelData.size() || lanes[1] >= filter->states.size()) return false;
    float* const x0 = firstData.bus.channelData(lanes[0]);
    float* const x1 = firstData.bus.channelData(lanes[1]);
    if (x0 == nullptr || x1 == nullptr || x0 == x1 || secondData.bus.channelData(lanes[0]) != x0 ||
        secondData.bus.channelData(lanes[1]) != x1)
        return false;

    // The memo's histories, taken from the states unless it holds them for these filters and channels (a
    // state made anew, or touched by anything else, had them handed back).
    const bool same = memo.known && memo.first == &first && memo.second == &second &&
                      memo.channels.first == lanes[0] && memo.channels.last == lanes[1];
    if (!same || !memo.holding)
    {
        // The memo may hold histories of other filters, and another memo may hold those of these
        // two. Both go back before the addresses are overwritten, or the held values would be
        // lost.
        memo.release();
        first.takeBackHistories();
        second.takeBackHistories();
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < 2; ++i)
            {
                AccelerateBiquadState<double>& state = *filters[s]->states[lanes[i]];
                // The layout is (4 s + j) * 2 + i, with j running through older input, newer
                // input, older output, newer output. The second filter's second channel therefore
                // uses 9, 11, 13 and 15.
                double** at = memo.histories + 8 * s + i;
                at[0] = state.input.data;
                at[2] = state.input.data + 1;
                at[4] = state.output.data;
                at[6] = state.output.data + 1;
            }
        for (int k = 0; k < 16; ++k)
            memo.history[k] = *memo.histories[k];
        memo.first = &first;
        memo.second = &second;
        memo.channels = channels;
        memo.holding = true;
        first.heldBy = &memo;
        second.heldBy = &memo;
    }
    // The packed coefficients belong to other filters or channels, so neither filter may skip its
    // design in this call.
    if (!same) memo.settled[0] = memo.settled[1] = false;
    memo.known = true;

    const BiquadFilterData* const records[2] = {&firstData, &secondData};
    BiquadFilterType types[2];
    unsigned long lengths[2];
    // A filter the last call left settled at the same constant settings, not designed since, would follow
    // them without a change, in one sub-block, with the coefficients the memo packed.
    bool still[2];
    for (int s = 0; s < 2; ++s)
    {
        BiquadFilter& filter = *filters[s];
        const BiquadFilterData& data = *records[s];
        // Bits are compared rather than values, so a steady NaN frequency, which the clamp turns
        // into the ceiling, can count as unchanged.
        still[s] = memo.settled[s] && memo.designs[s] == filter.designs && data.frequency.isConstant() &&
                   data.resonance.isConstant() && data.gain.isConstant() &&
                   std::bit_cast<std::uint32_t>(data.frequency.value) == memo.settings[3 * s] &&
                   std::bit_cast<std::uint32_t>(data.resonance.value) == memo.settings[3 * s + 1] &&
                   std::bit_cast<std::uint32_t>(data.gain.value) == memo.settings[3 * s + 2];
        types[s] = filter.type.load(std::memory_order_relaxed);
        lengths[s] = still[s] ? filter.stateLength : filter.subBlockLength(data, channels);
    }
    // Stretches end where either filter's sub-block ends: each recomputes at the start of its own, and
    // keeps its histories as a sub-block leaves them at the end of its own.
    double* const coefficients = memo.coefficients;
    double* const history = memo.history;
    for (unsigned long o = 0; o < n;)
    {
        unsigned long end = n;
        for (int s = 0; s < 2; ++s)
        {
            BiquadFilter& filter = *filters[s];
            // Since 0 is a multiple of any length, a filter that is not still has its coefficients
            // packed at the start of the call, before the first pass reads them.
            if (o % lengths[s] == 0 && !still[s])
            {
                filter.follow(*records[s], lanes[0], o, types[s]);
                // The first channel is followed before it serves as the model here, so equal
                // settings cost one design instead of two.
                filter.follow(*records[s], lanes[1], o, types[s], filter.channelData[lanes[0]].get());
                double set[5];
                for (int i = 0; i < 2; ++i)
                {
                    filter.channelData[lanes[i]]->coefficients.getCoefficients(set);
                    for (int j = 0; j < 5; ++j)
                        coefficients[(5 * s + j) * 2 + i] = set[j];
                }
            }
            // With lengths 64 and 96 the stretches end at 64, 96, 128 and 192, and at 96 only the
            // second filter is followed again.
            end = std::min(end, (o / lengths[s] + 1) * lengths[s]);
        }
        // In that example the stretch ending at 64 completes a sub-block of the first filter
        // alone, so only its eight histories go through kept. Treating the other's in the middle
        // of its sub-block could make it differ from a run on its own.
        const bool keeps[2] = {end == n || end % lengths[0] == 0, end == n || end % lengths[1] == 0};
        if (keeps[0] && keeps[1])
            Vec::biquadPairStereoKept(x0 + o, x1 + o, coefficients, history, end - o);
        else
        {
            Vec::biquadPairStereo(x0 + o, x1 + o, coefficients, history, end - o);
            for (int s = 0; s < 2; ++s)
                if (keeps[s])
                    for (int k = 8 * s; k < 8 * s + 8; ++k)
                        history[k] = AccelerateBiquadState<double>::kept(history[k]);
        }
        o = end;
    }
    for (int s = 0; s < 2; ++s)
    {
        // A still filter was not followed, so its record stands. One that is gliding comes out
        // unsettled and is followed again in the next call. The histories stay in the memo on
        // return, and the states lag behind until they are handed back.
        if (still[s]) continue;
        BiquadFilter& filter = *filters[s];
        const BiquadFilterData& data = *records[s];
        memo.settled[s] = filter.isSettledAt(data, channels);
        memo.designs[s] = filter.designs;
        memo.settings[3 * s] = std::bit_cast<std::uint32_t>(data.frequency.value);
        memo.settings[3 * s + 1] = std::bit_cast<std::uint32_t>(data.resonance.value);
        memo.settings[3 * s + 2] = std::bit_cast<std::uint32_t>(data.gain.value);
    }
    return true;
}

void BiquadFilter::runStages(float* audio, unsigned long c, const double (&coefficients)[5], unsigned long m)
{
    double set[5 * kLaneStages], history[4 * kLaneStages];
    if (stageCount > kLaneStages)
    {
        // The stages one after the other, each over the whole sub-block.
        const double* previous = nullptr;
        // previous points at the outputs of the stage before, inside that stage's own state, so
        // samples stay in double precision until the last stage is done.
        for (int s = 0; s < stageCount; ++s)
        {
            AccelerateBiquadState<double>& state = *states[static_cast<std::size_t>(s) * numChannels + c];
            double* in = state.input.data;
            double* out = state.output.data;
            if (previous == nullptr)
                Vec::floatToDouble(audio, in + 2, m);
            else
                std::copy_n(previous, m, in + 2);
            Vec::biquad(in, out, coefficients, m);
            // The last two inputs and outputs move to the front for the next sub-block. Index 0
            // has to go first: with m = 1, in[1] is the source for in[0] and is then overwritten
            // by in[2].
            in[0] = in[m];
            in[1] = in[m + 1];
            out[0] = out[m];
            out[1] = out[m + 1];
            state.clearBadStateValue();
            previous = out + 2;
        }
        Vec::doubleToFloat(previous, audio, m);
        return;
    }
    for (int s = 0; s < stageCount; ++s)
    {
        // For up to kLaneStages stages the histories are gathered into one array, advanced in a
        // single pass and written back below. Each stage gets its own copy of the same five
        // coefficients.
        std::copy_n(coefficients, 5, set + 5 * s);
        const AccelerateBiquadState<double>& state = *states[static_cast<std::size_t>(s) * numChannels + c];
        history[4 * s + 0] = state.input.data[0];
        history[4 * s + 1] = state.input.data[1];
        history[4 * s + 2] = state.output.data[0];
        history[4 * s + 3] = state.output.data[1];
    }
    float* channels[1] = {audio};
    Vec::biquadCascade(channels, 1, set, history, static_cast<std::size_t>(stageCount), m);
    for (int s = 0; s < stageCount; ++s)
    {
        // The histories as a sub-block leaves them (AccelerateBiquadState::clearBadStateValue).
        AccelerateBiquadState<double>& state = *states[static_cast<std::size_t>(s) * numChannels + c];
        state.input.data[0] = history[4 * s + 0];
        state.input.data[1] = history[4 * s + 1];
        state.output.data[0] = history[4 * s + 2];
        state.output.data[1] = history[4 * s + 3];
        state.clearBadStateValue();
    }
}

// The two-channel form, with a coefficient set per channel. The buffers have to be distinct, which
// is why processBlock sends channels that share one to the single-channel form.
void BiquadFilter::runStages(float* audio, float* audio1, unsigned long c, unsigned long c1,
                             const double (&coefficients)[5], const double (&coefficients1)[5], unsigned long m)
{
    if (stageCount > kLaneStages)
    {
        runStages(audio, c, coefficients, m);
        runStages(audio1, c1, coefficients1, m);
        return;
    }
    // Entry j of stage s on lane i at (5 s + j) * 2 + i, history (4 s + j) * 2 + i.
    double set[10 * kLaneStages], history[8 * kLaneStages];
    const unsigned long lanes[2] = {c, c1};
    const double* sets[2] = {coefficients, coefficients1};
    for (int s = 0; s < stageCount; ++s)
        for (int i = 0; i < 2; ++i)
        {
            // The third coefficient of stage 1 on lane 1 lands at (5 + 2) * 2 + 1 = 15.
            for (int j = 0; j < 5; ++j)
                set[(5 * s + j) * 2 + i] = sets[i][j];
            const AccelerateBiquadState<double>& state =
                *states[static_cast<std::size_t>(s) * numChannels + lanes[i]];
            history[(4 * s + 0) * 2 + i] = state.input.data[0];
            history[(4 * s + 1) * 2 + i] = state.input.data[1];
            history[(4 * s + 2) * 2 + i] = state.output.data[0];
            history[(4 * s + 3) * 2 + i] = state.output.data[1];
        }
    float* channels[2] = {audio, audio1};
    Vec::biquadCascade(channels, 2, set, history, static_cast<std::size_t>(stageCount), m);
    for (int s = 0; s < stageCount; ++s)
        for (int i = 0; i < 2; ++i)
        {
            AccelerateBiquadState<double>& state =
                *states[static_cast<std::size_t>(s) * numChannels + lanes[i]];
            state.input.data[0] = history[(4 * s + 0) * 2 + i];
            state.input.data[1] = history[(4 * s + 1) * 2 + i];
            state.output.data[0] = history[(4 * s + 2) * 2 + i];
            state.output.data[1] = history[(4 * s + 3) * 2 + i];
            state.clearBadStateValue();
        }
}

// True when follow would return early for each of these channels, so processing at these constants
// changes no coefficient. A gliding channel fails because its frequency is still short of the
// clamped target. A NaN resonance or gain compares unequal to itself and so never counts as
// settled.
bool BiquadFilter::isSettledAt(const BiquadFilterData& data, Range<unsigned long> channels) const
{
    if (!enabled.load(std::memory_order_relaxed) || !data.frequency.isConstant() ||
        !data.resonance.isConstant() || !data.gain.isConstant())
        return false;
    const float highest = sampleRate / 2.0999999f;
    const float f = data.frequency.value;
    const float target = std::isnan(f) ? highest : std::min(std::max(f, 10.0f), highest);
    const BiquadFilterType filterType = type.load(std::memory_order_relaxed);
    for (unsigned long c : channels)
    {
        if (c >= channelData.size()) return false;
        const ChannelData& ch = *channelData[c];
        if (ch.dirty || ch.frequency != target || ch.resonance != data.resonance.value ||
            ch.gain != data.gain.value || ch.type != filterType)
            return false;
    }
    return true;
}

// Tells whether silent input would give silent output: the settings have arrived and the four
// stored values of each stage are zero, so each product in the filter sum is zero too. A disabled
// filter passes its input through and counts as quiet whatever its histories hold.
bool BiquadFilter::isQuietAt(const BiquadFilterData& data, Range<unsigned long> channels) const
{
    if (!enabled.load(std::memory_order_relaxed)) return true;
    if (!isSettledAt(data, channels)) return false;
    // While a memo holds the histories the states are out of date, so they are brought back before
    // being read.
    takeBackHistories();
    for (unsigned long c : channels)
        for (int s = 0; s < stageCount; ++s)
        {
            const auto& state = *states.at(static_cast<std::size_t>(s) * numChannels + c);
            if (state.input.data[0] != 0.0 || state.input.data[1] != 0.0 || state.output.data[0] != 0.0 ||
                state.output.data[1] != 0.0)
                return false;
        }
    return true;
}

namespace
{
// One biquad of the pair on one channel, doing the arithmetic of Vec::biquad in its order.
struct PairStage
{
    double b0, b1, b2, a1, a2;
    double x1, x2, y1, y2; // previous inputs and outputs, most recent first

    PairStage(const double (&c)[5], const AccelerateBiquadState<double>& s)
        : b0(c[0]), b1(c[1]), b2(c[2]), a1(c[3]), a2(c[4]), x1(s.input.data[1]), x2(s.input.data[0]),
          y1(s.output.data[1]), y2(s.output.data[0])
    {
    }

    double step(double x)
    {
        // With b = 1/3, 2/3, 1/3, a1 = 0 and a2 = 1/3, the input 1, 0, 0 gives 1/3, 2/3 and 1/3 -
        // 1/9 = 2/9. The older history of each pair is replaced first, as it takes over the newer
        // one's value.
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    // The histories as a sub-block leaves them (AccelerateBiquadState::clearBadStateValue).
    void store(AccelerateBiquadState<double>& s) const
    {
        s.input.data[0] = x2;
        s.input.data[1] = x1;
        s.output.data[0] = y2;
        s.output.data[1] = y1;
        s.clearBadStateValue();
    }
};
} // namespace

// Takes one channel through two settled one-stage filters, sample by sample. The histories live in
// the two local stages during the loop and return to the states at the end, so any memo has to
// give them back before the stages copy them.
void BiquadFilter::runSettledPairMono(BiquadFilter& first, BiquadFilter& second, float* x, unsigned long c,
                                      unsigned long n)
{
    double coefficients[2][5];
    first.channelData[c]->coefficients.getCoefficients(coefficients[0]);
    second.channelData[c]->coefficients.getCoefficients(coefficients[1]);
    first.takeBackHistories();
    second.takeBackHistories();
    AccelerateBiquadState<double>& firstState = *first.states[c];
    AccelerateBiquadState<double>& secondState = *second.states[c];
    PairStage a(coefficients[0], firstState);
    PairStage b(coefficients[1], secondState);
    for (unsigned long k = 0; k < n; ++k)
    {
        // Between the two the bus holds single precision.
        const float between = static_cast<float>(a.step(static_cast<double>(x[k])));
        x[k] = static_cast<float>(b.step(static_cast<double>(between)));
    }
    a.store(firstState);
    b.store(secondState);
}

// Packs both filters' coefficients and the addresses of their histories; the values themselves are
// read by runRemembered. Both filters need a single stage, since only the first stage's states are
// addressed. A memo passed in must hold nothing at this point, because its addresses are replaced,
// and processSettledPair releases it beforehand.
void BiquadFilter::runSettledPairStereo(BiquadFilter& first, BiquadFilter& second, float* x0, float* x1,
                                        unsigned long c0, unsigned long c1, unsigned long n,
                                        SettledPair* memo)
{
    // The layout Vec::biquadPairStereo takes: entry j of section s on channel i at (5 s + j) * 2 + i and
    // history (4 s + j) * 2 + i.
    SettledPair local;
    SettledPair& pair = memo != nullptr ? *memo : local;
    double set[5];
    const unsigned long lanes[2] = {c0, c1};
    BiquadFilter* sections[2] = {&first, &second};
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 2; ++i)
        {
            sections[s]->channelData[lanes[i]]->coefficients.getCoefficients(set);
            for (int j = 0; j < 5; ++j)
                pair.coefficients[(5 * s + j) * 2 + i] = set[j];
            AccelerateBiquadState<double>& state = *sections[s]->states[lanes[i]];
            pair.histories[(4 * s + 0) * 2 + i] = state.input.data;
            pair.histories[(4 * s + 1) * 2 + i] = state.input.data + 1;
            pair.histories[(4 * s + 2) * 2 + i] = state.output.data;
            pair.histories[(4 * s + 3) * 2 + i] = state.output.data + 1;
        }
    pair.first = &first;
    pair.second = &second;
    runRemembered(pair, x0, x1, n);
    // Without a memo the histories go straight back (the local one's end would hand them back too).
    if (memo == nullptr) pair.release();
}

// Runs one sub-block from a packed pair. After packing or a hand-back the histories are loaded
// from the states; later runs continue from the pair's own copy without touching the states, which
// is what makes repeated calls cheap.
void BiquadFilter::runRemembered(SettledPair& pair, float* x0, float* x1, unsigned long n)
{
    if (!pair.holding)
    {
        // From the states, once any other memo handed back what it held of them.
        pair.first->takeBackHistories();
        pair.second->takeBackHistories();
        for (int k = 0; k < 16; ++k)
            pair.history[k] = *pair.histories[k];
        pair.holding = true;
        pair.first->heldBy = &pair;
        pair.second->heldBy = &pair;
    }
    // The histories left as a sub-block leaves them (AccelerateBiquadState::clearBadStateValue).
    if (pair.clips)
        Vec::biquadPairStereoKeptClipped(x0, x1, pair.coefficients, pair.history, pair.clipLow, pair.clipHigh, n);
    else
        Vec::biquadPairStereoKept(x0, x1, pair.coefficients, pair.history, n);
}

// Decides whether the packed coefficients still apply to this call. The buffers are not looked at,
// since they may change from call to call without making the coefficients stale;
// processSettledPair compares them itself.
bool BiquadFilter::memoHolds(const SettledPair& memo, const BiquadFilter& first,
                             const BiquadFilterData& firstData, const BiquadFilter& second,
                             const BiquadFilterData& secondData, unsigned long n,
                             Range<unsigned long> channels)
{
    // Neither designed anew (nor typed, nor initialised) since: the channels' settings and coefficients
    // are those the memo was taken at, so the same constant settings find both settled again.
    if (!memo.known || memo.first != &first || memo.second != &second || memo.firstDesigns != first.designs ||
        memo.secondDesigns != second.designs || n == 0 || n > kMaxSubBlock ||
        channels.first != memo.channels.first || channels.last != memo.channels.last ||
        !first.enabled.load(std::memory_order_relaxed) || !second.enabled.load(std::memory_order_relaxed))
        return false;
    // With fixedSettings the caller vouches for the settings, so the six inputs are not compared.
    if (memo.fixedSettings) return true;
    const BlockParameterBase* inputs[6] = {&firstData.frequency,  &firstData.resonance,  &firstData.gain,
                                           &secondData.frequency, &secondData.resonance, &secondData.gain};
    for (int k = 0; k < 6; ++k)
        if (!inputs[k]->isConstant() || std::bit_cast<std::uint32_t>(inputs[k]->value) != memo.settings[k])
            return false;
    return true;
}

// Takes bare buffers instead of parameter records, and both filters work on them in place. On
// false nothing has changed, the memo included, so the block can still go to processSettledPair.
bool BiquadFilter::processRememberedPair(BiquadFilter& first, BiquadFilter& second, float* x0, float* x1,
                                         unsigned long n, Range<unsigned long> channels, SettledPair& memo)
{
    // memoHolds and the memo's road of processSettledPair, the settings being the memo's by the caller's word.
    if (!memo.fixedSettings || !memo.known || memo.first != &first || memo.second != &second ||
        memo.firstDesigns != first.designs || memo.secondDesigns != second.designs || n == 0 || n > kMaxSubBlock ||
        channels.first != memo.channels.first || channels.last != memo.channels.last ||
        !first.enabled.load(std::memory_order_relaxed) || !second.enabled.load(std::memory_order_relaxed) ||
        x0 == nullptr || x1 == nullptr || x0 == x1)
        return false;
    runRemembered(memo, x0, x1, n);
    return true;
}

// Tries the memo first, then a new stereo pass that fills it, then the overload without a memo.
// False means the audio was not touched, although the memo has been released by then and the
// states are current for another routine.
bool BiquadFilter::processSettledPair(BiquadFilter& first, BiquadFilterData& firstData, BiquadFilter& second,
                                      BiquadFilterData& secondData, unsigned long n,
                                      Range<unsigned long> channels, SettledPair& memo)
{
    if (memoHolds(memo, first, firstData, second, secondData, n, channels))
    {
        float* x0 = firstData.bus.channelData(channels.first);
        float* x1 = firstData.bus.channelData(channels.last);
        if (x0 != nullptr && x1 != nullptr && x0 != x1 && secondData.bus.channelData(channels.first) == x0 &&
            secondData.bus.channelData(channels.last) == x1)
        {
            runRemembered(memo, x0, x1, n);
            return true;
        }
    }
    memo.release();
    memo.known = false;
    // Two channels on two buffers, settled: the general path below runs them as one stereo pass, which
    // the memo takes down.
    if (channels.size() == 2 && !channels.reversed)
    {
        float* x0 = firstData.bus.channelData(channels.first);
        float* x1 = firstData.bus.channelData(channels.last);
        if (x0 != nullptr && x1 != nullptr && x0 != x1 && n > 0 && n <= kMaxSubBlock &&
            first.stageCount == 1 && second.stageCount == 1 &&
            secondData.bus.channelData(channels.first) == x0 &&
            secondData.bus.channelData(channels.last) == x1 && channels.last < first.numChannels &&
            channels.last < second.numChannels && first.isSettledAt(firstData, channels) &&
            second.isSettledAt(secondData, channels))
        {
            runSettledPairStereo(first, second, x0, x1, channels.first, channels.last, n, &memo);
            memo.first = &first;
            memo.second = &second;
            // With these counters, the setting bits and the channels written down, the next call
            // can go straight to runRemembered without testing each channel again.
            memo.firstDesigns = first.designs;
            memo.secondDesigns = second.designs;
            const BlockParameterBase* inputs[6] = {&firstData.frequency,  &firstData.resonance,
                                                   &firstData.gain,       &secondData.frequency,
                                                   &secondData.resonance, &secondData.gain};
            for (int k = 0; k < 6; ++k)
                memo.settings[k] = std::bit_cast<std::uint32_t>(inputs[k]->value);
            memo.channels = channels;
            memo.known = true;
            return true;
        }
    }
    if (!processSettledPair(first, firstData, second, secondData, n, channels)) return false;
    // The overload above knows nothing of the memo's clip, which runRemembered applies within its
    // own pass, so it follows here as a separate step.
    if (memo.clips)
        for (unsigned long c : channels)
            if (float* x = firstData.bus.channelData(c)) Vec::clip(x, memo.clipLow, memo.clipHigh, x, n);
    return true;
}

bool BiquadFilter::processSettledPair(BiquadFilter& first, BiquadFilterData& firstData, BiquadFilter& second,
                                      BiquadFilterData& secondData, unsigned long n,
                                      Range<unsigned long> channels)
{
    // The whole call runs as one sub-block, with the histories treated once at its end, so
    // anything longer than kMaxSubBlock is refused.
    if (n == 0 || n > kMaxSubBlock || first.stageCount != 1 || second.stageCount != 1 ||
        !first.isSettledAt(firstData, channels) || !second.isSettledAt(secondData, channels))
        return false;
    // All channels are checked before the first is processed, so a refusal never leaves some of
    // them filtered already.
    for (unsigned long c : channels)
        if (firstData.bus.channelData(c) != secondData.bus.channelData(c) || c >= first.numChannels ||
            c >= second.numChannels)
            return false;

    // Channels two at a time in the lanes of one pass; an odd one alone.
    bool holding = false;
    unsigned long held = 0;
    for (unsigned long c : channels)
    {
        // Channels without a buffer are skipped and do not break up a pair: the next one with a
        // buffer joins the waiting channel.
        if (firstData.bus.channelData(c) == nullptr) continue;
        if (!holding || firstData.bus.channelData(held) == firstData.bus.channelData(c))
        {
            // Channels sharing one buffer run one after the other, as two calls would run them.
            if (holding) runSettledPairMono(first, second, firstData.bus.channelData(held), held, n);
            held = c;
            holding = true;
            continue;
        }
        runSettledPairStereo(first, second, firstData.bus.channelData(held), firstData.bus.channelData(c), held,
                             c, n);
        holding = false;
    }
    if (holding) runSettledPairMono(first, second, firstData.bus.channelData(held), held, n);
    return true;
}

// The memo's road for a single one-stage filter on two separate buffers. It applies while the
// settings are constant and already reached; a block longer than stateLength is refused because it
// would take more than one sub-block. On false the memo's mapping has not been applied either.
bool BiquadFilter::processSettled(BiquadFilterData& data, unsigned long n, Range<unsigned long> channels,
                                  SettledStereo& memo)
{
    if (channels.size() != 2 || channels.reversed || n == 0 || n > stateLength ||
        !enabled.load(std::memory_order_relaxed) || !data.frequency.isConstant() || !data.resonance.isConstant() ||
        !data.gain.isConstant())
        return false;
    float* x0 = data.bus.channelData(channels.first);
    float* x1 = data.bus.channelData(channels.last);
    if (x0 == nullptr || x1 == nullptr || x0 == x1) return false;
    const std::uint32_t settings[3] = {std::bit_cast<std::uint32_t>(data.frequency.value),
                                       std::bit_cast<std::uint32_t>(data.resonance.value),
                                       std::bit_cast<std::uint32_t>(data.gain.value)};
    // Not designed (nor typed, nor initialised) since: the channels' settings and coefficients are those the
    // memo was taken at, so the same constant settings find them settled again.
    if (!memo.known || memo.first != this || memo.designs != designs || memo.channels.first != channels.first ||
        memo.channels.last != channels.last || !std::equal(settings, settings + 3, memo.settings))
    {
        // The addresses are about to be replaced, so whatever the memo holds goes back first. If
        // the filter then proves unsettled, its states are current for processBlock.
        memo.release();
        memo.known = false;
        if (stageCount != 1 || channels.last >= numChannels || !isSettledAt(data, channels)) return false;
        const unsigned long lanes[2] = {channels.first, channels.last};
        double set[5];
        for (int i = 0; i < 2; ++i)
        {
            channelData[lanes[i]]->coefficients.getCoefficients(set);
            for (int j = 0; j < 5; ++j)
                memo.coefficients[j * 2 + i] = set[j];
            AccelerateBiquadState<double>& state = *states[lanes[i]];
            memo.histories[0 * 2 + i] = state.input.data;
            memo.histories[1 * 2 + i] = state.input.data + 1;
            memo.histories[2 * 2 + i] = state.output.data;
            memo.histories[3 * 2 + i] = state.output.data + 1;
        }
        // One filter on two channels has eight histories, and release must write back no more than
        // were packed. first and second name the same filter, so release finds it through either.
        memo.entries = 8;
        memo.first = memo.second = this;
        std::copy_n(settings, 3, memo.settings);
        memo.designs = designs;
        memo.channels = channels;
        memo.known = true;
    }
    // What processBlock's one sub-block does: both channels in the lanes of one pass, then the histories as a
    // sub-block leaves them (AccelerateBiquadState::clearBadStateValue), all in the one routine. The histories
    // are taken from the states once (another memo holding them hands them back first) and held from then on,
    // until something else reads or writes the states.
    if (!memo.holding)
    {
        takeBackHistories();
        for (int k = 0; k < 8; ++k)
            memo.history[k] = *memo.histories[k];
        memo.holding = true;
        heldBy = &memo;
    }
    if (memo.maps)
        Vec::biquadStereoKeptClipScaleOffset(x0, x1, memo.coefficients, memo.history, memo.mapLow, memo.mapHigh,
                                             memo.mapScale, memo.mapOffset, n);
    else
        Vec::biquadStereoKept(x0, x1, memo.coefficients, memo.history, n);
    return true;
}

// Redesigns the display's own coefficient set from the published settings, so the set used for
// audio is not touched. Asking also resets the answer: a second call with nothing new published
// returns false. Settings containing NaN report a change each time.
bool BiquadFilter::testChannelChanged(unsigned long channel)
{
    DisplayChannel& display = *displayChannels.at(channel);
    BiquadCoefficients& set = display.coefficients;
    set.calculateParams(display.snapshot());
    const bool changed = !set.current.matches(set.reported);
    set.reported = set.current;
    return changed;
}

bool BiquadFilter::magnitudesForFrequencies(const float* frequencies, float* magnitudes, unsigned long count,
                                            unsigned long channel, bool force)
{
    // A display may still ask for a channel a new layout dropped (stereo to mono while modulated).
    if (channel >= getChannelCount()) return false;
    // In a group the filter neither tests for a change nor resets the array. It multiplies its
    // response into the products already there, so two filters with a magnitude of 0.5 give 0.25.
    if (!inGroup)
    {
        // The test comes before force because it also updates reported. The other way round, a
        // forced call would skip it, and the next unforced call would report the same change
        // again.
        if (!testChannelChanged(channel) && !force) return false;
        Vec::fill(magnitudes, 1.0f, count);
    }
    // A disabled filter leaves the array alone: flat at 1 on its own, or the products so far in a
    // group.
    if (isEnabled())
    {
        BiquadCoefficients& set = displayChannels.at(channel)->coefficients;
        // The group path has not run testChannelChanged, so the set may lag behind the published
        // settings. Where they match, this costs only the comparison.
        set.calculateParams(displayChannels[channel]->snapshot());
        set.magnitudesForFrequencies(frequencies, magnitudes, count);
    }
    return true;
}
} // namespace Korvel::DSP
