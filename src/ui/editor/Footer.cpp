/*
 * Shows status notices, an update button and the resize grip in the editor's bottom strip. Three
 * labels share one place, and displayNotification picks the one to write and adjusts which are
 * visible, with a timed notice taking precedence until hideExpiredTimedNotice finds it too old.
 * That check must be called regularly, since nothing here starts a timer.
 */
#include "ui/editor/Footer.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/Skin.h"

#include <chrono>

namespace Korvel::UI
{
namespace
{
const juce::String noticeName("Notification");
const juce::String updateText("Update");
} // namespace

std::int64_t Footer::steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// message thread
Footer::Footer(juce::String productIdentifier, WebsiteLinks links, Clock clockToUse)
    : permanentLabel(noticeName), temporaryLabel(noticeName), timedLabel(noticeName),
      clock(std::move(clockToUse))
{
    // Set in the body because clock is declared after this field and so is constructed later. The
    // start lies 5001 ms back, just over the limit.
    timedNoticeStart = clock() - timedNoticeMilliseconds - 1;

    setTitle("Plugin footer");
    setFocusContainerType(juce::Component::FocusContainerType::focusContainer);

    for (auto* label : {&temporaryLabel, &timedLabel, &permanentLabel})
    {
        label->setVisible(true);
        addChildComponent(label);
        addSkinUser(label);
        label->setWantsKeyboardFocus(true);
        // Notices are read out, unlike the captions labels usually are.
        label->setAccessible(true);
        label->setJustificationType(juce::Justification::centredLeft);
    }

    updateButton.setVisible(true);
    addChildComponent(updateButton);
    addSkinUser(&updateButton);
    updateButton.setText(updateText);
    updateButton.getButton().onClick = [links = std::move(links), productIdentifier]
    { links.openDownloadPage(productIdentifier); };
    // The button ends up hidden but already wired; resized reserves room for it only while it is
    // visible, so showing it needs a new layout.
    updateButton.setVisible(false);
    updateButton.setExplicitFocusOrder(2);
}

Footer::~Footer() = default;

// message thread
void Footer::displayNotification(juce::String text, NotificationVisibility visibility, NotificationStyle style)
{
    // While a timed notice shows, a permanent or temporary one still gets its text and colour
    // below, but its label is not brought up.
    const bool timedShowing = timedLabel.isVisible();
    TitleLabel* label = &permanentLabel;
    switch (visibility)
    {
    case permanent:
        if (!timedShowing)
        {
            permanentLabel.setVisible(true);
            temporaryLabel.setVisible(false);
        }
        break;
    case temporary:
        label = &temporaryLabel;
        permanentLabel.setVisible(false);
        if (!timedShowing)
            temporaryLabel.setVisible(true);
        break;
    case timed:
        label = &timedLabel;
        // A new timed notice restarts the five seconds, even when one is already showing.
        timedNoticeStart = clock();
        timedLabel.setVisible(true);
        temporaryLabel.setVisible(false);
        permanentLabel.setVisible(false);
        break;
    }
    label->setColour(juce::Label::textColourId, colourOf(style));
    label->setText(text, juce::dontSendNotification);
}

// message thread
void Footer::hideExpiredTimedNotice()
{
    // At exactly 5000 ms the notice stays; at 5001 it goes.
    if (!timedLabel.isVisible() || clock() - timedNoticeStart <= timedNoticeMilliseconds)
        return;
    timedLabel.setVisible(false);
    permanentLabel.setVisible(true);
}

juce::Colour Footer::colourOf(NotificationStyle style)
{
    switch (style)
    {
    case plain: return toJuceColour(Colors::text);
    case red: return toJuceColour(Colors::red);
    case green: return toJuceColour(Colors::green);
    }
    return juce::Colours::black;
}

float Footer::gripSize() const
{
    // Without a skin or a size reference, layout and painting both use one pixel.
    const auto* reference = skin != nullptr ? skin->getSizeReference() : nullptr;
    return reference != nullptr ? reference->scaledAtLeastOne(reference->border) : 1.0f;
}

// message thread
void Footer::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto e = gripSize();
    const auto buttonWidth = 0.15f * static_cast<float>(width);
    const int shown = updateButton.isVisible() ? 1 : 0;

    // The labels leave 3e for the grip and e as a gap. With width 600 and e 2 they get 592, or 502
    // beside a 90-wide button that starts at 510.
    const auto labelWidth = width - static_cast<int>(3.0f * e + e + static_cast<float>(shown) * buttonWidth);
    for (auto* label : {&permanentLabel, &temporaryLabel, &timedLabel})
        label->setBounds(0, 0, labelWidth, height);

    if (shown == 1)
        updateButton.setBounds(width - static_cast<int>(buttonWidth), 0, static_cast<int>(buttonWidth), height);
}

// message thread
void Footer::paint(juce::Graphics& g)
{
    const auto s = gripSize();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());

    juce::Path grip;
    // Each line cuts the bottom-right corner diagonally; with s 2 the longest runs from 6 pixels
    // left of the corner to 6 above it.
    for (const float k : {3.0f, 2.0f, 1.0f})
    {
        grip.startNewSubPath(w - k * s, h);
        grip.lineTo(w, h - k * s);
    }
    g.setColour(toJuceColour(Colors::lightGrey));
    g.strokePath(grip, juce::PathStrokeType(s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace Korvel::UI
