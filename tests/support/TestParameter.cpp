/*
 * Holds the values of a test's block parameter and points a block parameter at them. The factories
 * only store a kind and its data; bind() does the rest, so pointers are taken from wherever the
 * samples live at that moment.
 */
#include "support/TestParameter.h"

namespace Korvel::Test
{
TestParameter TestParameter::unset()
{
    return {};
}

TestParameter TestParameter::constant(float v)
{
    TestParameter t;
    t.kind = Kind::Constant;
    t.value = v;
    return t;
}

TestParameter TestParameter::shared(std::vector<float> s)
{
    TestParameter t;
    t.kind = Kind::Shared;
    t.samples.push_back(std::move(s));
    return t;
}

TestParameter TestParameter::perChannel(std::vector<std::vector<float>> s)
{
    TestParameter t;
    t.kind = Kind::PerChannel;
    t.samples = std::move(s);
    return t;
}

void TestParameter::bind(DSP::BlockParameterBase& p, unsigned long offset)
{
    // Every field is reset first, so a parameter bound before to another kind keeps no old buffer
    // pointer or offset.
    p.buffer = nullptr;
    p.channelBuffers = nullptr;
    p.offset = 0;
    p.value = value;
    p.isSet = kind != Kind::Unset;
    switch (kind)
    {
    case Kind::Unset:
    case Kind::Constant:
        break;
    case Kind::Shared:
        p.buffer = samples[0].data();
        p.offset = offset;
        // The buffer pointer stays at the first sample and the offset travels beside it; only
        // `value` is read at the offset here, falling back to 0 past the end.
        p.value = offset < samples[0].size() ? samples[0][offset] : 0.0f;
        break;
    case Kind::PerChannel:
        // Rebuilt here, not at construction, so a moved TestParameter still binds correctly.
        pointers.clear();
        for (auto& c : samples)
            pointers.push_back(c.data());
        p.channelBuffers = pointers.data();
        p.offset = offset;
        p.value = !samples.empty() && offset < samples[0].size() ? samples[0][offset] : 0.0f;
        break;
    }
}
} // namespace Korvel::Test
