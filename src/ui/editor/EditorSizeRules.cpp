/*
 * Derives the editor's size limits, aspect ratio and opening size from the design's plugin size,
 * then applies them to a JUCE editor. The apply step relies on its order: the size is set first so
 * that setting the limits can pull it into range.
 */
#include "ui/editor/EditorSizeRules.h"

namespace Korvel::UI
{
EditorSizeRules EditorSizeRules::of(const Design::PluginSize& size)
{
    const auto times = [](std::int32_t length, float scale)
    { return static_cast<int>(static_cast<float>(length) * scale); };
    EditorSizeRules rules;
    rules.minimumWidth = times(size.width, size.minimumScale);
    rules.minimumHeight = times(size.height, size.minimumScale);
    rules.maximumWidth = times(size.width, size.maximumScale);
    rules.maximumHeight = times(size.height, size.maximumScale);
    // A design height of 0 would divide by zero; the ratio 0.0 makes apply leave the shape free.
    rules.aspectRatio = size.height != 0 ? static_cast<double>(size.width) / static_cast<double>(size.height) : 0.0;
    return rules;
}

juce::Point<int> EditorSizeRules::openingSize(juce::Rectangle<int> stored, const Design::PluginSize& size)
{
    if (stored.getWidth() != 0) return {stored.getWidth(), stored.getHeight()};
    return {size.width, size.height};
}

// message thread
void EditorSizeRules::apply(juce::AudioProcessorEditor& editor, juce::Rectangle<int> stored,
                            const Design::PluginSize& size)
{
    const auto rules = of(size);
    editor.setResizable(true, true);
    const auto opening = openingSize(stored, size);
    editor.setSize(opening.x, opening.y);
    // Also decides whether the host may resize, and constrains the current bounds.
    editor.setResizeLimits(rules.minimumWidth, rules.minimumHeight, rules.maximumWidth, rules.maximumHeight);
    // Setting the ratio does not resize the editor by itself, it acts on later constrained
    // resizes. A 1201 x 641 design gives about 1.874.
    if (auto* constrainer = editor.getConstrainer(); constrainer != nullptr && rules.aspectRatio > 0.0)
        constrainer->setFixedAspectRatio(rules.aspectRatio);
}
} // namespace Korvel::UI
