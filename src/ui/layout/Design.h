#pragma once

#include "dsp/framework/Nullable.h"
#include "ui/layout/Color.h"
#include "ui/layout/Container.h"
#include "ui/layout/ControlTypeHelper.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Korvel::UI
{
// The base of a product's layout description: one tree of containers built once per instance.
// Afterwards only the page numbering changes it.
class Design : public ControlTypeHelper
{
public:
    struct PluginSize
    {
        std::int32_t width = 0;
        std::int32_t height = 0;
        float minimumScale = 1.0f;
        float maximumScale = 1.0f;
    };

    // One titled container on the way from the root to a control, as the destination menus nest them.
    // Stages compare by name alone: paths differing only in colour are the same path.
    struct ParameterPathStage
    {
        std::string name;
        Color colour;

        bool operator<(const ParameterPathStage& other) const { return name < other.name; }
        bool operator==(const ParameterPathStage& other) const { return name == other.name; }
    };

    // Per paged container, in walk order: its number and its page titles.
    using PageContainerRecords = std::vector<std::pair<Nullable<unsigned long>, std::vector<std::string>>>;
    // Per parameter index: every path at which a control of the parameter stands.
    using ParameterPaths = std::vector<std::set<std::vector<ParameterPathStage>>>;

    ~Design() override = default;

    virtual Container& getStack() = 0;
    virtual PluginSize getPluginSize() const = 0;

    // Numbers the paged containers depth first from `pageContainerCount` (a container before the paged
    // containers inside its pages) and appends one record per paged container, single pages included.
    // Pages inside alternatives or nested lines are not reached, so a design must not use them there.
    void checkPageContainers(PageContainerRecords* out, Container& container);

    // Fill `paths` (sized to the parameter count) for the subtree; `path` is the chain of stages above.
    // A parameter index beyond `paths` throws std::out_of_range: such a design cannot be built.
    static void checkParametersPathsInContainer(ParameterPaths* paths, Container* container,
                                                std::vector<ParameterPathStage> path);
    static void checkParametersPathsInLine(ParameterPaths* paths, Container::Line* line,
                                           std::vector<ParameterPathStage> path);

    // The next page-selector number; the processor puts it back to 0 before numbering.
    Nullable<unsigned long> pageContainerCount = 0ul;
};
} // namespace Korvel::UI
