#pragma once

#include "dsp/framework/HistoryUser.h"
#include "dsp/framework/ParameterBase.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Korvel::DSP
{
// An ordered selection of items from a fixed list, with a fixed number of positions (the effect chain:
// five positions over thirteen effects). Positions without an item hold the null value.
template <typename T> class ArrayParameter : public ParameterBase, public HistoryUser
{
public:
    struct Value
    {
        Nullable<unsigned long> index;
        T text;
        // Two values denote the same item when their indices agree (value and is-set flag).
        bool operator==(const Value& other) const { return index == other.index; }
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void updateArrayParameter(Nullable<unsigned long> index, std::vector<Value> values) = 0;
    };

    ArrayParameter(Nullable<unsigned long> parameterIndex, const std::string& name, std::vector<Value> all,
                   std::vector<Value> defaults)
        : ParameterBase(parameterIndex, name, true), allValues(std::move(all)),
          defaultValues(std::move(defaults))
    {
    }

    // The thread that changes the parameter. Positions index getAllValues(); unset means none.
    virtual void setValues(std::vector<Nullable<unsigned long>> positions) = 0;
    virtual void setValues(std::vector<Value> values) = 0;
    virtual Value getNullValue() const = 0;

    // Every item followed by the null value, so the last position means "none".
    std::vector<Value> getAllValues() const
    {
        std::vector<Value> result = allValues;
        result.push_back(getNullValue());
        return result;
    }

    // Repeated and unknown items are skipped, surplus ones dropped, missing positions filled with the null
    // value; then the listener hears the new content (unless editor-only).
    void setValuesInternal(const std::vector<Value>& newValues)
    {
        values.clear();
        valueTexts.clear();
        for (const auto& e : newValues)
        {
            if (e.index.has_value())
            {
                if (std::find(values.begin(), values.end(), e) != values.end()) continue;
                if (std::find(allValues.begin(), allValues.end(), e) == allValues.end()) continue;
            }
            if (values.size() >= defaultValues.size()) break;
            values.push_back(e);
            valueTexts.push_back(e.text);
        }
        while (values.size() < defaultValues.size())
            values.push_back(getNullValue());
        if (isUIOnly.load()) return;
        if (listener != nullptr) listener->updateArrayParameter(index, values);
    }

    // A position at or beyond the number of items counts as empty.
    void setValuesInternal(const std::vector<Nullable<unsigned long>>& positions)
    {
        std::vector<Value> chosen;
        chosen.reserve(positions.size());
        for (const auto& p : positions)
            chosen.push_back(p.has_value() && *p < allValues.size() ? allValues[*p] : getNullValue());
        setValuesInternal(chosen);
    }

    std::vector<Value> values;
    std::vector<Value> allValues;
    std::vector<Value> defaultValues;
    std::vector<T> valueTexts; // what presets store
    Listener* listener = nullptr;
};
} // namespace Korvel::DSP
