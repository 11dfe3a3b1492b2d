#pragma once

#include "effect/ui/CascadeDotExchange.h"
#include "effect/ui/CascadeVisualizerHelper.h"
#include "effect/ui/HideWatcher.h"
#include "ui/controls/UIControl.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>

// The cascade display: the dry and the processed spectrum as 16 rows of 80 dots drawn with OpenGL (the
// newest analysis on top), and a touch surface that plays the cascade shifter: a press switches it on and
// sets the shift from the horizontal position, a drag follows, and the end of the touch (release, the
// display hidden or destroyed) switches it off and puts the shift back to 0. A touch is no change gesture.
//
// Binding slot 0 is the shift (a float host parameter), slot 1 its switch (a bool); a slot of another kind
// is left unplayed. Threads: message thread (refresh, mouse, init, resized); the OpenGL hooks on the
// render thread, which never takes the message-manager lock and reads only the dot exchange, the colours
// and the area the holder recorded.
class CascadeVisualizerControl : public Korvel::UI::UIControl
{
public:
    CascadeVisualizerControl();
    // Message thread. Ends a touch, then leaves the OpenGL context while still whole.
    ~CascadeVisualizerControl() override;

    // Message thread.
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    // Any button coming up ends a touch, also one the control base does not pass on.
    void mouseUp(const juce::MouseEvent& e) override;
    void resized() override;

    bool useOpenGL() const override { return true; }

    // Message thread, by the editor's refresh while the control is showing: advances the clocks by
    // `seconds` and computes a frame once a frame period has passed.
    void refresh(double seconds) override;

    // Message thread, before the first refresh. Not owned: the core's analyses outlive the editor.
    void setSpectra(const Korvel::DSP::Spectrogram::Output* dry, const Korvel::DSP::Spectrogram::Output* wet);

    CascadeVisualizerHelper& getModel() { return model; }
    bool isTouched() const { return touched; }
    double getPhase() const { return phase; }
    double getRippleTime() const { return rippleTime; }
    double getFrameClock() const { return frameClock; }
    juce::AudioParameterFloat* getShiftParameter() const { return shiftParameter; }
    juce::AudioParameterBool* getOnOffParameter() const { return onOffParameter; }

    // The colour of a dot as drawn: highlight, control or dim colour, with the row's alpha as a byte.
    juce::Colour colourOf(const CascadeVisualizerHelper::DrawingPoint& dot) const;
    static juce::Colour dimColourOf(juce::Colour controlColour);
    static juce::uint8 alphaByteOf(float alpha);
    // The shift for a horizontal position: -1 at the left edge to 1 at the right, times the range's end.
    float shiftFor(float x) const;

    static constexpr double framePeriod = 0.025;
    static constexpr int circleSegments = 8;
    static constexpr float segmentAngle = 0.7853982f;

protected:
    void init(Korvel::UI::Container& container, Korvel::DSP::ParametersData& data) override;
    void onColourChanged(juce::Colour& newColour) override;
    void onClickDown(const juce::MouseEvent& e) override;
    void onClickDrag(const juce::MouseEvent& e) override;
    void onClickUp(const juce::MouseEvent& e) override;

    // The control draws nothing in software: its area shows the OpenGL dots over what lies behind it.
    void drawInCache(juce::Graphics&, juce::Rectangle<float>) override {}
    void draw(juce::Graphics&) override {}

    // Render thread.
    void initOpenGL() override;
    void releaseOpenGL() override;
    void drawOpenGL() override;
    void paintMagnitudes();

private:
    // Switch off, shift to 0, no longer touched; nothing when no touch lasts.
    void endTouch();
    void setShift(float plainValue);
    void setOnOff(bool on);
    // The control's colours for the render thread.
    void publishColours();

    juce::AudioParameterFloat* shiftParameter = nullptr;
    juce::AudioParameterBool* onOffParameter = nullptr;
    CascadeVisualizerHelper model;
    double phase = 0.0;
    double rippleTime = -1.0;
    float lastWidth = 1.0f;
    double frameClock = 0.0;
    bool hovered = false;
    bool touched = false;
    juce::Colour highlightColour;

    CascadeDotExchange dots;
    std::atomic<juce::uint32> controlArgb{0};
    std::atomic<juce::uint32> highlightArgb{0};
    // Render thread only: between initOpenGL and releaseOpenGL.
    GLuint circleBuffer = 0;

    // Last: it calls back into the members above.
    HideWatcher hideWatcher;
};
