/*
 * Keeps the nodes attached to a modulation source and the parameter ids those nodes expose to
 * other modulators. Changes are made to a locked set and published as a complete copy, which the
 * audio thread takes into its own list without that lock. The remaining code sizes the per-voice
 * output cache, orders modulators, and supplies silence where the audio input has no buffers.
 */
#include "dsp/modulation/Modulator.h"

#include "dsp/modulation/ModulationNode.h"
#include "dsp/vector/Vec.h"

#include <algorithm>

namespace Korvel::DSP
{
Modulator::Modulator(std::string modulatorName) : name(std::move(modulatorName)) {}

void Modulator::init(unsigned long channels, float rate)
{
    ProcessBlock::init(channels, rate);
    // Publishing up to one value per channel then never grows the vectors on the audio thread.
    value.reserve(channels);
    // The cache depends on both channel and voice count, so init() and setVoicesCount() each call
    // this and may come in either order.
    resizeOutputCache();
    if (parameterList) resolveParameters();
}

void Modulator::setVoicesCount(unsigned long count)
{
    voiceCount = count;
    resizeOutputCache();
}

void Modulator::resizeOutputCache()
{
    // The cache only grows, and only with two or more voices: with 8 voices, a cache of 2 channels
    // is resized for 6 and left alone for 1.
    if (voiceCount >= 2 && outputCache.count < numChannels) outputCache.resize(numChannels);
}

void Modulator::addNode(ModulationNode* node)
{
    std::lock_guard<std::mutex> guard(nodeMutex);
    // The set keeps a node once even if it is added twice, though its ids are then appended again;
    // removeNode() erases every copy.
    nodes.insert(node);
    const auto& own = node->getModulableParameters();
    modulableParameters.insert(modulableParameters.end(), own.begin(), own.end());
    std::vector<ModulationNode*> fresh(nodes.begin(), nodes.end());
    pendingNodes.publish(fresh);
}

void Modulator::removeNode(ModulationNode* node)
{
    std::lock_guard<std::mutex> guard(nodeMutex);
    nodes.erase(node);
    // Every copy goes, also one that another node contributed.
    for (const auto& parameterId : node->getModulableParameters())
        modulableParameters.erase(
            std::remove(modulableParameters.begin(), modulableParameters.end(), parameterId),
            modulableParameters.end());
    // The audio thread's list may still hold the removed node until takeAudioNodes() picks up this
    // copy, so the node must live at least that long.
    std::vector<ModulationNode*> fresh(nodes.begin(), nodes.end());
    pendingNodes.publish(fresh);
}

void Modulator::addModulableParameters(const Nullable<unsigned long>& parameterId)
{
    modulableParameters.push_back(parameterId);
}

bool Modulator::compareModulators(const Modulator* a, const Modulator* b)
{
    // Each depth is loaded once, so both tests below see the same numbers. Depth 2 with index 5
    // comes before depth 1 with index 0; at equal depth, index 3 comes before index 4.
    const unsigned long depthA = a->depth.load();
    const unsigned long depthB = b->depth.load();
    if (depthA != depthB) return depthA > depthB;
    return a->sourceIndex.load() < b->sourceIndex.load();
}

std::vector<ModulationNode*> Modulator::getNodes() const
{
    std::lock_guard<std::mutex> guard(nodeMutex);
    return {nodes.begin(), nodes.end()};
}

std::vector<Nullable<unsigned long>> Modulator::getModulableParameters() const
{
    std::lock_guard<std::mutex> guard(nodeMutex);
    return modulableParameters;
}

const std::vector<ModulationNode*>& Modulator::takeAudioNodes()
{
    pendingNodes.take(audioNodes);
    return audioNodes;
}

Range<unsigned long> Modulator::outputRange(const ModulatorData& data, Range<unsigned long> channels)
{
    return data.output.channelBuffers != nullptr ? channels : Range<unsigned long>{0, 0, false};
}

BlockBus Modulator::audioInput(const BlockBus& input, std::optional<WorkArrayBuf<float>>& silence,
                               unsigned long n)
{
    bool missing = input.channelBuffers == nullptr && input.buffer == nullptr;
    // One channel without a buffer is enough to replace the whole input, and the search stops at
    // the first one found.
    if (input.channelBuffers != nullptr)
        for (unsigned long c = 0; c < numChannels && !missing; ++c)
            missing = input.channelBuffers[c] == nullptr;
    if (!missing) return input;
    // The caller owns the borrowed buffers through `silence` and must keep it alive while it reads
    // the returned bus, which only points into them.
    silence.emplace(this);
    for (unsigned long c = 0; c < silence->buffer->count; ++c)
        Vec::clear(silence->channel(c), n);
    // The input's offset is not carried over, because only the first n samples of the silence were
    // cleared.
    BlockBus quiet;
    quiet.channelBuffers = silence->channels();
    return quiet;
}
} // namespace Korvel::DSP
