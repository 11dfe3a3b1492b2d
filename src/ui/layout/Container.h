#pragma once

#include "dsp/framework/Nullable.h"
#include "ui/layout/Colored.h"
#include "ui/layout/ControlTypeHelper.h"
#include "ui/layout/Titled.h"
#include "ui/layout/VisibilityChangeable.h"
#include "ui/layout/Weighted.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Korvel::UI
{
// One node of a layout description: plain data that the editor's factory turns into components.
// A value: copies are deep, except the control tag, which is named by index into the design's list.
// The builders change the container and return a copy, so a design reads as one expression per node.
class Container : public Weighted<Container>,
                  public Titled<Container>,
                  public Colored<Container>,
                  public VisibilityChangeable<Container>
{
public:
    enum LineDirection : std::int32_t
    {
        Rows = 0,   // lines stacked top to bottom, each line's containers left to right
        Columns = 1 // lines side by side left to right, each line's containers top to bottom
    };

    enum Kind : std::int32_t
    {
        KindPage = 0,
        KindSection = 1,
        KindDraggable = 2,
        KindBox = 3,
        KindPlain = 4,
        KindPlaceholder = 5
    };

    struct Line;

    // Slot (0, 1, 2 ...) to parameter index: one group of a control's parameters.
    using ParameterMap = std::map<Nullable<unsigned long>, Nullable<unsigned long>>;

    Container();
    Container(const Container&);
    Container(Container&&) noexcept;
    Container& operator=(const Container&);
    Container& operator=(Container&&) noexcept;
    ~Container() override;

    // The builders change the container and return it: a copy when called on a named container, the
    // container itself moved out when called on a temporary (a design's nested expressions).

    // The container holds a control of tag T bound to `parameter`; a second call adds a parameter to the
    // same control.
    template <typename T>
    Container withControl(ControlTypeHelper* helper, Nullable<unsigned long> parameter) &
    {
        addControl<T>(helper, parameter);
        return *this;
    }
    template <typename T>
    Container withControl(ControlTypeHelper* helper, Nullable<unsigned long> parameter) &&
    {
        addControl<T>(helper, parameter);
        return std::move(*this);
    }

    // As above with a whole group of parameters (one band of a filter display), appended as a new map.
    template <typename T> Container withControl(ControlTypeHelper* helper, ParameterMap parameters) &
    {
        addControl<T>(helper, std::move(parameters));
        return *this;
    }
    template <typename T> Container withControl(ControlTypeHelper* helper, ParameterMap parameters) &&
    {
        addControl<T>(helper, std::move(parameters));
        return std::move(*this);
    }

    void addSingleParameter(Nullable<unsigned long> parameter);
    void initWithLines(std::vector<Line> newLines, LineDirection newDirection);
    Container withRow(std::vector<Container> children) &;
    Container withRow(std::vector<Container> children) &&;
    Container withColumn(std::vector<Container> children) &;
    Container withColumn(std::vector<Container> children) &&;
    Container withRows(std::vector<Line> newLines) &;
    Container withRows(std::vector<Line> newLines) &&;

    void onColorChanged(Color colour) override;

    // Set on the container of a chain of effect blocks: the string-array parameter holding their order.
    Nullable<unsigned long> slotParameter;
    // Set on each block of such a chain: its value in that parameter.
    Nullable<unsigned long> slotIndex;
    std::vector<Line> lines;
    LineDirection direction = Columns;
    // Shown one at a time in this container's place, chosen by `alternativeParameter`.
    std::vector<Container> alternatives;
    Nullable<unsigned long> alternativeParameter;
    std::vector<std::uint64_t> alternativeIndices;
    // When not empty, `lines` are not used; a page selector bound to "PageSelector<pageSelectorIndex>".
    std::vector<Container> pages;
    Nullable<unsigned long> pageSelectorIndex;
    std::vector<ParameterMap> parameterMaps;
    Nullable<unsigned long> controlTypeIndex;
    // A bool parameter switched by an on/off button in the title row.
    Nullable<unsigned long> activationParameter;
    std::int32_t kind = KindPlain;

private:
    template <typename T> void addControl(ControlTypeHelper* helper, Nullable<unsigned long> parameter)
    {
        makeControlType<T>(helper);
        kind = KindPlain;
        addSingleParameter(parameter);
    }

    template <typename T> void addControl(ControlTypeHelper* helper, ParameterMap parameters)
    {
        makeControlType<T>(helper);
        kind = KindPlain;
        parameterMaps.push_back(std::move(parameters));
    }

    template <typename T> void makeControlType(ControlTypeHelper* helper)
    {
        if (controlTypeIndex) return; // the first tag stays
        helper->controlTypes.push_back(std::make_unique<T>());
        controlTypeIndex = static_cast<unsigned long>(helper->controlTypeCount);
        ++helper->controlTypeCount;
    }
};

struct Container::Line : public Weighted<Container::Line>, public Colored<Container::Line>
{
    // Appends the children; counted weights go into the sum, uncoloured children take ours. Returns a copy
    // of the line, or the line moved out when called on a temporary.
    Line with(std::vector<Container> children) &;
    Line with(std::vector<Container> children) &&;

    void onColorChanged(Color colour) override;

    std::vector<Container> containers;
    // Laid out after `containers`, in `direction`.
    std::vector<Line> lines;
    LineDirection direction = Columns;

private:
    void add(std::vector<Container> children);
};
} // namespace Korvel::UI
