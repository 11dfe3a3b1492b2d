#include "ModulationFixture.h"
#include "dsp/framework/BlockParameter.h"
#include "dsp/modulation/ParameterBinding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
using F = ModulationFixtureList;

void expectSameBinding(const BlockParameterBase& a, const BlockParameterBase& b)
{
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.value), std::bit_cast<std::uint32_t>(b.value));
    EXPECT_EQ(a.buffer, b.buffer);
    EXPECT_EQ(a.channelBuffers, b.channelBuffers);
    EXPECT_EQ(a.offset, b.offset);
    EXPECT_EQ(a.isSet, b.isSet);
}
} // namespace

// A parameter read through its resolved source reads as through the parameter itself in every state its value
// may be in during a block: settled, ramping, modulated on one or on every channel, or of a kind that does not
// ramp. Each row reads it in a block after the manager ran, from a sub-block offset.
TEST(ParameterBinding, ASourceBindsWhatItsParameterBinds)
{
    struct Row
    {
        const char* name;
        std::function<unsigned long(ModulationRig&)> prepare; // returns the parameter to read
    };
    const Row rows[] = {
        {"settled", [](ModulationRig& rig) { return rig.fixture.level; }},
        {"ramping",
         [](ModulationRig& rig)
         {
             rig.change(rig.fixture.level, 0.9f);
             return rig.fixture.level;
         }},
        {"modulated",
         [](ModulationRig& rig)
         {
             rig.route(F::Lfo1, 0, rig.fixture.level);
             return rig.fixture.level;
         }},
        {"modulated, a node's amount",
         [](ModulationRig& rig)
         {
             rig.route(F::Lfo1, 0, rig.fixture.level);
             rig.route(F::Lfo2, 0, rig.fixture.slots[F::Lfo1][0].amount);
             return rig.fixture.slots[F::Lfo1][0].amount;
         }},
        {"not ramped", [](ModulationRig& rig) { return rig.fixture.lfos[0].waveform; }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ModulationRig rig;
        rig.settle();
        const unsigned long id = row.prepare(rig);
        Parameter& parameter = rig.fixture.parameter(id);
        const ParameterBinding::Source source = ParameterBinding::resolveSource(*rig.fixture.list, id);
        ASSERT_EQ(source.parameter, &parameter);
        for (int block = 0; block < 3; ++block)
            rig.runBlock(64,
                         [&]
                         {
                             BlockParameter<Requirement::Optional> direct, resolved;
                             ParameterBinding::bind(direct, parameter, 0, 16);
                             ParameterBinding::bind(resolved, source, 0, 16);
                             SCOPED_TRACE("block " + std::to_string(block));
                             expectSameBinding(resolved, direct);
                         });
    }
}

// An unset id or one beyond the list is a programming error either way; one that is unset is no source where
// it may be left unset.
TEST(ParameterBinding, ResolvingASourceFailsAsResolvingItsParameter)
{
    ModulationFixtureList fixture;
    EXPECT_THROW(ParameterBinding::resolveSource(*fixture.list, Nullable<unsigned long>{}), std::out_of_range);
    EXPECT_THROW(ParameterBinding::resolveSource(*fixture.list, Nullable<unsigned long>(1u << 20)),
                 std::out_of_range);
    EXPECT_FALSE(ParameterBinding::resolveSourceIfSet(*fixture.list, Nullable<unsigned long>{}));
    EXPECT_TRUE(ParameterBinding::resolveSourceIfSet(*fixture.list, Nullable<unsigned long>(fixture.level)));
}
