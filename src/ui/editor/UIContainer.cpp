/*
 * Builds, lays out and paints one node of the editor's container tree, and moves blocks between
 * slots where the node has a slot parameter. initLine() makes children in the design's walk order
 * and resizeLine() repeats that walk to hand out rectangles, so the two must count alike. In a
 * slot container, occupiedSlot on each block is the state that drags and picks edit first;
 * refreshSlots() copies it into the slots, and onChildrenConfigurationChanged() then reads the
 * slots to write the parameter. applySlotOrder() runs the other way, from a stored order to blocks
 * on screen.
 */
#include "ui/editor/UIContainer.h"

#include "dsp/framework/DSPCore.h"
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StringArrayParameter.h"
#include "plugin/PluginProcessor.h"
#include "ui/controls/ControlMargin.h"
#include "ui/controls/Easings.h"
#include "ui/controls/ValueAnimatorBuilder.h"
#include "ui/editor/ControlFactory.h"
#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/Skin.h"

#include <algorithm>
#include <cmath>

namespace Korvel::UI
{
namespace
{
// Layout coordinates are computed in float and rounded half to even, each on its own.
int rounded(float v)
{
    // nearbyint() follows the current rounding mode, by default to the nearest even on a tie: 2.5
    // gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

// Position and size are rounded separately, so the right edge is the sum of two rounded values and
// not the rounded sum: x 10.4 with width 10.4 ends at 20, although 20.8 would round to 21.
// Negative sizes, as left over when margins exceed the space, become 0.
juce::Rectangle<int> rounded(juce::Rectangle<float> r)
{
    return {rounded(r.getX()), rounded(r.getY()), std::max(0, rounded(r.getWidth())),
            std::max(0, rounded(r.getHeight()))};
}

// Clamps before converting, because a float outside the byte's range has no defined conversion.
// Between the limits it rounds to nearest: 0.4 gives 102.
juce::uint8 alphaByte(float alpha)
{
    if (alpha <= 0.0f) return 0;
    if (alpha >= 1.0f) return 255;
    return static_cast<juce::uint8>(std::lround(alpha * 255.0f));
}

// Decides two things that belong together: whether drawInCache() paints the node, and whether its
// title takes the section height or the control height in resized().
bool drawsFrame(std::int32_t kind)
{
    return kind == Container::KindSection || kind == Container::KindDraggable || kind == Container::KindBox;
}

// The notification is synchronous, so the button's listeners have run by the time this returns and
// callers can go on to write the slot order. A block without a button is left alone.
void switchOn(UIContainer& block)
{
    if (block.activationButton != nullptr)
        block.activationButton->getButton().setToggleState(true, juce::sendNotificationSync);
}
} // namespace

UIContainer::UIContainer(Container d, ControlFactory* f, UIContainer* parent)
    : description(std::move(d)), factory(f), content(std::make_unique<juce::Component>()),
      parentContainer(parent)
{
    colour = juce::Colours::transparentBlack;
    // With non-zero winding, overlapping sub-paths that run the same way fill solid instead of
    // cutting holes into each other.
    skinData.path.setUsingNonZeroWinding(true);
    skinData.colour = juce::Colour();
    skinData.activity = 1.0f;

    // Clicks on the content's empty parts reach the node: a block is dragged by any free spot.
    content->setInterceptsMouseClicks(false, true);
    addAndMakeVisible(*content);
}

UIContainer::~UIContainer()
{
    // The selector is a member and outlives this body, so it is detached first and cannot report a
    // pick to a node that is being destroyed.
    if (blockSelector != nullptr) blockSelector->listener = nullptr;
}

// Appends depth first: each container, then its alternatives, then the sub-lines. Alternatives
// share the focus number of the container they stand in for: starting at 1, a container with two
// alternatives uses 1 for all three nodes and the next container gets 2.
void UIContainer::initLine(Container::Line& line, int* focusOrder)
{
    for (auto& c : line.containers)
    {
        // A placeholder gets no node and no focus number. resizeLine() likewise skips it without
        // advancing its index, which keeps both walks in step.
        if (c.kind == Container::KindPlaceholder) continue;

        UIContainer* node = initContainer(c);
        node->alternativeComponents.push_back(node);
        node->setExplicitFocusOrder(*focusOrder);
        for (auto& alternative : c.alternatives)
        {
            UIContainer* other = initContainer(alternative);
            // Alternatives start hidden under the first node, whose bounds they share outside slot
            // containers.
            other->setVisible(false);
            node->alternativeComponents.push_back(other);
            other->setExplicitFocusOrder(*focusOrder);
        }
        ++*focusOrder;
    }

    for (auto& subLine : line.lines)
        initLine(subLine, focusOrder);

    if (!isSlotContainer()) return;

    // Sorting gives up the design's walk order, which is why resizeLine() addresses slots and not
    // children in a slot container. The sort is stable, so blocks with equal ids keep their design
    // order.
    std::stable_sort(children.begin(), children.end(), compareId);

    // Item 0 is the none entry and item k stands for children[k - 1]. onChildSwap(), onLoadSlot()
    // and applySlotOrder() rely on this mapping, so the children must not be reordered once the
    // items are handed out.
    std::vector<std::pair<juce::String, juce::Colour>> items;
    items.emplace_back(DSP::StringArrayParameter::kNoneText, toJuceColour(Colors::white));
    for (const auto& child : children)
        items.emplace_back(juce::String::fromUTF8(child->description.title.c_str()), child->colour);

    for (std::size_t i = 0; i < children.size(); ++i)
    {
        // Until the first order arrives each block stands at its sorted position, when there is such a slot.
        const int slot = i < slots.size() ? static_cast<int>(i) : -1;
        // With three blocks and two slots, the blocks get 0, 1 and -1.
        children[i]->occupiedSlot = slot;
        children[i]->setExplicitFocusOrder(static_cast<int>(i) + 1);
    }
    for (const auto& child : children)
        if (child->blockSelector != nullptr) child->blockSelector->addItems(items);
    for (const auto& slot : slots)
        slot->getDropdown().addItems(items);
}

// The returned pointer stays valid while `children` grows or is sorted, because the vector moves
// the unique_ptrs and not the nodes.
UIContainer* UIContainer::initContainer(Container& c)
{
    auto child = factory->makeContainer(c, this);
    content->addAndMakeVisible(*child);
    addCachedRenderer(child.get());
    children.push_back(std::move(child));

    if (isSlotContainer() && c.hasWeight)
    {
        // The slot's index is the count before it is appended, so it equals its place in `slots`.
        auto slot = std::make_unique<UISlot>(static_cast<int>(slots.size()), this);
        slot->popupOpener = factory->popupOpener;
        slot->setExplicitFocusOrder(static_cast<int>(slots.size()) + 1);
        addSkinUser(slot.get());
        content->addAndMakeVisible(*slot);
        // Slots lie behind the blocks, so a placed block covers its slot and receives the mouse.
        slot->toBack();
        slots.push_back(std::move(slot));
        // Kept the same length as `slots`: mouseDrag() and moveSubcontainers() use one index for
        // both. The new rectangle is empty until the next layout.
        slotBounds.resize(slots.size());
    }
    return children.back().get();
}

bool UIContainer::compareId(const std::unique_ptr<UIContainer>& a, const std::unique_ptr<UIContainer>& b)
{
    // A block without an id counts as 0 and sorts to the front.
    return a->description.slotIndex.value_or(0ul) < b->description.slotIndex.value_or(0ul);
}

// Works from the top down: title, page selector, then the content in whatever height remains. A
// part that is absent adds no height, so the content moves up.
void UIContainer::resized()
{
    if (skin == nullptr) return; // laid out once the skin arrives

    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float m = controlMargin(*skin);
    const float left = description.marginLeft ? m : 0.0f;
    const float right = description.marginRight ? m : 0.0f;
    const float top = description.marginTop ? m : 0.0f;
    const float bottom = description.marginBottom ? m : 0.0f;

    float titleHeight = 0.0f;
    if (titleLabel != nullptr)
    {
        // The label starts at m and is titleHeight - m high, so it ends at titleHeight: with a
        // margin of 4 and a height of 24 it covers 4 to 24.
        titleHeight = drawsFrame(description.kind) ? skin->getSectionTitleHeight() : skin->getControlTitleHeight();
        titleLabel->setBounds(rounded(juce::Rectangle<float>(m, m, w - left - right, titleHeight - m)));
    }

    if (blockSelector != nullptr)
    {
        // A strip under the title: where the block's menu opens.
        const int labelBottom = titleLabel != nullptr ? titleLabel->getBottom() : 0;
        blockSelector->setBounds(0, labelBottom, getWidth(), 2);
    }

    // The button is as wide as the title strip is high. Without a title that height is 0 and the
    // button's bounds come out empty.
    if (activationButton != nullptr)
        activationButton->setBounds(rounded(juce::Rectangle<float>(m, m, titleHeight, titleHeight - m)));

    float pageSelectorHeight = 0.0f;
    if (pageSelector != nullptr)
    {
        pageSelectorHeight = skin->getPageSelectorHeight();
        pageSelector->setBounds(rounded(juce::Rectangle<float>(0.0f, titleHeight, w, pageSelectorHeight)));
    }

    const juce::Rectangle<float> contentArea(left, top + titleHeight + pageSelectorHeight, w - left - right,
                                             h - top - bottom - titleHeight - pageSelectorHeight);
    content->setBounds(rounded(contentArea));
    const int cw = content->getWidth();
    const int ch = content->getHeight();

    // A control takes precedence over pages, and pages over the design's lines; each of the first
    // two fills the whole content.
    if (control != nullptr)
    {
        control->setBounds(0, 0, cw, ch);
    }
    else if (!pages.empty())
    {
        for (auto& page : pages)
            page->setBounds(0, 0, cw, ch);
    }
    else
    {
        // Both counters run on through all the lines: position adds up the shares used so far,
        // index walks the children or slots.
        float position = 0.0f;
        int index = 0;
        // Shares are taken of the unrounded size, so rounding happens once per node and does not
        // build up along the line.
        const juce::Rectangle<float> area(0.0f, 0.0f, std::max(0.0f, contentArea.getWidth()),
                                          std::max(0.0f, contentArea.getHeight()));
        for (auto& line : description.lines)
            resizeLine(line, description.direction, description.childWeightSum, &position, &index, area);
    }

    // A dragged block stays wholly inside its parent.
    dragConstrainer.setMinimumOnscreenAmounts(getHeight(), getWidth(), getHeight(), getWidth());
}

// The line takes its weight's share across the direction and its containers split the other axis.
// In an area of 400 by 200 with Rows, weight 1 of a total of 4 gives a height of 50, and two
// containers of equal weight get 200 by 50 at x 0 and x 200. Columns swaps the axes.
void UIContainer::resizeLine(Container::Line& line, Container::LineDirection& lineDirection, float& totalWeight,
                             float* position, int* index, juce::Rectangle<float> area)
{
    const float ax = area.getX();
    const float ay = area.getY();
    const float aw = area.getWidth();
    const float ah = area.getHeight();

    // A total of 0 has no split: its shares are empty rectangles, never a division by zero.
    const float share = totalWeight > 0.0f ? line.weight / totalWeight : 0.0f;
    const bool lineSplits = totalWeight > 0.0f && line.childWeightSum > 0.0f;

    float accumulated = 0.0f;
    for (auto& c : line.containers)
    {
        const float childShare = line.childWeightSum > 0.0f ? c.weight / line.childWeightSum : 0.0f;
        if (c.kind == Container::KindPlaceholder)
        {
            // A placeholder leaves a gap: its share moves the following containers along.
            accumulated += childShare;
            continue;
        }

        // Stays empty when the line has nothing to split, so the nodes still get bounds and the
        // index still advances.
        juce::Rectangle<float> r;
        if (lineSplits && lineDirection == Container::Rows)
            r = {accumulated * aw + ax, *position * ah + ay, childShare * aw, share * ah};
        else if (lineSplits && lineDirection == Container::Columns)
            r = {*position * aw + ax, accumulated * ah + ay, share * aw, childShare * ah};
        const auto bounds = rounded(r);

        if (isSlotContainer())
        {
            if (*index >= 0 && static_cast<std::size_t>(*index) < slots.size())
            {
                auto& slot = *slots[static_cast<std::size_t>(*index)];
                slot.setBounds(bounds);
                // The rectangle is also kept here as the target for slides and for the
                // nearest-slot search. The block in the slot moves along at once, without an
                // animation.
                slotBounds[static_cast<std::size_t>(*index)] = bounds;
                if (auto* block = slot.getBlock()) block->setBounds(bounds);
            }
            *index += 1 + static_cast<int>(c.alternatives.size());
        }
        else
        {
            // childAt() throws if the index runs past the children, so a walk that no longer
            // matches initLine() fails here.
            childAt(*index).setBounds(bounds);
            ++*index;
            for (std::size_t a = 0; a < c.alternatives.size(); ++a)
                childAt((*index)++).setBounds(bounds);
        }
        accumulated += childShare;
    }

    float subPosition = 0.0f;
    for (auto& subLine : line.lines)
    {
        // `position` has not yet advanced past this line, so the sub-lines get the area from this
        // line's own start to the end. With 0.25 used of a height of 200, that is y 50 and height
        // 150.
        const juce::Rectangle<float> subArea =
            lineDirection == Container::Rows
                ? juce::Rectangle<float>(ax, ay + *position * ah, aw, (1.0f - *position) * ah)
                : juce::Rectangle<float>(ax + *position * aw, ay, (1.0f - *position) * aw, ah);
        // Sub-lines run in this line's direction and are weighed against its childWeightSum, with
        // a position of their own that starts at 0.
        resizeLine(subLine, line.direction, line.childWeightSum, &subPosition, index, subArea);
    }

    *position += share;
}

void UIContainer::onSkinChanged()
{
    CachedRenderer::onSkinChanged();
    // resized() does nothing while there is no skin, so a node sized before its skin arrived gets
    // its first layout here.
    resized();
}

// Only the fields that change between paints are refreshed; the path and its winding rule are kept
// in skinData from the constructor on.
void UIContainer::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (skin == nullptr || !drawsFrame(description.kind)) return;
    skinData.bounds = area;
    skinData.colour = colour;
    skinData.activity = activity;
    if (description.kind == Container::KindSection)
        skin->drawSection(g, skinData);
    else if (description.kind == Container::KindDraggable)
        skin->drawDraggable(g, skinData);
    else
        skin->drawBox(g, skinData);
}

std::unique_ptr<juce::AccessibilityHandler> UIContainer::createAccessibilityHandler()
{
    // A node that merely wraps a control, or is a page, has no entry of its own for assistive
    // technology.
    const bool ignored = control != nullptr || description.kind == Container::KindPage;
    return std::make_unique<juce::AccessibilityHandler>(
        *this, ignored ? juce::AccessibilityRole::ignored : juce::AccessibilityRole::unspecified);
}

UISlot& UIContainer::slotAt(int index)
{
    // Checked before the cast, which would turn -1, the value for no slot, into a huge index.
    if (index < 0) throw std::out_of_range("vector");
    return *slots.at(static_cast<std::size_t>(index));
}

UIContainer& UIContainer::childAt(int position)
{
    if (position < 0) throw std::out_of_range("vector");
    return *children.at(static_cast<std::size_t>(position));
}

// Slot -1 yields focus order 0, which JUCE treats as no explicit order. This changes the block
// alone: refreshSlots() has to follow before the slots are read.
void UIContainer::placeInSlot(UIContainer& block, int slot)
{
    block.occupiedSlot = slot;
    block.setExplicitFocusOrder(slot + 1);
}

void UIContainer::openPopup(juce::ComboBox& box)
{
    if (factory != nullptr && factory->popupOpener)
        factory->popupOpener(box);
    else
        box.showPopup();
}

void UIContainer::beginNewUndoStep()
{
    if (historyManager != nullptr) historyManager->beginNewStep();
}

// Created on first use, so nodes that never animate have no updater. The factory must not be null
// here.
void UIContainer::ensureAnimatorUpdater()
{
    if (animatorUpdater == nullptr)
        animatorUpdater = std::make_unique<VBlankAnimatorUpdater>(this, *factory->animationClock);
}

// message thread
void UIContainer::mouseDown(const juce::MouseEvent& e)
{
    if (description.kind != Container::KindDraggable || !e.mods.isLeftButtonDown()) return;
    toFront(false);
    dragger.startDraggingComponent(this, e);
}

// message thread
void UIContainer::mouseDrag(const juce::MouseEvent& e)
{
    if (description.kind != Container::KindDraggable || !e.mods.isLeftButtonDown()) return;
    // Set on the first movement: it keeps mouseUp() from opening the menu and moveSubcontainers()
    // from pulling the block out from under the mouse.
    dragMoved = true;
    dragger.dragComponent(this, e, &dragConstrainer);

    auto* parent = parentContainer;
    if (parent == nullptr || parent->slotBounds.empty()) return;

    // The slot whose centre is nearest to the block's; on a tie the lower index.
    const auto centre = getBounds().getCentre();
    int nearest = -1;
    // Squared distances are enough for comparing, and 64 bits keep the squares from overflowing.
    // Block and slots are both measured in the parent's content coordinates.
    long long nearestDistance = 0;
    for (std::size_t i = 0; i < parent->slotBounds.size(); ++i)
    {
        const auto& r = parent->slotBounds[i];
        const long long dx = static_cast<long long>(r.getX() + r.getWidth() / 2) - centre.x;
        const long long dy = static_cast<long long>(r.getY() + r.getHeight() / 2) - centre.y;
        const long long distance = dx * dx + dy * dy;
        if (nearest < 0 || distance < nearestDistance)
        {
            nearest = static_cast<int>(i);
            nearestDistance = distance;
        }
    }
    if (nearest == occupiedSlot) return;

    // The two trade places while the drag is still going on: a block from slot 2 held over slot 0
    // sends the block there to slot 2. The parameter is written only on release.
    const int old = occupiedSlot;
    for (auto& sibling : parent->children)
        if (sibling.get() != this && sibling->occupiedSlot == nearest) placeInSlot(*sibling, old);
    placeInSlot(*this, nearest);
    parent->refreshSlots();

    if (parent->dragAnimator.isEmpty())
    {
        // The first change of slot has no animator yet and puts the sibling in place at once;
        // later changes slide.
        parent->createDragAnimator();
    }
    else
    {
        // The slide starts from where each block stands now, which may be halfway through an
        // earlier slide.
        for (auto& child : parent->children)
            child->dragStartBounds = child->getBounds();
        // An idle refresh has let go of the finished animator: hand it over again.
        parent->animatorUpdater->addAnimator(parent->dragAnimator);
        parent->dragAnimator.start();
    }
}

// message thread
void UIContainer::mouseUp(const juce::MouseEvent& e)
{
    if (description.kind != Container::KindDraggable || !e.mods.isLeftButtonDown()) return;

    // A click that closes the open menu does not open it again.
    if (blockSelector != nullptr && !dragMoved && !popupShown)
    {
        popupShown = true;
        openPopup(blockSelector->getComboBox());
    }
    else
    {
        popupShown = false;
    }

    if (dragMoved && parentContainer != nullptr)
    {
        // The step is opened before the parameter is written, so that the whole drag becomes one
        // undo step.
        beginNewUndoStep();
        parentContainer->onChildrenConfigurationChanged();
    }
    // Cleared last, since the block is exempt from moveSubcontainers() for as long as this is set.
    dragMoved = false;
}

// message thread
void UIContainer::dropdownValueChanged(int index)
{
    if (description.kind != Container::KindDraggable || index < 0) return;
    popupShown = false;
    if (parentContainer != nullptr) parentContainer->onChildSwap(this, index);
}

// message thread
void UIContainer::onChildSwap(UIContainer* block, int index)
{
    beginNewUndoStep();

    if (index == 0)
    {
        // Item 0 takes the block out of its slot, which is left empty.
        placeInSlot(*block, -1);
        refreshSlots();
        // The next slot change moves the blocks at once.
        dragAnimator = Animator();
        onChildrenConfigurationChanged();
        return;
    }

    // Item 3 is children[2].
    UIContainer& target = childAt(index - 1);
    if (&target == block)
    {
        // Picking the block itself only switches it on; the order is unchanged and is not written.
        switchOn(*block);
        return;
    }

    // Saved before it is overwritten. An unplaced target works too: with the block in slot 1 and
    // the target at -1, the target enters slot 1 and the block leaves.
    const int blockSlot = block->occupiedSlot;
    placeInSlot(*block, target.occupiedSlot);
    placeInSlot(target, blockSlot);
    if (block->activationButton != nullptr && target.activationButton != nullptr)
    {
        // Read before switchOn() changes it. The block takes over the target's state and the
        // target ends up on; if either has no button, neither state changes.
        const bool targetState = target.activationButton->getState();
        block->activationButton->getButton().setToggleState(targetState, juce::sendNotificationSync);
        switchOn(target);
    }
    refreshSlots();
    onChildrenConfigurationChanged();
}

// message thread
void UIContainer::onLoadSlot(UISlot* slot, int index)
{
    if (index < 0) return;
    beginNewUndoStep();

    if (index >= 1)
    {
        UIContainer& block = childAt(index - 1);
        // A slot holds one block: one that still claims it leaves.
        for (auto& child : children)
            if (child.get() != &block && child->occupiedSlot == slot->getIndex()) placeInSlot(*child, -1);
        // Set directly, because the focus order is taken from the slot below. If the block came
        // from another slot, refreshSlots() leaves that one empty.
        block.occupiedSlot = slot->getIndex();
        switchOn(block);
        block.setExplicitFocusOrder(slot->getExplicitFocusOrder());
        block.toFront(false);
    }
    else
    {
        if (auto* held = slot->getBlock()) placeInSlot(*held, -1);
        // Raises the emptied slot above the blocks, which initContainer() had placed in front of
        // it.
        slot->toFront(false);
    }

    refreshSlots();
    onChildrenConfigurationChanged();
}

// Empties every slot before filling any, so that a slot whose block has moved away does not keep
// pointing to it.
void UIContainer::refreshSlots()
{
    for (auto& slot : slots)
        slot->setBlock(nullptr, {});
    for (auto& child : children)
        if (child->occupiedSlot != -1) slotAt(child->occupiedSlot).setBlock(child.get(), child->colour);
}

// message thread
void UIContainer::onChildrenConfigurationChanged()
{
    std::vector<Nullable<unsigned long>> order;
    order.reserve(slots.size());
    for (const auto& slot : slots)
    {
        const auto* block = slot->getBlock();
        order.push_back(block != nullptr ? block->description.slotIndex : Nullable<unsigned long>());
    }

    if (factory == nullptr || factory->processor == nullptr || !description.slotParameter) return;
    auto& owned = factory->processor->getCore().getParameterList()->ownedParameters;
    // A parameter of another type fails the cast and is left untouched.
    auto* parameter = dynamic_cast<DSP::StringArrayParameter*>(owned.at(*description.slotParameter).get());
    if (parameter != nullptr) parameter->setValues(order);
}

void UIContainer::applySlotOrder(const std::vector<Nullable<unsigned long>>& order)
{
    // Every block is unplaced first, so that in the loop below a slot other than -1 means placed
    // by this very order. With the order 2, 2 the second entry finds block 2 taken and its slot
    // stays empty.
    for (auto& child : children)
    {
        child->setVisible(false);
        placeInSlot(*child, -1);
    }

    std::vector<int> placed;
    for (std::size_t j = 0; j < slots.size(); ++j)
    {
        UIContainer* block = nullptr;
        int position = -1;
        if (j < order.size() && order[j])
        {
            for (std::size_t i = 0; i < children.size(); ++i)
                if (children[i]->description.slotIndex == order[j])
                {
                    block = children[i].get();
                    position = static_cast<int>(i);
                    break;
                }
        }
        // An id that names no block, or a block placed already, leaves the slot empty.
        if (block == nullptr || block->occupiedSlot != -1)
        {
            slots[j]->setBlock(nullptr, {});
            continue;
        }
        block->setVisible(true);
        placeInSlot(*block, static_cast<int>(j));
        slots[j]->setBlock(block, block->colour);
        // Stored as a dropdown item, where 0 is the none entry: the child at position 2 is item 3.
        placed.push_back(position + 1);
    }

    for (auto& child : children)
    {
        if (child->blockSelector == nullptr) continue;
        // All items are enabled first, so that blocks placed by an earlier order can be picked
        // again. ComboBox ids start at 1, hence item 3 has id 4.
        auto& box = child->blockSelector->getComboBox();
        for (int i = 0; i < box.getNumItems(); ++i)
            box.setItemEnabled(box.getItemId(i), true);
        for (const int item : placed)
            box.setItemEnabled(item + 1, false);
    }
    for (auto& slot : slots)
        slot->setDisabledItems(placed);

    // At 1 the blocks land on their slots without a slide, whatever dragStartBounds holds.
    moveSubcontainers(1.0f);
}

void UIContainer::createDragAnimator()
{
    ensureAnimatorUpdater();
    dragAnimator = ValueAnimatorBuilder()
                       .withEasing(Easings::createEaseInOut())
                       .withDurationMs(kSlideMs)
                       .withValueChangedCallback([this](float t) { moveSubcontainers(t); })
                       .build();
    // The animator is handed over but not started; the call below puts the blocks in place
    // instead.
    animatorUpdater->addAnimator(dragAnimator);
    moveSubcontainers(1.0f);
}

void UIContainer::moveSubcontainers(float t)
{
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        auto* block = slots[i]->getBlock();
        if (block == nullptr || block->dragMoved) continue;
        const auto& target = slotBounds[i];
        if (block->getBounds() == target) continue;

        // Moves linearly between the two rectangles, dropping fractions: from 100 to 200 at t 0.5
        // is 150. The easing is already in t, and at 1 the start cancels out, so the target is
        // reached exactly.
        const auto& start = block->dragStartBounds;
        const auto step = [t](int from, int to)
        { return static_cast<int>(static_cast<float>(from) + static_cast<float>(to - from) * t); };
        block->setBounds(step(start.getX(), target.getX()), step(start.getY(), target.getY()),
                         step(start.getWidth(), target.getWidth()), step(start.getHeight(), target.getHeight()));
    }
}

