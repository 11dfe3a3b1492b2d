#pragma once

#include "dsp/framework/DSPCore.h"
#include "dsp/framework/MusicalContext.h"
#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/TransportState.h"
#include "dsp/modulation/EnvelopeFollowerModulator.h"
#include "dsp/modulation/GateModulator.h"
#include "dsp/modulation/LfoModulator.h"
#include "dsp/modulation/MacroModulator.h"
#include "dsp/modulation/ModulationManager.h"
#include "dsp/modulation/ModulationNode.h"
#include "support/BlockTestKit.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace Korvel::Test
{
// The seven parameters of one destination slot.
struct SlotIds
{
    unsigned long amount, curve, polarity, stereo, multiplier, visualizer, destination;
    DSP::ModulationNodeParameters parameters() const;
};

struct LfoIds
{
    unsigned long visualizer, freeRate, curve, phase, smooth, waveform, syncMode, noTriplets;
    DSP::LfoModulatorParameters parameters() const;
};

struct FollowerIds
{
    unsigned long visualizer, gain, curve, attack, release;
    DSP::EnvelopeFollowerModulatorParameters parameters() const;
};

struct GateIds
{
    unsigned long visualizer, threshold, flip, attack, release;
};

// A small parameter list shaped like the effect's modulation section: a handful of destinations of
// every kind, then two macros, three LFOs, two envelope followers and a gate, each with four slots.
class ModulationFixtureList
{
public:
    // Sources in the order they are added to the manager (source indices 1 to 8).
    enum Source
    {
        Macro1,
        Macro2,
        Lfo1,
        Lfo2,
        Lfo3,
        Follower1,
        Follower2,
        Gate,
        SourceCount
    };

    explicit ModulationFixtureList(float rampTime = 0.02f);

    DSP::Parameter& parameter(unsigned long index) const;
    // The destination choice that names this parameter (0 is none).
    unsigned long choiceOf(unsigned long index) const;

    // Destinations.
    unsigned long level;     // float 0 .. 1, default 0.5
    unsigned long frequency; // float 20 .. 20000 on a logarithmic curve, default 1000
    unsigned long semitones; // whole numbers -12 .. 12, default 0
    unsigned long division;  // fractions 1/8, 1/4, 1/2, default 1/4
    unsigned long freeze;    // switch with a continuous value, default off
    // Sources.
    std::array<unsigned long, 2> macros;
    std::array<LfoIds, 3> lfos;
    std::array<FollowerIds, 2> followers;
    GateIds gate;
    std::array<std::array<SlotIds, 4>, SourceCount> slots;

    std::shared_ptr<DSP::ParameterList> list;

private:
    unsigned long next = 0;
    std::vector<std::function<std::unique_ptr<DSP::ParameterBase>()>> declarations;
};

// A core that wires the fixture's sources and slots into its modulation manager as the effect does.
class ModulationTestCore : public DSP::DSPCore
{
public:
    explicit ModulationTestCore(const ModulationFixtureList& fixture);

    DSP::WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    void process(unsigned long, unsigned long) override {}

    DSP::ModulationManager& manager() { return *getModulationManager(); }
    DSP::Modulator& source(int s) const { return *sources.at(static_cast<std::size_t>(s)); }
    DSP::ModulationNode& node(int s, int slot) const
    {
        return *nodes.at(static_cast<std::size_t>(s)).at(static_cast<std::size_t>(slot));
    }

    std::array<std::shared_ptr<DSP::Modulator>, ModulationFixtureList::SourceCount> sources;
    std::array<std::array<std::shared_ptr<DSP::ModulationNode>, 4>, ModulationFixtureList::SourceCount> nodes;
};

// Drives the core block by block as the processor does, with its own audio input.
class ModulationRig
{
public:
    explicit ModulationRig(unsigned long channels = 2, float sampleRate = 48000.0f, float rampTime = 0.02f);

    // The parameter road: set the value, then route the change through the manager.
    void change(unsigned long index, float value);
    // Points slot `slot` of `source` at a destination parameter (or at none).
    void route(int source, int slot, unsigned long destination);
    void clearRoute(int source, int slot);

    // One sub-block: pre-process, the manager, `read` (a later reader of the block), post-process.
    template <typename Read> void runBlock(unsigned long n, Read&& read)
    {
        startBlock(n);
        read();
        endBlock(n);
    }
    void runBlock(unsigned long n)
    {
        startBlock(n);
        endBlock(n);
    }
    // Enough blocks for every ramp to arrive.
    void settle(unsigned long n = 512, int blocks = 8);

    // Channel c of what a block reading the parameter sees now.
    std::vector<float> seen(unsigned long index, unsigned long c, unsigned long n) const;

    ModulationFixtureList fixture;
    ModulationTestCore core;
    TestAudio input;
    MusicalContext context;
    TransportState transport;
    unsigned long channels;

private:
    void startBlock(unsigned long n);
    void endBlock(unsigned long n);
};
} // namespace Korvel::Test
