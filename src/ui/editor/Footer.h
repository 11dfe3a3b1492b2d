#pragma once

#include "ui/controls/SystemButtonControl.h"
#include "ui/controls/TitleLabel.h"
#include "ui/editor/WebsiteLinks.h"
#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace Korvel::UI
{
// The status strip along the editor's bottom edge: notices in three stacked labels (permanent, temporary
// in the permanent one's place, timed for five seconds), the update button that opens the download page
// once a newer version is announced, and the resize grip. Message thread only: notices from other threads
// come through the editor's action queue.
class Footer : public juce::Component, public SkinUser
{
public:
    enum NotificationVisibility
    {
        permanent = 0,
        temporary = 1,
        timed = 2
    };

    enum NotificationStyle
    {
        plain = 0,
        red = 1,
        green = 2
    };

    // Milliseconds of a monotonic clock: a change of the wall clock neither shortens nor stretches a notice.
    using Clock = std::function<std::int64_t()>;
    static std::int64_t steadyMilliseconds();

    static constexpr std::int64_t timedNoticeMilliseconds = 5000;

    explicit Footer(juce::String productIdentifier, WebsiteLinks links = WebsiteLinks(),
                    Clock clock = steadyMilliseconds);
    ~Footer() override;

    void displayNotification(juce::String text, NotificationVisibility visibility, NotificationStyle style);
    // Run by the editor's timer: a timed notice older than five seconds gives way to the permanent one.
    void hideExpiredTimedNotice();

    void paint(juce::Graphics& g) override;
    void resized() override;

    static juce::Colour colourOf(NotificationStyle style);

    SystemButtonControl updateButton;
    TitleLabel permanentLabel;
    TitleLabel temporaryLabel;
    TitleLabel timedLabel;
    // On `clock`; set so that the first check hides the timed label, which starts visible.
    std::int64_t timedNoticeStart;

private:
    // The size reference's 1.5-unit size, at least a pixel.
    float gripSize() const;

    Clock clock;
};
} // namespace Korvel::UI
