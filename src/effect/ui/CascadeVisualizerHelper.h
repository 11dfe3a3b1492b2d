#pragma once

#include "dsp/blocks/Spectrogram.h"
#include "dsp/framework/BufferArray.h"
#include "effect/ui/CascadeJitterGenerator.h"

#include <cstdint>
#include <vector>

// The cascade display's model: 16 rows of 80 dots over a logarithmic frequency axis from 55 Hz to 15 kHz.
// Each frame writes one ring row of dry and wet levels (in a 20 dB window under the dry spectrum's loudest
// bin) and of sideways jitter, then lays the ring out as dots, the newest row at the top, with the
// hover dip, the touch ripple and the radius smoothing applied. Everything is allocated here; a frame
// allocates nothing.
//
// Threads: message thread. A frame has each spectrum analyse the newest window the audio thread handed
// over, then copies it once, so it works on one consistent array.
class CascadeVisualizerHelper
{
public:
    // One dot, in the control's pixels. Lit when `brightness` is above 0.
    struct DrawingPoint
    {
        float x = 0.0f;
        float y = 0.0f;
        float radius = 0.0f;
        float brightness = 0.0f;
        float alpha = 0.0f;
        bool highlighted = false; // drawn in the highlight colour: the dry level is at least the wet one
    };

    // One analysis as a frame reads it.
    struct Spectrum
    {
        std::vector<float> frequencies;
        std::vector<float> magnitudes;
        unsigned long count = 0;
    };

    // What the control hands to a frame.
    struct FrameInput
    {
        float width = 0.0f;
        float height = 0.0f;
        bool touched = false;
        bool hovered = false;
        float rippleAmount = 0.0f; // 0 at the press, 1 once the ripple is full
        double phase = 0.0;        // of the ripple, in cycles
    };

    static constexpr unsigned long kColumns = 80;
    static constexpr unsigned long kRows = 16;

    CascadeVisualizerHelper();

    // The analyses to show; either may be null (its rows stay unlit). Not owned: they outlive the display.
    void setSpectra(const Korvel::DSP::Spectrogram::Output* dry, const Korvel::DSP::Spectrogram::Output* wet);
    void setJitterSeed(std::uint64_t seed) { jitter.setSeed(seed); }

    // One frame: false, with nothing changed, for an area without pixels.
    bool computeFrame(const FrameInput& input);
    // The next frame takes its radii unsmoothed (after a resize).
    void resetSmoothing() { smoothed = false; }

    // The column of a frequency, or -1 for one outside the axis (0 Hz and 15 kHz included).
    static int columnFor(float frequency);
    // Writes one spectrum into the current ring row of a grid; the dry one (`reference`) sets the window.
    void preprocessMagnitudes(Korvel::DSP::BufferArray<float>& grid, const Spectrum& spectrum,
                              bool reference);
    // Copies an analysis: its count read once, at most the spectrogram's largest size.
    static void capture(const Korvel::DSP::Spectrogram::Output* source, Spectrum& into);

    const unsigned long columnCount = kColumns;
    const unsigned long rowCount = kRows;
    // [display row][column]; display row 0 is the bottom (oldest) row.
    std::vector<std::vector<DrawingPoint>> points;
    float touchX = 0.0f, touchY = 0.0f;
    float hoverX = 0.0f, hoverY = 0.0f;
    const Korvel::DSP::Spectrogram::Output* drySpectrum = nullptr;
    const Korvel::DSP::Spectrogram::Output* wetSpectrum = nullptr;
    static constexpr float minFrequency = 55.0f;
    static constexpr float maxFrequency = 15000.0f;
    static constexpr float logMinFrequency = 1.7403626f;
    static constexpr float logMaxFrequency = 4.1760912f;
    float peakDb = -10.0f;
    float floorDb = -40.0f;
    // Rings of kRows rows of kColumns values, by ring row.
    Korvel::DSP::BufferArray<float> dryGrid{kColumns};
    Korvel::DSP::BufferArray<float> wetGrid{kColumns};
    Korvel::DSP::BufferArray<float> jitterGrid{kColumns}; // in units of 0.7 row heights
    Korvel::DSP::BufferArray<float> radiusGrid{kColumns};
    unsigned long currentRow = 0;
    bool smoothed = false;

private:
    Spectrum dryCopy;
    Spectrum wetCopy;
    CascadeJitterGenerator jitter;
};