void UIContainer::setIsActive(bool active)
{
    if (active == isActive)
    {
        // Same state and already shown once: nothing to do. Without an animator this is the first
        // call, which falls through to the setup below.
        if (!activeAnimator.isEmpty()) return;
    }
    else
    {
        isActive = active;
        // Children are told only when the state changes, and before this node starts its own fade.
        for (auto& child : children)
            child->setIsActive(active);
        if (!activeAnimator.isEmpty())
        {
            // An idle refresh has let go of the finished animator: hand it over again.
            animatorUpdater->addAnimator(activeAnimator);
            activeAnimator.start();
            return;
        }
    }

    // The first state is shown at once; later changes fade.
    ensureAnimatorUpdater();
    activeAnimator = ValueAnimatorBuilder()
                         .withEasing(Easings::createEaseInOut())
                         .withDurationMs(kFadeMs)
                         .withValueChangedCallback([this](float t) { updateActive(t); })
                         .build();
    animatorUpdater->addAnimator(activeAnimator);
    updateActive(1.0f);
}

void UIContainer::updateActive(float t)
{
    // t rises from 0 to 1 for both directions, so fading out inverts it. Going inactive at t 0.25
    // gives activity 0.75, a title alpha of 0.85 and the byte 217.
    const float a = isActive ? t : 1.0f - t;
    activity = a;
    if (control != nullptr && control->getActivity() != a) control->setActivity(a);
    if (titleLabel != nullptr)
    {
        const auto text = toJuceColour(Colors::text);
        titleLabel->setColour(juce::Label::textColourId,
                              text.withAlpha(alphaByte(kInactiveTitleAlpha + (1.0f - kInactiveTitleAlpha) * a)));
    }
    // The frame is drawn with this activity in drawInCache(), so the cached picture has to go
    // before the repaint can show the new value.
    clearCache(false);
    repaint();
}
} // namespace Korvel::UI
