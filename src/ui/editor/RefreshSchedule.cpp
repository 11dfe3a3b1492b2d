/*
 * Tells each display frame whether to lay out, once resizing has paused, and whether to refresh,
 * at a limited rate.
 */
#include "ui/editor/RefreshSchedule.h"

namespace Korvel::UI
{
// message thread
RefreshSchedule::Frame RefreshSchedule::onFrame(double t)
{
    Frame frame;
    if (resizePending)
    {
        // Stamped with the frame's time, so every further resize restarts the delay.
        lastResizeTime = t;
        resizePending = false;
        layoutDone = false;
    }
    else if (!layoutDone && t - lastResizeTime > layoutDelay)
    {
        frame.layOut = true;
        layoutDone = true;
    }

    if (t - lastRefreshTime < refreshPeriod) return frame;
    frame.refresh = true;
    frame.dt = t - lastRefreshTime;
    lastRefreshTime = t;
    return frame;
}
} // namespace Korvel::UI
