/*
 * Builds the editor around a processor and keeps it in step with the model. Reports from other
 * threads only enter `queues`; the message thread drains them, update notices in the timer, and
 * parameter changes, visualisations and MIDI in the display refresh. Header clicks and on-screen
 * keys go the other way, straight to the processor. The constructor builds every component before
 * it attaches the queues and queues the current state; the destructor stops the timer and the
 * rendering before it detaches. The keyboard and the OpenGL holder are optional, so code that uses
 * either has to allow for null.
 */
#include "ui/editor/PluginEditor.h"

#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StringArrayParameter.h"
#include "dsp/framework/StringParameter.h"
#include "plugin/model/PresetManager.h"
#include "ui/browser/PresetBrowser.h"
#include "ui/controls/ControlEditorManager.h"
#include "ui/editor/ControlFactory.h"
#include "ui/editor/EditorSizeRules.h"
#include "ui/editor/PresetStep.h"
#include "ui/editor/UIContainer.h"
#include "ui/render/BackgroundComponent.h"
#include "ui/render/OpenGLContextHolder.h"
#include "ui/render/ShownOnDesktop.h"
#include "ui/skin/DefaultSkin.h"
#include "ui/skin/SizeReferenceComponent.h"

#include <cmath>
#include <vector>

namespace Korvel::UI
{
namespace
{
// Ranks for setExplicitFocusOrder: keyboard traversal visits lower numbers first. They stay above
// zero because JUCE reads zero as having no explicit order.
constexpr int kPresetBrowserFocus = 2;
constexpr int kControlEditorFocus = 3;
constexpr int kFooterFocus = 4;
constexpr int kHeaderFocus = 5;
constexpr int kMainContainerFocus = 6;
constexpr int kKeyboardFocus = 7;

// The model's strings hold UTF-8, which the plain juce::String constructor does not decode. The
// explicit length saves a search for the terminator.
juce::String fromModelText(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

// A float that picks a page or an alternative, rounded half away from zero.
long roundedChoice(float value)
{
    // 1.6 gives 2 and 2.5 gives 3. NaN and infinity give -1, which equals no page or alternative
    // index, so the callers then hide all of them.
    return std::isfinite(value) ? std::lround(value) : -1;
}

std::size_t parameterCountOf(DSP::PluginProcessor& processor)
{
    return processor.getCore().getParameterList()->ownedParameters.size();
}

double nowInSeconds()
{
    // JUCE 7's v-blank callback has no timestamp of its own.
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}
} // namespace

// message thread
PluginEditor::PluginEditor(DSP::PluginProcessor& p, std::unique_ptr<ControlFactory> factory,
                           Footer::Clock footerClock)
    : juce::AudioProcessorEditor(p), processor(p),
      queues(parameterCountOf(p), p.getCore().getProperties().hasMidiInput,
             [this](juce::String, juce::String latest) { showNewVersion(latest); })
{
    auto& core = processor.getCore();
    // Created before the skin, which is built on a reference to it, and declared before it in the
    // class so that it also outlives it.
    sizeReferenceComponent = std::make_unique<SizeReferenceComponent>();
    // The callback runs on the message thread, which is busy in this constructor, so no frame
    // arrives while the members it uses are still null.
    vBlankAttachment = std::make_unique<juce::VBlankAttachment>(this, [this] { onDisplayRefresh(nowInSeconds()); });
    skin = std::make_unique<DefaultSkin>(*sizeReferenceComponent);
    background = std::make_unique<BackgroundComponent>();
    header = std::make_unique<Header>(this, DSP::PluginProcessor::productName);
    footer = std::make_unique<Footer>(fromModelText(core.getProperties().productId), WebsiteLinks(),
                                      std::move(footerClock));
    presetBrowser = std::make_unique<PresetBrowser>(core.getPresetManager());
    controlEditorManager = std::make_unique<ControlEditorManager>();

    if (processor.useOpenGLRendering())
    {
        openGLContextHolder = std::make_unique<OpenGLContextHolder>(*background);
        background->setOpenGlContextHolder(openGLContextHolder.get());
    }

    setLookAndFeel(&lookAndFeel);
    addAndMakeVisible(*sizeReferenceComponent);
    addAndMakeVisible(*background);
    addSkinUser(background.get());

    // The parameter is replaced, not required: after this line `controlFactory` is non-null for
    // the editor's whole life, and later code uses it without a test.
    controlFactory = factory != nullptr ? std::move(factory) : std::make_unique<ControlFactory>();
    addSkinUser(controlFactory.get());
    addHistoryUser(controlFactory.get());
    // Comes before makeContainer, so the factory knows the control editor manager, the processor
    // and the design when it builds the component tree.
    controlFactory->prepare(controlEditorManager.get(), &processor, &processor.getDesign());

    mainContainer = controlFactory->makeContainer(processor.getDesign().getStack(), nullptr);
    // Children join the background from the bottom of the z-order to the top: main container,
    // keyboard, header, footer, control editors, browser. Moving one of these calls changes what
    // covers what.
    background->addAndMakeVisible(*mainContainer);
    background->addCachedRenderer(mainContainer.get());
    addSkinUser(mainContainer.get());
    addHistoryUser(mainContainer.get());

    // Without MIDI input `keyboard` stays null and the frame is computed without one.
    if (core.getProperties().hasMidiInput)
    {
        keyboard = std::make_unique<KeyboardContainer>(this);
        background->addAndMakeVisible(*keyboard);
        background->addCachedRenderer(keyboard.get());
        addSkinUser(keyboard.get());
    }

    background->addAndMakeVisible(*header);
    addSkinUser(header.get());
    background->addAndMakeVisible(*footer);
    addSkinUser(footer.get());
    background->addAndMakeVisible(*controlEditorManager);
    addSkinUser(controlEditorManager.get());
    // Topmost, hidden until the header's preset button opens it.
    background->addAndMakeVisible(*presetBrowser);
    addSkinUser(presetBrowser.get());
    // Hidden before the callback is assigned, so this first change does not run
    // onBrowserVisibilityChanged during construction.
    presetBrowser->setVisible(false);
    presetBrowser->onVisibilityChange = [this] { onBrowserVisibilityChanged(); };
    presetBrowser->onNotice = [this](const juce::String& text)
    { footer->displayNotification(text, Footer::timed, Footer::red); };

    // Both calls follow the last addSkinUser and addHistoryUser. A component registered further
    // down would not be in the list when the skin or the history manager is handed out.
    setSkin(skin.get());
    setHistoryManager(core.getHistoryManager());
    // Forced, because the preset button needs its first text even when no change has been
    // reported.
    checkPresetStatus(true);

    presetBrowser->setExplicitFocusOrder(kPresetBrowserFocus);
    controlEditorManager->setExplicitFocusOrder(kControlEditorFocus);
    footer->setExplicitFocusOrder(kFooterFocus);
    header->setExplicitFocusOrder(kHeaderFocus);
    mainContainer->setExplicitFocusOrder(kMainContainerFocus);
    if (keyboard != nullptr) keyboard->setExplicitFocusOrder(kKeyboardFocus);
    setWantsKeyboardFocus(false);

    startTimer(kTimerIntervalMs);
    // A size set here runs resized() at once, which stores the bounds in the processor. The child
    // components get theirs only from a later display refresh.
    EditorSizeRules::apply(*this, processor.getEditorBounds(), processor.getDesign().getPluginSize());

    // Attached first (the queues as listener, the stored notice replayed under the process lock, the core
    // told that an editor shows), then the current state queued: a change made meanwhile is queued before
    // the state read after it, so the last value wins. Not `this`: a derived editor is still being built.
    processor.attachEditor(&queues);
    queueCurrentState();
}

// message thread
PluginEditor::~PluginEditor()
{
    stopTimer();
    // The look-and-feel is a member and dies before the Component base class does, so the
    // component must let go of it first.
    setLookAndFeel(nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    // A key the mouse holds sends its note-off while the processor still listens.
    if (keyboard != nullptr) keyboard->releaseMouseNote();
    if (openGLContextHolder != nullptr)
    {
        // Rendering stops and the context is detached while the background it was created for
        // still exists. The members are destroyed only after this body, which would be too late
        // for a running render thread.
        openGLContextHolder->getContext().setContinuousRepainting(false);
        openGLContextHolder->stopListeningToClients();
        openGLContextHolder->getContext().detach();
        openGLContextHolder.reset();
    }
    // Waits for calls in flight: none reaches this editor afterwards.
    processor.detachEditor();
}

// message thread
void PluginEditor::queueCurrentState()
{
    // Nothing is applied here. The values take the same path as live reports and reach the
    // controls with the first paint or the next refresh pass.
    auto& list = *processor.getCore().getParameterList();
    for (auto* array : list.stringArrayParameters)
        queues.updateStringArrayParameter(array->index, array->values);
    {
        // The audio thread writes the values within a block, under the process lock.
        const juce::ScopedLock lock(processor.processLock);
        for (auto* parameter : list.modulatableParameters)
        {
            auto* shown = parameter->getModulatedValue();
            // Only values being shown at this moment are queued; a parameter without a modulated
            // value, or one whose display has ended, is left out.
            if (shown == nullptr || shown->state.load() != DSP::VisualizableValue::kShown) continue;
            // Limited to the stored values, so the pointer is never read past its end: a channel
            // count of 8 over 4 stored values queues 4.
            const auto count = std::min<unsigned long>(shown->channelCount.load(), shown->values.size());
            queues.visualizableValueChanged(parameter->index, shown->values.data(), count, shown->displayMin,
                                            shown->displayMax, shown->displayCentre);
        }
    }
    for (auto* parameter : list.parameters)
        queues.updateParameter(parameter->index, parameter->getRawValue(), false);
    for (auto* text : list.stringParameters)
        queues.updateStringParameter(text->index, text->value);
    // The `true` marks the index as a page selector's number. It is later looked up in
    // `pagedContainers`, not among the ordinary parameters, so the same number can mean two
    // different things.
    for (auto* selector : list.extraParameters)
        queues.updateParameter(selector->index, selector->getRawValue(), true);
}

// Listener side: only queue. -------------------------------------------------------------------------------

// worker thread under the process lock, or the message thread on attach
void PluginEditor::onNewVersionAvailable(juce::String current, juce::String latest)
{
    queues.onNewVersionAvailable(current, latest);
}

// message thread
void PluginEditor::showNewVersion(const juce::String& latest)
{
    const auto caption = "Update available: " + latest;
    footer->updateButton.setControlTitle(caption, {});
    footer->updateButton.setText(caption);
    footer->updateButton.setVisible(true);
    footer->displayNotification("Version " + latest + " is available", Footer::timed, Footer::plain);
    // Called by hand: the button's new text and visibility leave the footer's own size unchanged,
    // so JUCE would not lay it out again.
    footer->resized();
}

// audio
void PluginEditor::noteOnMIDI(int note)
{
    queues.noteOnMIDI(note);
}

// audio
void PluginEditor::noteOffMIDI(int note)
{
    queues.noteOffMIDI(note);
}

// audio
void PluginEditor::pitchWheelMIDI(float value)
{
    queues.pitchWheelMIDI(value);
}

// audio
void PluginEditor::modWheelMIDI(float value)
{
    queues.modWheelMIDI(value);
}

// any
void PluginEditor::updateParameter(Nullable<unsigned long> index, float value, bool isPageSelector)
{
    queues.updateParameter(index, value, isPageSelector);
}

// any but audio
void PluginEditor::updateStringParameter(Nullable<unsigned long> index, std::string value)
{
    queues.updateStringParameter(index, std::move(value));
}

// any but audio
void PluginEditor::updateStringArrayParameter(Nullable<unsigned long> index, StringArrayValues values)
{
    queues.updateStringArrayParameter(index, std::move(values));
}

// audio
void PluginEditor::visualizableValueChanged(Nullable<unsigned long> index, float* values, unsigned long count,
                                            float displayMin, float displayMax, float displayCentre)
{
    queues.visualizableValueChanged(index, values, count, displayMin, displayMax, displayCentre);
}

// audio
void PluginEditor::visualizationEnded(Nullable<unsigned long> index)
{
    queues.visualizationEnded(index);
}

// Header and keyboard: act at once. ------------------------------------------------------------------------

// message thread
void PluginEditor::onUndo()
{
    processor.undo();
}

// message thread
void PluginEditor::onRedo()
{
    processor.redo();
}

// message thread
void PluginEditor::onParametersRandomize()
{
    processor.randomize();
}

// message thread
void PluginEditor::onNextPreset()
{
    stepPreset(&PresetStep::next);
}

// message thread
void PluginEditor::onPreviousPreset()
{
    stepPreset(&PresetStep::previous);
}

// message thread
void PluginEditor::stepPreset(int (*step)(int selected, int rows))
{
    // Both header arrows end here and differ only in the step function. Going through the
    // browser's list keeps its selection and the loaded preset together.
    auto& list = *presetBrowser->presetsList;
    auto* model = list.getModel();
    const int rows = model != nullptr ? model->getNumRows() : 0;
    const int last = list.getLastRowSelected();
    // The last selected row may have been deselected since, and then counts as none (-1). With 5
    // rows, next goes from row 4 to 0 and from none to 0; previous goes from row 0 or from none to
    // 4.
    const int target = step(last >= 0 && list.isRowSelected(last) ? last : -1, rows);
    // Both step functions return a negative row only for a list without rows.
    if (target < 0)
    {
        list.deselectAllRows();
        return;
    }
    // As a program selects: the browser loads what its list reports, a row already selected changes nothing.
    list.selectRow(target, false, true);
}

// message thread
void PluginEditor::onPresetButtonClicked()
{
    presetBrowser->setVisible(!presetBrowser->isVisible());
}

// message thread
void PluginEditor::onBrowserVisibilityChanged()
{
    // The controls under an open browser must not react to the mouse or keys; closing it enables
    // them again through the same line.
    mainContainer->setEnabled(!presetBrowser->isVisible());
    header->setEnabled(true);
    // isEnabled() also asks the parents, so it can still be false after the line above.
    // toFront(true) lifts the header over the browser, which was added last, and gives it the
    // keyboard focus.
    if (header->isEnabled()) header->toFront(true);
}

// message thread
void PluginEditor::sendMidi(int byte0, int byte1, int byte2)
{
    processor.addMidiMessages(juce::MidiMessage(byte0, byte1, byte2, 0.0));
}

// message thread
void PluginEditor::noteOnUI(int note)
{
    // The low four bits of the status byte are zero, which means channel 1. On-screen keys have a
    // fixed velocity of 100, and the mask keeps the note within MIDI's seven data bits.
    sendMidi(0x90, note & 0x7F, 100);
}

// message thread
void PluginEditor::noteOffUI(int note)
{
    sendMidi(0x80, note & 0x7F, 0);
}

// message thread
void PluginEditor::pitchWheelUI(float value)
{
    const int i = static_cast<int>(value);
    // A bend is 14 bits, low seven first: the centre 8192 is sent as 0 and 64, and 10000 as 16 and
    // 78. The value has to lie within 0 to 16383, because 16384 would wrap round to 0.
    sendMidi(0xE0, i & 0x7F, (i >> 7) & 0x7F);
}

// message thread
void PluginEditor::modWheelUI(float value)
{
    const int i = static_cast<int>(value);
    // Controller 1 is the modulation wheel. The fraction is dropped and the value has to lie
    // within 0 to 127, as 128 would wrap to 0.
    sendMidi(0xB0, 1, i & 0x7F);
}

// Component. -----------------------------------------------------------------------------------------------

// message thread
void PluginEditor::paint(juce::Graphics& g)
{
    if (!firstPaintDone)
    {
        // The first frame already shows slot orders, pages and conditions.
        firstPaintDone = true;
        checkParametersToUpdate();
    }
    skin->drawBackground(g, getLocalBounds().toFloat());
}

// message thread
void PluginEditor::resized()
{
    // Kept in the processor, where the constructor of the next editor reads them. No child is
    // moved here, so dragging the window edge does not lay out everything at each step.
    processor.setEditorBounds(getBounds());
    schedule.noteResized();
}

// Timer and display refresh. -------------------------------------------------------------------------------

// message thread
void PluginEditor::timerCallback()
{
    checkUiThreadActions();

    auto& history = *processor.getCore().getHistoryManager();
    const bool canUndo = history.canUndo();
    const bool canRedo = history.canRedo();
    auto& presets = *processor.getCore().getPresetManager();
    // Anything that can be undone counts as a change to the preset. `stateLoaded` is raised before
    // checkPresetStatus runs below, so the asterisk follows within the same tick.
    if (presets.historyModified.load() != canUndo)
    {
        presets.historyModified.store(canUndo);
        presets.stateLoaded.store(true);
    }
    auto setAvailable = [](ButtonControl& button, bool available)
    {
        button.setActivity(available ? 1.0f : 0.0f);
        button.getButton().setEnabled(available);
    };
    // `undoAvailable` remembers the last state, so the undo button is touched only when it
    // changes; the redo button is set at every tick.
    if (header->undoAvailable != canUndo)
    {
        header->undoAvailable = canUndo;
        setAvailable(header->undoButton, canUndo);
    }
    setAvailable(header->redoButton, canRedo);

    checkPresetStatus(false);
    footer->hideExpiredTimedNotice();
}

// message thread
void PluginEditor::checkUiThreadActions()
{
    queues.runUiActions();
}

// message thread
void PluginEditor::checkPresetStatus(bool force)
{
    auto& presets = *processor.getCore().getPresetManager();
    if (!force && !presets.stateLoaded.load()) return;
    // Cleared first: a change reported while the name is written is shown at the next tick.
    presets.stateLoaded.store(false);
    // Either source is enough for the asterisk: the preset's own flag, or the undo history as
    // mirrored by the timer.
    const bool modified = presets.modified.load() || presets.historyModified.load();
    header->presetButton.setText((modified ? "*" : "") + fromModelText(presets.currentRecord.name));
}

// message thread
void PluginEditor::onDisplayRefresh(double t)
{
    // Layout and refresh are decided separately, so one frame may do both, one or neither.
    const auto frame = schedule.onFrame(t);
    if (frame.layOut)
    {
        layOutFrame();
        // Comes after the new bounds are set, because what was cached was drawn for the old ones.
        background->clearCache(false);
    }
    if (!frame.refresh) return;

    // Changes are applied before the controls are refreshed at the end, so a new value appears in
    // this frame and not the next.
    checkParametersToUpdate();
    // The queue is drained before `keyboard` is tested. With the operands swapped, an editor
    // without a keyboard would never empty it.
    if (queues.applyMidiEvents([this](const MidiEvent& event) { applyMidiEvent(event); }) &&
        keyboard != nullptr)
    {
        // Events were dropped, note-offs perhaps: no key stays shown held.
        for (int note = 0; note < Keyboard::kKeyCount; ++note)
            keyboard->keyboard->showNote(note, false);
    }
    refreshShowingControls(frame.dt);
}

// message thread
void PluginEditor::layOutFrame()
{
    // Comes first because the skin is built on this component, and the frame below is computed
    // from the skin.
    sizeReferenceComponent->setBounds(0, 0, getWidth(), getHeight());
    const auto frame = EditorFrame::compute(getWidth(), getHeight(), *skin, keyboard != nullptr);
    background->setBounds(frame.background);
    header->setBounds(frame.header);
    footer->setBounds(frame.footer);
    if (keyboard != nullptr) keyboard->setBounds(frame.keyboard);
    mainContainer->setBounds(frame.mainContainer);
    presetBrowser->setBounds(frame.presetBrowser);
    controlEditorManager->setBounds(frame.controlEditorManager);
}

// message thread
void PluginEditor::refreshShowingControls(double dt)
{
    // A control bound to several parameters stands in each of their lists and is refreshed once per list.
    // Shown as the cached renderers judge it: isShowing() would ask the X server about the window per control.
    for (auto& controls : controlFactory->parameterControls)
        for (auto* control : controls)
            if (control != nullptr && isShownOnDesktop(*control)) control->refresh(dt);
}

// message thread
void PluginEditor::applyMidiEvent(const MidiEvent& event)
{
    if (keyboard == nullptr) return;
    switch (event.type)
    {
    case MidiEvent::noteOn:
    case MidiEvent::noteOff:
        // Note-on and note-off share this call: the comparison is true only for note-on, so
        // note-off releases the key.
        keyboard->keyboard->showNote(event.note, event.type == MidiEvent::noteOn);
        break;
    case MidiEvent::pitchWheel:
        // Shown without notifying: the host's bend is not sent back as new MIDI.
        keyboard->wheels->pitchWheel->showValue(event.value);
        break;
    case MidiEvent::modWheel:
        keyboard->wheels->modWheel->showValue(event.value);
        break;
    default:
        break;
    }
}

// message thread
void PluginEditor::checkParametersToUpdate()
{
    // A true result means that reports were dropped. The resync runs after the surviving changes,
    // so the model's current values are applied last.
    if (queues.applyParameterChanges([this](const ParameterChangeData& change) { applyParameterChange(change); }))
        resyncParametersFromModel();

    auto& controls = controlFactory->parameterControls;
    queues.applyVisualizations(
        [&](Nullable<unsigned long> index, VisualizationSlots::Values& v)
        {
            // Indices outside the control table are skipped, as are empty ones.
            if (!index || *index >= controls.size()) return;
            // A copy: a control's call may change the tables.
            const auto bound = controls[*index];
            for (auto* control : bound)
                control->visualizableValueChanged(index, v.values.data(), v.count, v.displayMin, v.displayMax,
                                                  v.displayCentre);
        },
        [&](Nullable<unsigned long> index)
        {
            if (!index || *index >= controls.size()) return;
            const auto bound = controls[*index];
            for (auto* control : bound)
                control->visualizationEnded(index);
        });
}

// message thread
void PluginEditor::resyncParametersFromModel()
{
    auto& list = *processor.getCore().getParameterList();
    // One object is reused, and each assignment below rewrites all of its fields, so no text or
    // array carries over. The braces follow the field order of ParameterChangeData and must change
    // with it.
    ParameterChangeData change;
    // Covers the same parameter lists as queueCurrentState, but applies the values directly, so
    // they cannot be dropped by a full queue. Visualisations are not repeated.
    for (auto* array : list.stringArrayParameters)
    {
        change = {array->index, 0.0f, {}, array->values, false, ParameterChangeData::stringArrayChange};
        applyParameterChange(change);
    }
    for (auto* text : list.stringParameters)
    {
        change = {text->index, 0.0f, text->value, {}, false, ParameterChangeData::stringChange};
        applyParameterChange(change);
    }
    for (auto* parameter : list.parameters)
    {
        change = {parameter->index, parameter->getRawValue(), {}, {}, false, ParameterChangeData::floatChange};
        applyParameterChange(change);
    }
    for (auto* selector : list.extraParameters)
    {
        change = {selector->index, selector->getRawValue(), {}, {}, true, ParameterChangeData::floatChange};
        applyParameterChange(change);
    }
}

// message thread
void PluginEditor::applyParameterChange(const ParameterChangeData& change)
{
    if (!change.index) return;
    const auto index = *change.index;
    auto& factory = *controlFactory;
    auto& core = processor.getCore();
    // Returns a copy, empty for an index beyond the table, so the loops below stay valid if a
    // container's reaction alters the table.
    auto entryOf = [](std::vector<std::vector<UIContainer*>>& table, unsigned long i)
    { return i < table.size() ? table[i] : std::vector<UIContainer*>{}; };

    switch (change.type)
    {
    case ParameterChangeData::stringArrayChange:
    {
        std::vector<Nullable<unsigned long>> order;
        order.reserve(change.arrayValue.size());
        // The position in `order` is the slot, so an entry with an empty index is kept and does
        // not shift those after it.
        for (const auto& value : change.arrayValue)
            order.push_back(value.index);
        // A container can be listed under this index for another reason, such as a condition, so
        // the slot parameter is compared before the order is applied.
        for (auto* container : entryOf(factory.dependentContainers, index))
            if (container->description.slotParameter == change.index) container->applySlotOrder(order);
        stringArrayParameterChanged(change.index, change.arrayValue);
        break;
    }
    case ParameterChangeData::stringChange:
        stringParameterChanged(change.index, change.stringValue);
        break;
    case ParameterChangeData::floatChange:
        if (change.isPageSelector)
        {
            // A value of 1.6 shows page 2 and hides the others. A number that matches no page
            // hides them all.
            const long page = roundedChoice(change.value);
            for (auto* container : entryOf(factory.pagedContainers, index))
            {
                if (container->description.pages.empty() || container->pages.empty()) continue;
                for (std::size_t i = 0; i < container->pages.size(); ++i)
                    container->pages[i]->setVisible(static_cast<long>(i) == page);
            }
            // Leaves the switch case, so page selectors never reach parameterChanged.
            break;
        }
        for (auto* container : entryOf(factory.dependentContainers, index))
        {
            auto& description = container->description;
            // Conditions are evaluated against the core's current state, not against
            // `change.value`.
            if (description.activationConditions.isUsed)
                container->setIsActive(core.isConditionMet(description.activationConditions));
            if (description.visibilityConditions.isUsed)
            {
                container->setVisible(core.isConditionMet(description.visibilityConditions));
                container->repaint();
            }
            if (description.alternativeParameter == change.index && !description.alternatives.empty())
            {
                long choice = roundedChoice(change.value);
                // The choice is translated through the table when it lies inside it: with indices
                // {0, 0, 1}, choice 2 shows component 1. Outside the table it is used as it
                // stands, and one that matches no component hides them all.
                if (choice >= 0 && static_cast<std::size_t>(choice) < description.alternativeIndices.size())
                    choice = static_cast<long>(description.alternativeIndices[static_cast<std::size_t>(choice)]);
                for (std::size_t i = 0; i < container->alternativeComponents.size(); ++i)
                {
                    auto* node = container->alternativeComponents[i];
                    node->setVisible(static_cast<long>(i) == choice);
                    node->repaint();
                }
            }
        }
        // Called after the containers have been updated, so an override sees the new visibility;
        // it also runs when no container depends on the parameter.
        parameterChanged(change.index, change.value);
        break;
    default:
        break;
    }
}
} // namespace Korvel::UI
