/*
 * Turns a right press into a call-out: mouseDown asks findEditedControl for a target, and
 * openEditor builds, sizes and launches the editor for it. The manager watches one call-out at a
 * time, because openEditor closes the previous one before it launches the next. The destructor
 * closes the last one the same way.
 */
#include "ui/controls/ControlEditorManager.h"

#include "ui/controls/ControlEditor.h"
#include "ui/controls/UIControl.h"
#include "ui/skin/Skin.h"

namespace Korvel::UI
{
ControlEditorManager::ControlEditorManager()
{
    setAccessible(false);
    // Presses fall through the manager itself, while child components could still receive them.
    setInterceptsMouseClicks(false, true);
    addSkinUser(&lookAndFeel);
}

ControlEditorManager::~ControlEditorManager()
{
    closeCallOutBox();
}

// message thread
void ControlEditorManager::closeCallOutBox()
{
    if (auto* box = callOutBox.getComponent())
    {
        // Off screen now; JUCE deletes it after its modal state ends, on a later message.
        box->setVisible(false);
        // The box can outlive this manager until JUCE deletes it, so it must let go of the member
        // look and feel first.
        box->setLookAndFeel(nullptr);
        box->exitModalState(0);
    }
    callOutBox = nullptr;
}

// message thread
UIControl* ControlEditorManager::findEditedControl(const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown()) return nullptr;

    for (auto* component = event.eventComponent; component != nullptr;
         component = component->getParentComponent())
    {
        auto* control = dynamic_cast<UIControl*>(component);
        // `continue` still runs the loop's step, so the search moves on to the parent.
        if (control == nullptr || control->getEditorMode() == UIControl::editorFromEnclosingControl) continue;
        return control->getEditorMode() == UIControl::editorAllowed ? control : nullptr;
    }
    return nullptr;
}

// message thread
void ControlEditorManager::mouseDown(const juce::MouseEvent& event)
{
    if (auto* control = findEditedControl(event)) openEditor(*control);
}

// message thread
void ControlEditorManager::openEditor(UIControl& control)
{
    const auto* reference = skin != nullptr ? skin->getSizeReference() : nullptr;
    const auto& parameters = control.getParametersData();
    // Nothing to type into: no call-out at all.
    if (reference == nullptr || parameters.parameters.empty()) return;

    auto editor = std::make_unique<ControlEditor>(parameters, control.getControlColour(), skin);
    const auto size = ControlEditor::getPreferredSize(*reference, parameters.parameters.size());
    editor->setSize(size.x, size.y);
    const float fontSize = reference->scaled(reference->fontSize);

    closeCallOutBox();
    // Screen coordinates belong with the null parent below: JUCE then places the box on the
    // desktop.
    const auto target = control.getScreenBounds();
    auto& box = juce::CallOutBox::launchAsynchronously(std::move(editor), target, nullptr);
    box.setLookAndFeel(&lookAndFeel);
    box.setArrowSize(fontSize);
    callOutBox = &box;
}
} // namespace Korvel::UI
