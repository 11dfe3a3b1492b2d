/*
 * Turns the parameter table into live parameter objects. The table is included inside the
 * constructor's body, after each kind of row has been defined as a macro that makes one parameter
 * and hands it to addParameter. Small helpers in the unnamed namespace build the attribute records
 * for those rows. The shared sync lists and the empty text item are built before the include,
 * because the expanded rows can refer to the constructor's locals by name.
 */
#include "effect/engine/VeltoParameterList.h"

#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/ChoiceParameter.h"
#include "dsp/framework/DestinationParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/FractionParameter.h"
#include "dsp/framework/IntParameter.h"
#include "dsp/framework/StringArrayParameter.h"
#include "dsp/framework/UIParameter.h"

#include <memory>
#include <string>
#include <vector>

using namespace Korvel::DSP;

namespace
{
// Helpers the table's records are written with.

FloatParameterAttributes decibels(float min, float max)
{
    return {min, max, ParameterUnit::Decibels};
}

FloatParameterAttributes milliseconds(float min, float max)
{
    return {min, max, ParameterUnit::Milliseconds};
}

FloatParameterAttributes plain(float min, float max)
{
    return {min, max, ParameterUnit::None};
}

IntParameterAttributes wholeSemitones(int min, int max)
{
    return {min, max, ParameterUnit::Semitones};
}

BoolParameterAttributes onOff()
{
    return BoolParameterAttributes(ParameterUnit::None);
}

// Times that must jump, not glide: the delay reads them as they are.
FloatParameterAttributes noRamp(FloatParameterAttributes record)
{
    record.rampTime = 0.0f;
    return record;
}

// Each text becomes a std::string and the braces keep the argument order, so a choice's place in
// the call is its place in the list.
template <typename... Texts> ChoiceParameterAttributes choices(Texts... texts)
{
    return ChoiceParameterAttributes({std::string(texts)...});
}

// The allowed items of a text list, numbered in order.
template <typename... Texts> std::vector<StringArrayParameter::Value> items(Texts... texts)
{
    std::vector<StringArrayParameter::Value> values;
    // The size is read before the push, so the first text gets number 0 and the second 1. At least
    // one text is needed: empty braces give the loop no type to deduce.
    for (const std::string& text : {std::string(texts)...})
        values.push_back({values.size(), text});
    return values;
}

// The third field holds the ratio as a float: 3 and 8 give 0.375. The casts come before the
// division, which would otherwise truncate 3/8 to 0. The denominator must not be 0.
Korvel::Fraction fraction(int numerator, int denominator)
{
    return {numerator, denominator, static_cast<float>(numerator) / static_cast<float>(denominator)};
}

FractionParameterAttributes syncList(std::vector<Korvel::Fraction> fractions, bool reversed)
{
    FractionParameterAttributes record(std::move(fractions), reversed);
    // With no ramp, a new selection jumps to its ratio instead of gliding through the ones
    // between.
    record.rampTime = 0.0f;
    return record;
}
} // namespace

VeltoParameterList::VeltoParameterList() : ParameterList(kVeltoParameterCount)
{
    // Sorted ascending: values 0 to 12 run from 1/32 to a whole bar.
    const FractionParameterAttributes delaySyncTimes =
        syncList({fraction(1, 1), fraction(1, 2), fraction(3, 8), fraction(1, 3), fraction(5, 16),
                  fraction(1, 4), fraction(3, 16), fraction(1, 6), fraction(1, 8), fraction(1, 12),
                  fraction(1, 16), fraction(1, 24), fraction(1, 32)},
                 false);
    // Sorted and reversed: values 0 to 20 run from 128 bars down to 1/64.
    const FractionParameterAttributes lfoSyncRates =
        syncList({fraction(128, 1), fraction(64, 1), fraction(32, 1), fraction(16, 1), fraction(8, 1),
                  fraction(4, 1),   fraction(2, 1),  fraction(1, 1),  fraction(1, 2),  fraction(3, 8),
                  fraction(1, 3),   fraction(5, 16), fraction(1, 4),  fraction(3, 16), fraction(1, 6),
                  fraction(1, 8),   fraction(1, 12), fraction(1, 16), fraction(1, 24), fraction(1, 32),
                  fraction(1, 64)},
                 true);
    // An empty number with the none text, used to fill the positions of a string array.
    const StringArrayParameter::Value none{Korvel::Nullable<unsigned long>(),
                                           StringArrayParameter::kNoneText};

// The enumerator serves twice: its value is the index, and #id makes its spelling the ID, so
// renaming an enumerator changes the parameter's ID. The index column goes unused here because the
// enumerator already carries it.
#define VELTO_FLOAT(id, index, defaultValue, record)                                                         \
    addParameter(std::make_unique<FloatParameter>(id, #id, defaultValue, record));
#define VELTO_INT(id, index, defaultValue, record)                                                           \
    addParameter(std::make_unique<IntParameter>(id, #id, defaultValue, record));
#define VELTO_SWITCH(id, index, defaultValue, record)                                                        \
    addParameter(std::make_unique<BoolParameter>(id, #id, defaultValue, record));
#define VELTO_CHOICE(id, index, defaultValue, record)                                                        \
    addParameter(std::make_unique<ChoiceParameter>(id, #id, defaultValue, record));
#define VELTO_FRACTION(id, index, defaultValue, record)                                                      \
    addParameter(std::make_unique<FractionParameter>(id, #id, defaultValue, record));
#define VELTO_UI(id, index) addParameter(std::make_unique<UIParameter>(id, #id));
#define VELTO_DESTINATION(id, index) addParameter(std::make_unique<DestinationParameter>(id, #id));
// The round brackets select the vector's count constructor, so 3 positions start as three copies
// of none.
#define VELTO_STRING_ARRAY(id, index, positions, allowed)                                                    \
    addParameter(std::make_unique<StringArrayParameter>(                                                     \
        id, #id, allowed, std::vector<StringArrayParameter::Value>(positions, none)));

#include "effect/engine/VeltoParameterTable.inc"
}

VeltoParameterList::~VeltoParameterList() = default;
