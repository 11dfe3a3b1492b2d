/*
 * Turns two spectra into a scrolling field of dots, one frame per call to computeFrame. A frame
 * copies both spectra, maps their bins to columns and writes levels and jitter into the ring row
 * at currentRow; then it advances currentRow and rebuilds the dots from the whole ring. The dry
 * spectrum has to go first, because it sets peakDb and floorDb, against which the wet one is
 * scaled too. Radii carry over between frames, so the ripple and the hover dip build up gradually.
 */
#include "effect/ui/CascadeVisualizerHelper.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace
{
// Marks a column that no bin fell into: a level from 0 up replaces it, and left in place it keeps
// the dot unlit.
constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();
// The window spans this much under the dry spectrum's loudest bin, which counts as at least kPeakFloor.
constexpr float kWindowDb = 20.0f;
// Keeps near silence dark: a loudest bin at -90 dB still gives a window from -50 to -30, so that
// bin scales to 0.
constexpr float kPeakFloor = -30.0f;
constexpr float kJitterStep = 0.8f;
constexpr float kJitterLimit = 0.1f;
constexpr float kJitterScale = 0.7f; // row heights per unit of jitter
constexpr float kBaseRadius = 0.35f; // row heights
constexpr float kReach = 0.6f;       // heights, of the hover dip and (scaled) the ripple
constexpr float kRippleFalloff = 0.05f;
constexpr float kRippleWaves = 15.0f; // wavelengths across the width
constexpr float kSmoothing = 0.05f;
constexpr float kTwoPi = 6.2831853f;

float pow8(float v)
{
    const float v2 = v * v;
    const float v4 = v2 * v2;
    return v4 * v4;
}

void allocateGrid(Korvel::DSP::BufferArray<float>& grid)
{
    grid.resize(CascadeVisualizerHelper::kRows);
}
} // namespace

CascadeVisualizerHelper::CascadeVisualizerHelper()
    : points(kRows, std::vector<DrawingPoint>(kColumns)),
      jitter(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()))
{
    for (auto* grid : {&dryGrid, &wetGrid, &jitterGrid, &radiusGrid})
        allocateGrid(*grid);
    for (auto* copy : {&dryCopy, &wetCopy})
    {
        copy->frequencies.assign(Korvel::DSP::Spectrogram::kMaxSize, 0.0f);
        copy->magnitudes.assign(Korvel::DSP::Spectrogram::kMaxSize, 0.0f);
    }
}

void CascadeVisualizerHelper::setSpectra(const Korvel::DSP::Spectrogram::Output* dry,
                                         const Korvel::DSP::Spectrogram::Output* wet)
{
    drySpectrum = dry;
    wetSpectrum = wet;
}

// 1 kHz gives 80 * (3 - 1.7404) / 2.4357 = 41.4, so column 41.
int CascadeVisualizerHelper::columnFor(float frequency)
{
    const float position = static_cast<float>(kColumns) * (std::log10(frequency) - logMinFrequency) /
                           (logMaxFrequency - logMinFrequency);
    // Rounded half away from zero: -0.5 would be column -1 and 79.5 column 80, both off the axis. A 0 Hz
    // bin (minus infinity) and NaN fail the test.
    if (!(position > -0.5f && position < static_cast<float>(kColumns) - 0.5f)) return -1;
    return static_cast<int>(std::lround(position));
}

void CascadeVisualizerHelper::capture(const Korvel::DSP::Spectrogram::Output* source, Spectrum& into)
{
    // Zeroed first, so that a missing source leaves an empty spectrum and not the last frame's.
    // The vectors keep their full size; entries from count on are stale.
    into.count = 0;
    if (source == nullptr || source->frequencies == nullptr || source->magnitudes == nullptr ||
        source->count == nullptr)
        return;
    source->update();

    const unsigned long count = std::min({*source->count, Korvel::DSP::Spectrogram::kMaxSize,
                                          static_cast<unsigned long>(into.frequencies.size())});
    std::copy_n(source->frequencies, count, into.frequencies.begin());
    std::copy_n(source->magnitudes, count, into.magnitudes.begin());
    into.count = count;
}

void CascadeVisualizerHelper::preprocessMagnitudes(Korvel::DSP::BufferArray<float>& grid,
                                                   const Spectrum& spectrum, bool reference)
{
    float* row = grid.channels[currentRow];
    std::fill(row, row + kColumns, kMinusInfinity);

    if (reference)
    {
        // A loudest bin of -12 dB gives a window from -32 to -12, in which a bin at -22 scales to
        // 0.5. Bins that columnFor rejects count here as well.
        float loudest = kMinusInfinity;
        for (unsigned long i = 0; i < spectrum.count; ++i)
            loudest = std::max(loudest, spectrum.magnitudes[i]);
        peakDb = std::max(loudest, kPeakFloor);
        floorDb = peakDb - kWindowDb;
    }

    for (unsigned long i = 0; i < spectrum.count; ++i)
    {
        const int column = columnFor(spectrum.frequencies[i]);
        if (column < 0) continue;
        const float v = std::clamp((spectrum.magnitudes[i] - floorDb) / (peakDb - floorDb), 0.0f, 1.0f);
        // Where several bins share a column, the loudest one stays.
        float& entry = row[column];
        if (std::isnan(entry) || v > entry) entry = v;
    }
}

