#pragma once

namespace Korvel::DSP
{
// Holder of the buffers of one FFT size.
class FFTState
{
public:
    virtual ~FFTState() = default;
};
} // namespace Korvel::DSP
