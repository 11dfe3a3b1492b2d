#include "ui/layout/Design.h"

#include "ui/layout/Colors.h"

#include <stdexcept>

namespace Korvel::UI
{
void Design::checkPageContainers(PageContainerRecords* out, Container& container)
{
    if (container.pages.empty())
    {
        for (auto& line : container.lines)
            for (auto& child : line.containers)
                checkPageContainers(out, child);
        return;
    }

    std::vector<std::string> titles;
    titles.reserve(container.pages.size());
    for (const auto& page : container.pages)
        titles.push_back(page.title);

    // An unset counter counts as 0 rather than reading an empty value.
    const unsigned long number = pageContainerCount.value_or(0ul);
    container.pageSelectorIndex = number;
    pageContainerCount = number + 1;
    out->emplace_back(number, std::move(titles));

    for (auto& page : container.pages)
        checkPageContainers(out, page);
}

namespace
{
void insertPath(Design::ParameterPaths* paths, const Nullable<unsigned long>& parameter,
                const std::vector<Design::ParameterPathStage>& path)
{
    if (!parameter) return; // an unbound slot has no parameter to list
    if (*parameter >= paths->size()) throw std::out_of_range("vector");
    (*paths)[*parameter].insert(path);
}
} // namespace

void Design::checkParametersPathsInContainer(ParameterPaths* paths, Container* container,
                                             std::vector<ParameterPathStage> path)
{
    if (container->hiddenInPaths) return;

    const Color colour = container->color.isSet ? container->color : Colors::blue;

    for (const auto& map : container->parameterMaps)
    {
        auto controlPath = path;
        controlPath.push_back({std::string(), colour});
        for (const auto& [slot, parameter] : map)
            insertPath(paths, parameter, controlPath);
    }

    // An alternative stands in this container's place and adds no stage of its own.
    for (auto& alternative : container->alternatives)
        checkParametersPathsInContainer(paths, &alternative, path);

    if (!container->title.empty() && !container->titleHiddenInPaths)
        path.push_back({container->title, colour});

    // The on/off button sits in the title row, so its path ends in the container's own stage.
    insertPath(paths, container->activationParameter, path);

    for (auto& page : container->pages)
        checkParametersPathsInContainer(paths, &page, path);
    for (auto& line : container->lines)
        checkParametersPathsInLine(paths, &line, path);
}

void Design::checkParametersPathsInLine(ParameterPaths* paths, Container::Line* line,
                                        std::vector<ParameterPathStage> path)
{
    for (auto& container : line->containers)
        checkParametersPathsInContainer(paths, &container, path);
    for (auto& nested : line->lines)
        checkParametersPathsInLine(paths, &nested, path);
}
} // namespace Korvel::UI
