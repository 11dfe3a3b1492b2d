#pragma once

namespace Korvel::UI
{
// When the editor's display-refresh callback lays the frame out and applies its queues, from the frame
// timestamps it is handed (seconds): the frame once per burst of resizes, at the first frame more than
// `layoutDelay` after the last resize was noticed; refresh passes at most every `refreshPeriod`, the first
// at the first frame with dt equal to its timestamp. Message thread.
class RefreshSchedule
{
public:
    static constexpr double kRefreshPeriod = 1.0 / 95.0;
    static constexpr double kLayoutDelay = 0.2;

    struct Frame
    {
        bool layOut = false;
        bool refresh = false;
        double dt = 0.0; // since the last refresh pass, when `refresh`
    };

    // From the editor's resized(): the next frame notes the time, and the layout follows after the delay.
    void noteResized() { resizePending = true; }
    Frame onFrame(double timestamp);

    double lastRefreshTime = 0.0;
    double refreshPeriod = kRefreshPeriod;
    bool resizePending = true;
    bool layoutDone = true;
    double lastResizeTime = 0.0;
    double layoutDelay = kLayoutDelay;
};
} // namespace Korvel::UI
