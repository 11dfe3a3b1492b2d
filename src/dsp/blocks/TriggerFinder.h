#pragma once

#include "dsp/blocks/TriggerFinderData.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <vector>

namespace Korvel::DSP
{
// Finds trigger positions in a signal: impulses (mode 0) or upward zero crossings (mode 1), the
// latter optionally around 0.5 instead of 0 (`centre`).
class TriggerFinder : public ProcessBlockTemplate<TriggerFinderData>
{
public:
    enum Mode
    {
        Impulses = 0,
        ZeroCrossings = 1
    };

    TriggerFinder(int mode, bool centre);

    WorkBufCount requiredWorkBufCount() const override { return {1, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Message thread. Sizes the per-channel state and reserves a position per possible trigger, so
    // processing never grows a vector.
    void init(unsigned long channels, float rate) override;
    // Audio thread.
    void processBlock(TriggerFinderData& data, unsigned long n, Range<unsigned long> channels) override;

    // Reserves room for a trigger at every sample of a block in each of `triggers`' channel vectors.
    static void reserveTriggerLists(std::vector<std::vector<unsigned long>>& triggers,
                                    unsigned long channels);

    int getMode() const { return mode; }
    bool isCentred() const { return centre; }
    const std::vector<unsigned long>& getPositions(unsigned long channel) const
    {
        return positions.at(channel);
    }

private:
    void findImpulses(const float* x, unsigned long n, std::vector<unsigned long>& found) const;
    void findCrossings(const float* x, unsigned long n, float& last, std::vector<unsigned long>& found) const;

    bool centre;
    int mode;
    std::vector<std::vector<unsigned long>> positions;
    std::vector<float> lastSample;
};
} // namespace Korvel::DSP
