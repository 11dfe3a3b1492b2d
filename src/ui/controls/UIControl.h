#pragma once

#include "dsp/framework/HistoryUser.h"
#include "dsp/framework/Nullable.h"
#include "plugin/ParametersData.h"
#include "ui/layout/Container.h"
#include "ui/render/CachedRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Korvel::UI
{
// Base of every control bound to parameters. It keeps copies of the design container it was built from and
// of the record of its host parameters, its colour and how active its container is, and hands the plain
// left button (alone, or with modifier keys or the middle button) to `onClickDown`, `onClickDrag` and
// `onClickUp`; the right button belongs to the control editor. The control itself is hidden from
// accessibility clients: a control that is to be reached exposes an inner widget.
//
// Threads: message thread; `drawInCache` and `draw` of subclasses under the message-manager lock.
class UIControl : public CachedRenderer, public DSP::HistoryUser
{
public:
    // Whether a right click may open the control editor on this control.
    enum EditorMode
    {
        editorAllowed = 0,
        editorFromEnclosingControl = 1, // the nearest enclosing UIControl decides
        editorNever = 2
    };

    UIControl();
    ~UIControl() override;

    // Once, by the control factory, after construction. `listener` (the control-editor manager) hears the
    // mouse of this control and its children when the first parameter is a host parameter of the model.
    void initControl(juce::MouseListener* listener, Container& container, DSP::ParametersData& data);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // By the editor's display refresh while the control is showing, with the time since the last one.
    virtual void refresh(double seconds) {}
    // Default: the control's accessibility title and description.
    virtual void setControlTitle(const juce::String& title, const juce::String& description);
    // By the editor, for one of the control's parameters. `values` is not copied: the sender keeps it
    // valid and unchanged until its next call of either kind for this control; it is read when painting.
    virtual void visualizableValueChanged(Nullable<unsigned long> id, float* values, unsigned long count,
                                          float displayMin, float displayMax, float displayCentre)
    {
    }
    virtual void visualizationEnded(Nullable<unsigned long> id) {}

    // The enclosing container, while it fades in or out: a new value redraws the control.
    void setActivity(float newActivity);
    float getActivity() const { return activity; }
    // Always redraws, even for the same colour.
    void setControlColour(juce::Colour newColour);
    juce::Colour getControlColour() const { return colour; }

    int getEditorMode() const { return editorMode; }
    const Container& getContainer() const { return container; }
    const DSP::ParametersData& getParametersData() const { return parametersData; }

protected:
    // The last step of `initControl`, with what was handed to it (not the copies).
    virtual void init(Container& container, DSP::ParametersData& data) {}
    virtual void onColourChanged(juce::Colour& newColour) {}
    virtual void onActiveChanged(float newActivity) {}
    virtual void onClickDown(const juce::MouseEvent& e) {}
    virtual void onClickDrag(const juce::MouseEvent& e) {}
    virtual void onClickUp(const juce::MouseEvent& e) {}

    // The plain left button: set, with the right one clear.
    static bool isPlainLeftClick(const juce::MouseEvent& e);

    juce::Colour colour;
    Container container;
    DSP::ParametersData parametersData;
    float activity = 1.0f;
    int editorMode = editorAllowed;
};
} // namespace Korvel::UI
