#include "effect/ui/CascadeDotExchange.h"

#include <algorithm>

CascadeDotExchange::CascadeDotExchange()
{
    for (auto& frame : frames)
        frame.assign(kRows * kColumns, Point{});
}

bool CascadeDotExchange::publish(const std::vector<std::vector<Point>>& rows)
{
    // Only this thread changes which frame is the latest, so the one to write stays unread while it is
    // written: a render pass that starts meanwhile takes the latest.
    const unsigned s = state.load(std::memory_order_acquire);
    const unsigned back = (s & kLatest) ^ 1u;
    if ((s & kReading) != 0 && ((s & kReadFrame) != 0 ? 1u : 0u) == back) return false;

    auto* out = frames[back].data();
    for (unsigned long r = 0; r < kRows && r < rows.size(); ++r)
        std::copy_n(rows[r].begin(), std::min<std::size_t>(kColumns, rows[r].size()), out + r * kColumns);

    state.fetch_xor(kLatest, std::memory_order_acq_rel);
    return true;
}

const CascadeDotExchange::Point* CascadeDotExchange::beginRead()
{
    unsigned s = state.load(std::memory_order_relaxed);
    unsigned latest = 0;
    do
    {
        latest = s & kLatest;
    } while (!state.compare_exchange_weak(s, latest | kReading | (latest != 0 ? kReadFrame : 0u),
                                          std::memory_order_acq_rel, std::memory_order_relaxed));
    return frames[latest].data();
}

void CascadeDotExchange::endRead()
{
    state.fetch_and(kLatest, std::memory_order_release);
}