bool CascadeVisualizerHelper::computeFrame(const FrameInput& input)
{
    const float w = input.width;
    const float h = input.height;
    // The negated test also catches NaN sizes. Leaving before the captures keeps the ring from
    // advancing.
    if (!(w > 0.0f && h > 0.0f)) return false;

    capture(drySpectrum, dryCopy);
    capture(wetSpectrum, wetCopy);
    preprocessMagnitudes(dryGrid, dryCopy, true);
    preprocessMagnitudes(wetGrid, wetCopy, false);

    const unsigned long previous = currentRow == 0 ? kRows - 1 : currentRow - 1;
    for (unsigned long c = 0; c < kColumns; ++c)
    {
        // A random walk per column, continued from the row before: a u from 0 to 1 steps by -0.08
        // to 0.08, and the clamp keeps the sum within 0.1 either way.
        const float u = jitter.next();
        jitterGrid.channels[currentRow][c] = std::clamp(
            jitterGrid.channels[previous][c] + (u * 0.2f - 0.1f) * kJitterStep, -kJitterLimit, kJitterLimit);
    }
    // Only after levels and jitter are written: currentRow now names the oldest row, shown as r =
    // 0 and overwritten by the next frame.
    currentRow = currentRow + 1 == kRows ? 0 : currentRow + 1;

    const float columnWidth = w / static_cast<float>(kColumns);
    const float rowHeight = h / static_cast<float>(kRows);
    const float base = kBaseRadius * rowHeight;
    const float jitterScale = kJitterScale * rowHeight;
    const float reach2 = (kReach * h) * (kReach * h);
    const float ripplePhase = static_cast<float>(input.phase);

    for (unsigned long r = 0; r < kRows; ++r)
    {
        const unsigned long k = (currentRow + r) % kRows;
        const float rf = static_cast<float>(r);
        // Fades both ends of the display: rows 0 and 15 get 0.4, rows 1 and 14 get 0.8, the others
        // 1.
        const float fade =
            std::min(0.4f * (rf + 1.0f), 1.0f) * std::min(0.4f * (static_cast<float>(kRows) - rf), 1.0f);
        const float y = (static_cast<float>(kRows) - rf - 0.5f) * rowHeight;
        const float* dry = dryGrid.channels[k];
        const float* wet = wetGrid.channels[k];
        const float* shift = jitterGrid.channels[k];
        // Held by ring row, so a dot's smoothing history moves down the display together with its
        // levels.
        float* radii = radiusGrid.channels[k];
        auto& dots = points[r];

        for (unsigned long c = 0; c < kColumns; ++c)
        {
            const float x = (static_cast<float>(c) + 0.5f) * columnWidth;
            float radius = base;

            if (input.touched)
            {
                const float dx = x - touchX, dy = y - touchY;
                const float d2 = dx * dx + dy * dy;
                // Rings run outward as the phase grows. The strength is 1 at the touch, about 0.66
                // (0.95 to the 8th) at one reach, and 0 from about 4.5 reaches on.
                const float fall = pow8(std::clamp((reach2 - kRippleFalloff * d2) / reach2, 0.0f, 1.0f)) *
                                   input.rippleAmount;
                radius = base + std::sin(kTwoPi * (kRippleWaves * std::sqrt(d2) / w - ripplePhase)) * 2.0f *
                                    base * fall;
            }
            if (input.hovered)
            {
                const float dx = x - hoverX, dy = y - hoverY;
                // Takes the whole base radius away under the pointer, about a tenth of it at half
                // the reach (0.75 to the 8th), and nothing beyond the reach.
                radius -= base * pow8(std::clamp((reach2 - (dx * dx + dy * dy)) / reach2, 0.0f, 1.0f));
            }
            // Covers 5 percent of the remaining distance per frame, so about 14 frames for half of
            // it. Without smoothing the stored radius is replaced, not read, which a first frame
            // needs.
            if (smoothed) radius = radii[c] + kSmoothing * (radius - radii[c]);
            radii[c] = radius;

            const float a = dry[c];
            const float d = wet[c];
            const float m = std::isnan(a) ? d : (d > a ? d : a);

            auto& dot = dots[c];
            dot.x = x;
            dot.y = y;
            dot.radius = radius;
            dot.alpha = fade;
            dot.brightness = fade * m;
            dot.highlighted = false;
            if (dot.brightness > 0.0f)
            {
                // Unlit dots stay on the exact grid; only lit ones are shifted sideways.
                dot.x += shift[c] * jitterScale;
                dot.highlighted = m == a;
            }
        }
    }

    smoothed = true;
    return true;
}
