#pragma once

#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
// A panel drawn like a dropdown's menu, shown by the preset browser over its veil. Keeps the veil (not
// owned) so that every way of closing hides both. Message thread only.
class Dialog : public juce::Component, public SkinUser
{
public:
    explicit Dialog(juce::Component* veil);

    void paint(juce::Graphics& g) override;

    juce::Component* getVeil() const { return veil; }

protected:
    // The sizes both dialogs lay out with.
    struct Metrics
    {
        int inset = 1;                   // i: the margin, truncated
        float margin = 1.f;              // m
        int width = 0;                   // W'
        int height = 0;                  // H'
        int centreX = 0;                 // cx
        int centreY = 0;                 // cy
        float buttonWidth = 0.0f;        // bw
        float pageSelectorHeight = 0.0f; // P
        float sectionTitleHeight = 0.0f; // S
    };
    Metrics metrics() const;

    // Hides the veil, then the dialog.
    void close();

    juce::Component* veil;
};
} // namespace Korvel::UI
