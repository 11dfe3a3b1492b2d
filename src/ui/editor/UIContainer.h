#pragma once

#include "dsp/framework/HistoryUser.h"
#include "dsp/framework/Nullable.h"
#include "ui/controls/Animator.h"
#include "ui/controls/DropdownListControl.h"
#include "ui/controls/OnOffButtonControl.h"
#include "ui/controls/PageRadioButtonControl.h"
#include "ui/controls/TitleLabel.h"
#include "ui/controls/UIControl.h"
#include "ui/controls/VBlankAnimatorUpdater.h"
#include "ui/editor/UISlot.h"
#include "ui/layout/Container.h"
#include "ui/render/CachedRenderer.h"
#include "ui/skin/ContainerSkinData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Korvel::UI
{
class ControlFactory;

// The editor's node for one container of the design: title, block selector, on/off button, page selector
// and a content component holding the control, the child nodes, the pages and, in a slot container, the
// slots. It lays everything out by the design's weights, margins and directions and draws its frame
// through the skin. A slot container also places its blocks (children of kind Draggable) into its slots from
// its slot-order parameter and turns the user's drags and picks into new orders, one undo step each.
// Built once by the control factory; message thread, drawing under the message-manager lock.
class UIContainer : public CachedRenderer,
                    public DSP::HistoryUser,
                    public UISlot::Listener,
                    private DropdownListControl::Listener
{
public:
    // A slide of the blocks towards their slots, and the fade of an activity change.
    static constexpr double kSlideMs = 100.0;
    static constexpr double kFadeMs = 50.0;

    // The title alpha at activity 0; it rises to 1 at full activity.
    static constexpr float kInactiveTitleAlpha = 0.4f;

    UIContainer(Container description, ControlFactory* factory, UIContainer* parent);
    ~UIContainer() override;

    // Builds the nodes of one design line (and its sub-lines) into `children`; `focusOrder` counts on.
    void initLine(Container::Line& line, int* focusOrder);
    // Builds one child node, adds it to the content and, in a slot container, gives a weighted one a slot.
    UIContainer* initContainer(Container& child);

    void resized() override;
    // Places the nodes of `line` inside `area`. `position` is the share of the area earlier lines used,
    // `index` the running position in `children`.
    void resizeLine(Container::Line& line, Container::LineDirection& lineDirection, float& totalWeight,
                    float* position, int* index, juce::Rectangle<float> area);
    static bool compareId(const std::unique_ptr<UIContainer>& a, const std::unique_ptr<UIContainer>& b);

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // The drag of a block; only blocks (kind Draggable) react, only to the left button.
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    // Slot container: a pick in a slot's dropdown (0 none, k the k-th block by id).
    void onLoadSlot(UISlot* slot, int index) override;
    // Slot container: a pick in `block`'s own dropdown.
    void onChildSwap(UIContainer* block, int index);
    // Slot container: the current slots into the slot-order parameter.
    void onChildrenConfigurationChanged();
    // Slot container: places every block as `order` lists them (one entry per slot: a block's id or
    // none). Entries beyond the slots are ignored; an id naming no block, or a block already placed, leaves
    // its slot empty; missing entries are empty slots. Blocks that are not placed are hidden.
    void applySlotOrder(const std::vector<Nullable<unsigned long>>& order);
    // Slot container: every slot empty, then each placed block into its slot.
    void refreshSlots();
    // Slot container: the animator that slides blocks into their slots, and one step of the slide.
    void createDragAnimator();
    void moveSubcontainers(float t);

    // Shows the node active or faded, and passes it to the child nodes (not the pages). The first call shows
    // it at once, later changes fade.
    void setIsActive(bool active);
    void updateActive(float t);

    // The block's dropdown reported a pick.
    void dropdownValueChanged(int index) override;

    Container description;
    // This node followed by its alternatives' nodes (owned by the parent).
    std::vector<UIContainer*> alternativeComponents;
    juce::Colour colour;
    bool isActive = true;
    ControlFactory* factory;

    // Declared in this order: destroyed in reverse, the content last, once nothing it holds remains.
    std::unique_ptr<TitleLabel> titleLabel;
    std::unique_ptr<OnOffButtonControl> activationButton;
    std::unique_ptr<PageRadioButtonControl> pageSelector;
    std::unique_ptr<DropdownListControl> blockSelector;
    std::unique_ptr<juce::Component> content;
    std::unique_ptr<UIControl> control;
    UIContainer* parentContainer;
    std::vector<std::unique_ptr<UIContainer>> children;
    std::vector<std::unique_ptr<UIContainer>> pages;
    std::vector<std::unique_ptr<UISlot>> slots;
    std::vector<juce::Rectangle<int>> slotBounds;

    // The slot this block sits in, -1 for none (the design's `slotIndex` is the block's id).
    int occupiedSlot = -1;
    bool dragMoved = false;
    juce::Rectangle<int> dragStartBounds;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer dragConstrainer;
    std::unique_ptr<VBlankAnimatorUpdater> animatorUpdater;
    Animator dragAnimator;
    Animator activeAnimator;
    float activity = 1.0f;
    bool popupShown = false;
    ContainerSkinData skinData;

protected:
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;
    // The layout reads the skin's sizes: a new skin lays the node out again.
    void onSkinChanged() override;

private:
    // Builds the node and makes it its block selector's listener.
    friend class ControlFactory;

    bool isSlotContainer() const { return description.slotParameter.has_value(); }
    UISlot& slotAt(int index);
    UIContainer& childAt(int position);
    // A block leaves, enters or swaps: its explicit focus order follows its slot.
    static void placeInSlot(UIContainer& block, int slot);
    void openPopup(juce::ComboBox& box);
    void beginNewUndoStep();
    void ensureAnimatorUpdater();
};
} // namespace Korvel::UI
