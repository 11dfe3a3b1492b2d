#pragma once

#include "dsp/framework/Nullable.h"

#include <atomic>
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
};
} // namespace Korvel::DSP
