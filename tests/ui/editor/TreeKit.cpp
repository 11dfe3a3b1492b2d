/*
 * Provides the pieces the editor tree tests share: a product processor whose folders sit under the
 * system's temporary folder, a reader for the slot order a string-array parameter holds, a
 * hand-made left-button drag event, and a title search through a built node tree. The functions
 * keep no state between calls and work on the objects handed to them.
 */
#include "ui/editor/TreeKit.h"

#include "effect/design/VeltoDesign.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StringArrayParameter.h"
#include "effect/engine/VeltoDSPCore.h"
#include "plugin/model/ResourcesManager.h"

#include <filesystem>

namespace Korvel::Test
{
namespace
{
DSP::ResourcesManager temporaryFolders()
{
    const auto root = std::filesystem::temp_directory_path() / "velto-editor-tests";
    DSP::ResourcesManager::Bases bases;
    bases.documents = root / "documents";
    bases.factory = root / "factory";
    bases.userData = root / "userData";
    return DSP::ResourcesManager(bases);
}
} // namespace

VeltoTestProcessor::VeltoTestProcessor()
    : PluginProcessor(std::make_unique<VeltoDSPCore>(), std::make_unique<VeltoDesign>(), temporaryFolders())
{
}

std::vector<Nullable<unsigned long>> orderOf(DSP::PluginProcessor& processor, unsigned long parameter)
{
    auto& owned = processor.getCore().getParameterList()->ownedParameters;
    // at() throws for an index outside the list. A parameter of another type makes the cast null
    // and yields an empty order, which looks the same as an array without values.
    auto* array = dynamic_cast<DSP::StringArrayParameter*>(owned.at(parameter).get());
    std::vector<Nullable<unsigned long>> order;
    if (array == nullptr) return order;
    for (const auto& value : array->values)
        order.push_back(value.index);
    return order;
}

juce::MouseEvent dragEvent(juce::Component& parent, juce::Component& block, juce::Point<float> position,
                           juce::Point<float> pressedAt, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    // `parent` is the event component and `block` the originator, so the positions are read
    // relative to `parent`. Event time and press time are both `now`, and the click count is one.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position,
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &parent, &block, now, pressedAt, now, 1,
                            dragged);
}

UI::UIContainer* findNode(UI::UIContainer& node, const std::string& title)
{
    if (node.description.title == title) return &node;
    // Pages go before children, and a subtree is finished before the next sibling starts, so among
    // equal titles the earliest in that order is returned.
    for (auto* list : {&node.pages, &node.children})
        for (auto& child : *list)
            if (auto* found = findNode(*child, title)) return found;
    return nullptr;
}
} // namespace Korvel::Test
