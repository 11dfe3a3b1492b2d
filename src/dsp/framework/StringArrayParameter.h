#pragma once

#include "dsp/framework/ArrayParameter.h"

#include <string>
#include <vector>

namespace Korvel::DSP
{
class StringArrayParameter : public ArrayParameter<std::string>
{
public:
    static constexpr std::uint16_t kKind = ParameterBase::kStringArray;

    static constexpr const char* kNoneText = "- None -";

    StringArrayParameter(Nullable<unsigned long> index, const std::string& name, std::vector<Value> all,
                         std::vector<Value> defaults);

    // Changes go through the undo history unless the parameter is editor-only or has no history yet.
    void setValues(std::vector<Nullable<unsigned long>> positions) override;
    void setValues(std::vector<Value> values) override;
    Value getNullValue() const override { return {Nullable<unsigned long>(), kNoneText}; }

private:
    [[no_unique_address]] ParameterBase::Mark kindMark{*this, kKind};
};
} // namespace Korvel::DSP
