#pragma once

#include "dsp/framework/BlockParameter.h"

#include <vector>

namespace Korvel::Test
{
// The values behind one block parameter of a test: a constant, one buffer shared by all channels, or
// one buffer per channel. The samples live here; bind() points a block parameter at them, so keep
// this object alive (it may be moved) while the parameter is in use.
class TestParameter
{
public:
    enum class Kind
    {
        Unset,
        Constant,
        Shared,
        PerChannel
    };

    static TestParameter unset();
    static TestParameter constant(float value);
    static TestParameter shared(std::vector<float> samples);
    static TestParameter perChannel(std::vector<std::vector<float>> samples);

    // Points `p` at these values from `offset` on, as a caller of a block would: `value` is the first
    // value (channel 0 for per-channel buffers), `isSet` is true unless this is unset().
    void bind(DSP::BlockParameterBase& p, unsigned long offset = 0);

    template <DSP::Requirement R = DSP::Requirement::Mandatory>
    DSP::BlockParameter<R> make(unsigned long offset = 0)
    {
        DSP::BlockParameter<R> p;
        bind(p, offset);
        return p;
    }

    Kind kind = Kind::Unset;
    float value = 0.0f;
    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
};
} // namespace Korvel::Test
