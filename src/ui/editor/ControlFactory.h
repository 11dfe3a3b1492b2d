#pragma once

#include "dsp/framework/HistoryUser.h"
#include "dsp/framework/Nullable.h"
#include "dsp/framework/ParameterConditionSet.h"
#include "ui/controls/AnimationClock.h"
#include "ui/controls/ParameterDropdownListControl.h"
#include "ui/controls/UIControl.h"
#include "ui/layout/Container.h"
#include "ui/layout/ControlTypeObject.h"
#include "ui/layout/Design.h"
#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Korvel::DSP
{
class PluginProcessor;
}

namespace Korvel::UI
{
class UIContainer;

// Turns a design into the editor's tree of containers and bound controls, and keeps per parameter what
// a change of it concerns: its controls, the containers showing it, the containers to re-evaluate, and
// per page-selector number the paged containers. A product subclasses it to build controls of its own
// tags (`makeControlForType`). The tables point into the tree, which must die before the factory.
// Message thread.
class ControlFactory : public SkinUser,
                       public DSP::HistoryUser,
                       public ParameterDropdownListControl::Delegate
{
public:
    ControlFactory();
    ~ControlFactory() override;

    // What the editor does before building: the tables sized to the parameter count and the UI paths of
    // every parameter computed from the design's root. A parameter index of the design beyond the list
    // throws std::out_of_range.
    void prepare(juce::MouseListener* editorListener, DSP::PluginProcessor* pluginProcessor,
                 Design* pluginDesign);

    // The node for `description` and everything below it; `parent` is the node that will hold it (null
    // for the root). A parameter index beyond the processor's tables throws std::out_of_range.
    std::unique_ptr<UIContainer> makeContainer(Container& description, UIContainer* parent);

    // The product's hook, asked first for every control: its own control for its own tag, else null.
    virtual std::unique_ptr<UIControl> makeControlForType(ControlTypeObject* type);
    // The library's control for one of its tags (a tag derived from one counts as it); null otherwise.
    std::unique_ptr<UIControl> makeLibraryControl(ControlTypeObject* type);

    // Lists `container` under every parameter that `set` and its nested sets test.
    void initConditionSet(ParameterConditionSet set, UIContainer* container);

    std::set<std::vector<Design::ParameterPathStage>> getUiPathsForParameter(std::string parameterId) override;

    // The controls of dynamic type T bound to `parameter`, in build order.
    template <typename T> std::vector<T*> getControlsForParameter(Nullable<unsigned long> parameter)
    {
        std::vector<T*> found;
        if (!parameter) return found;
        const auto controls = parameterControls.at(*parameter);
        for (auto* control : controls)
            if (auto* typed = dynamic_cast<T*>(control)) found.push_back(typed);
        return found;
    }

    juce::MouseListener* controlEditorListener = nullptr;
    DSP::PluginProcessor* processor = nullptr;
    Design* design = nullptr;
    Design::ParameterPaths parameterPaths;
    std::vector<std::vector<UIControl*>> parameterControls;
    std::vector<std::vector<UIContainer*>> parameterContainers;
    std::vector<std::vector<UIContainer*>> dependentContainers;
    std::vector<std::vector<UIContainer*>> pagedContainers;

    // The time of the slides and fades of the nodes and page selectors built from now on. Must outlive them.
    const AnimationClock* animationClock = &AnimationClock::system();
    // Opens a block or slot dropdown's menu; null opens the box's own. A seam for tests without a display.
    std::function<void(juce::ComboBox&)> popupOpener;

protected:
    void onSkinChanged() override {}

private:
    // A bounds-tested read of the processor's host-parameter table.
    DSP::AudioParameterData hostParameterAt(unsigned long index) const;
};
} // namespace Korvel::UI
