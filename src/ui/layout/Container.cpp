/*
 * Assembles the layout tree: builders wrap children in lines, append them, add up the declared
 * weights and hand the parent's colour to whatever has none. Containers and lines contain each
 * other, so a colour given late runs down through `onColorChanged` on both types. The lvalue
 * builders return a deep copy of the changed node, the rvalue ones move it out.
 */
#include "ui/layout/Container.h"

#include <utility>

namespace Korvel::UI
{
namespace
{
// The walk stops at a child with its own colour, so its subtree keeps that one. Passing on an
// unset colour leaves the child unset, and a parent coloured later can still reach it.
template <typename Child> void giveColourIfUnset(Child& child, Color colour)
{
    if (child.color.isSet) return;
    child.color = colour;
    child.onColorChanged(colour);
}
} // namespace

// Out of line: Line is incomplete where Container is declared.
Container::Container() = default;
Container::Container(const Container&) = default;
Container::Container(Container&&) noexcept = default;
Container& Container::operator=(const Container&) = default;
Container& Container::operator=(Container&&) noexcept = default;
Container::~Container() = default;

// Adds to the last map, so a parameter following a whole group joins that group. The size serves
// as the next key: the first call fills slot 0, the second slot 1. This relies on keys running
// from 0 without gaps, since otherwise the size could match an existing key and overwrite it.
void Container::addSingleParameter(Nullable<unsigned long> parameter)
{
    if (parameterMaps.empty()) parameterMaps.emplace_back();
    auto& map = parameterMaps.back();
    const unsigned long slot = static_cast<unsigned long>(map.size());
    map[slot] = parameter;
}

void Container::initWithLines(std::vector<Line> newLines, LineDirection newDirection)
{
    // There is one direction for the whole container: a later call with another direction also
    // turns the lines already added.
    direction = newDirection;
    lines.reserve(lines.size() + newLines.size());
    for (auto& line : newLines)
    {
        lines.push_back(std::move(line));
        // `line` has been moved from, so weight and colour are read from the stored element.
        auto& added = lines.back();
        if (added.hasWeight) childWeightSum += added.weight;
        giveColourIfUnset(added, color);
    }
}

namespace
{
// Each builder line has weight 1, so two `withRow` calls add 2 to the container's weight sum and
// both rows weigh the same.
Container::Line makeBuilderLine(std::vector<Container> children)
{
    Container::Line line;
    line.weight = 1.0f;
    line.hasWeight = true;
    line.direction = Container::Columns;
    // Moving `line` selects the overload that moves it out, which avoids a deep copy of the
    // children.
    return std::move(line).with(std::move(children));
}

// One builder line, moved in (a braced list would copy it).
std::vector<Container::Line> builderLines(std::vector<Container> children)
{
    std::vector<Container::Line> lines;
    lines.push_back(makeBuilderLine(std::move(children)));
    return lines;
}
} // namespace

Container Container::withRow(std::vector<Container> children) &
{
    initWithLines(builderLines(std::move(children)), Rows);
    return *this;
}

Container Container::withRow(std::vector<Container> children) &&
{
    initWithLines(builderLines(std::move(children)), Rows);
    return std::move(*this);
}

Container Container::withColumn(std::vector<Container> children) &
{
    initWithLines(builderLines(std::move(children)), Columns);
    return *this;
}

Container Container::withColumn(std::vector<Container> children) &&
{
    initWithLines(builderLines(std::move(children)), Columns);
    return std::move(*this);
}

Container Container::withRows(std::vector<Line> newLines) &
{
    initWithLines(std::move(newLines), Rows);
    return *this;
}

Container Container::withRows(std::vector<Line> newLines) &&
{
    initWithLines(std::move(newLines), Rows);
    return std::move(*this);
}

// Does not store the colour here; `giveColourIfUnset` sets `color` before it calls this.
void Container::onColorChanged(Color colour)
{
    for (auto& page : pages)
        giveColourIfUnset(page, colour);
    for (auto& line : lines)
        giveColourIfUnset(line, colour);
    for (auto& alternative : alternatives)
        giveColourIfUnset(alternative, colour);
}

void Container::Line::add(std::vector<Container> children)
{
    containers.reserve(containers.size() + children.size());
    for (auto& child : children)
    {
        containers.push_back(std::move(child));
        auto& added = containers.back();
        // Children without a declared weight stay out of the sum: weights 2, none and 1 add 3.
        if (added.hasWeight) childWeightSum += added.weight;
        giveColourIfUnset(added, color);
    }
}

Container::Line Container::Line::with(std::vector<Container> children) &
{
    add(std::move(children));
    return *this;
}

Container::Line Container::Line::with(std::vector<Container> children) &&
{
    add(std::move(children));
    return std::move(*this);
}

void Container::Line::onColorChanged(Color colour)
{
    for (auto& container : containers)
        giveColourIfUnset(container, colour);
    for (auto& line : lines)
        giveColourIfUnset(line, colour);
}
} // namespace Korvel::UI
