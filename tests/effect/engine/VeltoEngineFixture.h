#pragma once

#include "dsp/framework/HeadlessHost.h"
#include "effect/engine/VeltoDSPCore.h"
#include "effect/engine/VeltoParamEnum.h"

#include <string>
#include <vector>

// The whole engine as a host drives it: a VeltoDSPCore behind a headless host, prepared at 48 kHz stereo.
struct VeltoEngine
{
    static constexpr float kRate = 48000.0f;

    VeltoEngine();

    void set(VeltoParamEnum id, float value) { host.setParameter(id, value); }
    float raw(VeltoParamEnum id) const;
    // Sets the effect order by item names ("- None -" for an empty position), as the editor does.
    void setEffects(const std::vector<std::string>& names);
    // Fills all five slots, turns their effects on and routes every node of every modulator to its own
    // destination with a moderate amount.
    void loadFully();
    unsigned long overBorrows() const;

    VeltoDSPCore core;
    Korvel::DSP::HeadlessHost host{core};
};

// Per-channel audio that the host processes in place.
struct StereoAudio
{
    explicit StereoAudio(unsigned long n, unsigned long channels = 2);
    // A copy points at its own samples: one sharing the original's would process the original in place
    // (a block copied from a noise block fed every block's output back in as the next one's input).
    StereoAudio(const StereoAudio& other);
    StereoAudio& operator=(const StereoAudio& other);
    StereoAudio(StereoAudio&&) = default; // the channels' samples stay where they are
    StereoAudio& operator=(StereoAudio&&) = default;
    // Uniform noise in [-amplitude, amplitude), different per channel.
    static StereoAudio noise(unsigned long n, float amplitude, unsigned seed = 1);

    float* const* pointers() { return ptrs.data(); }
    // Runs the host over the whole audio in host blocks of `blockSize` samples.
    void run(Korvel::DSP::HeadlessHost& host, unsigned long blockSize);
    bool allFinite() const;
    float peak() const;

    std::vector<std::vector<float>> data;
    std::vector<float*> ptrs;
};
