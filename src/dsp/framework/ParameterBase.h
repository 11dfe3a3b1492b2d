#pragma once

#include "dsp/framework/Nullable.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Korvel::DSP
{
// Identity of every parameter: its index in the parameter list, its text ID and display name.
class ParameterBase
{
public:
    // The ID is the name after its first "::" (an enumerator's qualified name gives the bare enumerator).
    ParameterBase(Nullable<unsigned long> index, const std::string& name, bool isRandomizable);
    virtual ~ParameterBase() = default;
    ParameterBase(const ParameterBase&) = delete;
    ParameterBase& operator=(const ParameterBase&) = delete;

    static std::string idFromName(const std::string& name);
    // "Macro1Amount1" -> "Macro 1 Amount 1", "LFO1Rate" -> "LFO 1 Rate".
    static std::string displayNameFromId(const std::string& id);

    Nullable<unsigned long> index;
    std::string ID;
    std::string displayName;
    // Set once by the processor on parameters only the editor uses: their setters bypass the history,
    // their internal setters notify nobody, and their changes reach no relationship, modulator or core.
    std::atomic<bool> isUIOnly{false};
    bool isRandomizable;

    // Any thread, after construction: this parameter as one of the kinds that mark themselves (see Kinds),
    // or null where it is none of that kind, as a dynamic_cast gives it without a search of the class tree
    // (one through the history base cost hundreds of instructions; building and saving an instance's
    // parameters made thousands, most of them failing).
    template <typename Kind>
    Kind* as()
    {
        return (kinds & Kind::kKind) != 0 ? static_cast<Kind*>(this) : nullptr;
    }
    template <typename Kind>
    const Kind* as() const
    {
        return (kinds & Kind::kKind) != 0 ? static_cast<const Kind*>(this) : nullptr;
    }

    // One flag per marked kind. A kind class holds a Mark made with its flag: its constructor (or its
    // base's, inherited) sets it after the base parts, so a parameter carries the flags of every marked
    // class it derives from.
    enum Kinds : std::uint16_t
    {
        kParameter = 1 << 0,
        kFloat = 1 << 1,
        kBool = 1 << 2,
        kInt = 1 << 3,
        kFraction = 1 << 4,
        kChoice = 1 << 5,
        kDestination = 1 << 6,
        kSource = 1 << 7,
        kString = 1 << 8,
        kStringArray = 1 << 9,
    };
    struct Mark
    {
        Mark(ParameterBase& parameter, std::uint16_t kind) { parameter.kinds |= kind; }
    };

private:
    std::uint16_t kinds = 0;
};
} // namespace Korvel::DSP
