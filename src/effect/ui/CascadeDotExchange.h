#pragma once

#include "effect/ui/CascadeVisualizerHelper.h"

#include <array>
#include <atomic>
#include <vector>

// Hands the cascade's dots from the message thread to the render thread: two frames and one atomic word
// (which frame is the latest, whether the render thread reads one, and which). The message thread writes
// only the frame nobody reads; the render thread reads the latest without waiting. No lock on either side.
class CascadeDotExchange
{
public:
    using Point = CascadeVisualizerHelper::DrawingPoint;
    static constexpr unsigned long kRows = CascadeVisualizerHelper::kRows;
    static constexpr unsigned long kColumns = CascadeVisualizerHelper::kColumns;

    CascadeDotExchange();

    // Message thread. Copies the dots ([display row][column]) into the frame the render thread does not
    // read and makes it the latest. False, and nothing copied, while the render thread still reads the
    // frame that would be written (it took it before the last publish); the next frame gets through.
    bool publish(const std::vector<std::vector<Point>>& rows);

    // Render thread. The latest frame, row by row (kRows rows of kColumns dots), valid until endRead.
    const Point* beginRead();
    void endRead();

private:
    static constexpr unsigned kLatest = 1u;
    static constexpr unsigned kReading = 2u;
    static constexpr unsigned kReadFrame = 4u;

    std::array<std::vector<Point>, 2> frames;
    std::atomic<unsigned> state{0};
};
