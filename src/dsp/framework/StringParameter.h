#pragma once

#include "dsp/framework/HistoryUser.h"
#include "dsp/framework/ParameterBase.h"

#include <string>

namespace Korvel::DSP
{
// A text parameter. Changes go through the undo history unless the parameter is editor-only.
class StringParameter : public ParameterBase, public HistoryUser
{
public:
    static constexpr std::uint16_t kKind = ParameterBase::kString;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void updateStringParameter(Nullable<unsigned long> index, std::string value) = 0;
    };

    StringParameter(Nullable<unsigned long> index, const std::string& name, std::string defaultValue = {})
        : ParameterBase(index, name, true), defaultValue(defaultValue), value(std::move(defaultValue))
    {
    }

    // The thread that changes the parameter.
    void setValue(const std::string& text);
    // Stores the text and tells the listener (unless editor-only), on the calling thread.
    void setValueInternal(const std::string& text);

    std::string defaultValue;
    std::string value;
    Listener* listener = nullptr;

private:
    [[no_unique_address]] ParameterBase::Mark kindMark{*this, kKind};
};
} // namespace Korvel::DSP
