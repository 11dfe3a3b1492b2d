/*
 * Shows the cascade of dots and lets a touch on it play the frequency shift. Mouse handlers write
 * the touch to the host parameters and to the model; refresh advances the animation clocks, has
 * the model compute a frame and publishes its dots. The OpenGL methods run on the render thread
 * and draw the latest published dots as scaled copies of one circle. The two threads share just
 * the dot exchange and two atomic colours, so drawing code must not read the model or the colour
 * members directly.
 */
#include "effect/ui/CascadeVisualizerControl.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A host value is changed only when it differs by more than this, absolutely and relatively.
bool differs(float current, float target)
{
    // Infinities of the same sign count as equal, while a NaN on either side counts as different.
    if (!std::isfinite(current) || !std::isfinite(target)) return !(current == target);
    const float difference = std::abs(current - target);
    // The first test settles values around zero, where the relative limit vanishes. Near 440 the
    // relative limit is about 0.00005, so a rounding step from the host's 0 to 1 conversion is not
    // sent back as a change.
    return difference > std::numeric_limits<float>::min() &&
           difference > std::numeric_limits<float>::epsilon() * std::max(std::abs(current), std::abs(target));
}
} // namespace

CascadeVisualizerControl::CascadeVisualizerControl()
    : highlightColour(Korvel::UI::toJuceColour(Korvel::UI::Colors::white)),
      hideWatcher(*this, [this] { endTouch(); })
{
    // The value editor never opens over the display: a right click is no touch either.
    editorMode = editorNever;
    // Gives the render thread valid colours before any colour change has happened.
    publishColours();
}

CascadeVisualizerControl::~CascadeVisualizerControl()
{
    // Closing the editor mid-touch must not leave the shifter playing.
    endTouch();
    // Called in the body, while the dots and the circle buffer that drawing uses still exist.
    leaveOpenGLContext();
}

// Entry 0 must be the float shift and entry 1 the on/off switch. A missing entry or another
// parameter type leaves the pointer null, and the setters then skip the host.
void CascadeVisualizerControl::init(Korvel::UI::Container&, Korvel::DSP::ParametersData& data)
{
    const auto* shift = data.getParameterData(0, 0ul);
    const auto* onOff = data.getParameterData(0, 1ul);
    shiftParameter =
        shift != nullptr ? dynamic_cast<juce::AudioParameterFloat*>(shift->audioParameter) : nullptr;
    onOffParameter =
        onOff != nullptr ? dynamic_cast<juce::AudioParameterBool*>(onOff->audioParameter) : nullptr;
}

void CascadeVisualizerControl::setSpectra(const Korvel::DSP::Spectrogram::Output* dry,
                                          const Korvel::DSP::Spectrogram::Output* wet)
{
    model.setSpectra(dry, wet);
}

void CascadeVisualizerControl::onColourChanged(juce::Colour&)
{
    publishColours();
}

// Each colour is packed into one atomic word, so the render thread cannot see half of a change.
// Relaxed order is enough because no other data depends on these words.
void CascadeVisualizerControl::publishColours()
{
    controlArgb.store(colour.getARGB(), std::memory_order_relaxed);
    highlightArgb.store(highlightColour.getARGB(), std::memory_order_relaxed);
}

void CascadeVisualizerControl::refresh(double seconds)
{
    // The ripple turns faster the further right the touch is.
    phase += (static_cast<double>(model.touchX) * 1.5 / static_cast<double>(lastWidth) + 0.8) * seconds;
    // Keeps just the fraction of a turn, so the phase does not lose precision as the display runs
    // on. At the left edge it gains 0.8 turns a second, at the right edge 2.3.
    phase -= std::trunc(phase);

    // A click sets rippleTime to 0, it counts up for one second, and -1 then marks it as idle.
    if (rippleTime >= 0.0)
    {
        rippleTime += seconds;
        if (rippleTime >= 1.0) rippleTime = -1.0;
    }

    // At most one frame per call; the excess time is dropped.
    frameClock += seconds;
    if (frameClock < framePeriod) return;
    frameClock = 0.0;

    CascadeVisualizerHelper::FrameInput input;
    input.width = static_cast<float>(getWidth());
    input.height = static_cast<float>(getHeight());
    input.touched = touched;
    input.hovered = hovered;
    // The absolute value maps the idle -1 to 1, the same amount a ripple reaches at its end, so
    // finishing causes no jump.
    input.rippleAmount = static_cast<float>(std::abs(rippleTime));
    input.phase = phase;
    // Without a computed frame the last published dots stay on screen and lastWidth keeps its
    // value.
    if (!model.computeFrame(input)) return;

    lastWidth = input.width;
    // The result can be ignored: if the render thread still holds the frame to be written, this
    // one is dropped and a later one replaces it.
    dots.publish(model.points);
}

void CascadeVisualizerControl::resized()
{
    model.resetSmoothing();
}

float CascadeVisualizerControl::shiftFor(float x) const
{
    if (shiftParameter == nullptr) return 0.0f;
    const float width = static_cast<float>(getWidth());
    if (!(width > 0.0f)) return 0.0f;
    // The centre is no shift and the edges are full shift. At a width of 400, x = 300 gives 0.5,
    // half of the range's end, and x = 0 gives -1. A drag beyond the edge is clamped.
    const float position = std::clamp((x - width / 2.0f) * 2.0f / width, -1.0f, 1.0f);
    return position * shiftParameter->range.end;
}

void CascadeVisualizerControl::setShift(float plainValue)
{
    if (shiftParameter == nullptr || !differs(shiftParameter->get(), plainValue)) return;
    // The host takes values from 0 to 1, so the plain shift is converted first. Unchanged values
    // return above and send no notification.
    shiftParameter->setValueNotifyingHost(shiftParameter->convertTo0to1(plainValue));
}

void CascadeVisualizerControl::setOnOff(bool on)
{
    if (onOffParameter == nullptr || onOffParameter->get() == on) return;
    onOffParameter->setValueNotifyingHost(on ? 1.0f : 0.0f);
}

void CascadeVisualizerControl::onClickDown(const juce::MouseEvent& e)
{
    touched = true;
    setOnOff(true);
    setShift(shiftFor(static_cast<float>(e.x)));
    // The hover point follows the touch, since JUCE sends drags instead of moves while a button is
    // down.
    model.touchX = model.hoverX = static_cast<float>(e.x);
    model.touchY = model.hoverY = static_cast<float>(e.y);
    rippleTime = 0.0;
    repaint();
}

void CascadeVisualizerControl::onClickDrag(const juce::MouseEvent& e)
{
    // The touch may have ended while the button is still down, for instance through hideWatcher;
    // later drags must not move the shift again.
    if (!touched) return;
    setShift(shiftFor(static_cast<float>(e.x)));
    model.touchX = model.hoverX = static_cast<float>(e.x);
    model.touchY = model.hoverY = static_cast<float>(e.y);
    repaint();
}

void CascadeVisualizerControl::onClickUp(const juce::MouseEvent&)
{
    endTouch();
    repaint();
}

void CascadeVisualizerControl::mouseUp(const juce::MouseEvent& e)
{
    Korvel::UI::UIControl::mouseUp(e);
    // Ends the touch whatever the base handler did with the event. If onClickUp has already ended
    // it, this call does nothing.
    endTouch();
}

void CascadeVisualizerControl::endTouch()
{
    if (!touched) return;
    // Cleared before the parameters are written, so a repeated or nested call returns at once.
    // Release, hiding and destruction can all lead here for the same touch.
    touched = false;
    setOnOff(false);
    setShift(0.0f);
}

void CascadeVisualizerControl::mouseEnter(const juce::MouseEvent& e)
{
    hovered = true;
    model.hoverX = static_cast<float>(e.x);
    model.hoverY = static_cast<float>(e.y);
    repaint();
}

void CascadeVisualizerControl::mouseMove(const juce::MouseEvent& e)
{
    model.hoverX = static_cast<float>(e.x);
    model.hoverY = static_cast<float>(e.y);
    repaint();
}

void CascadeVisualizerControl::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

juce::Colour CascadeVisualizerControl::dimColourOf(juce::Colour c)
{
    // The product is computed as int, so it cannot overflow a byte: 255 gives 170 and 200 gives
    // 133.
    const auto third = [](juce::uint8 v) { return static_cast<juce::uint8>(v * 2 / 3); };
    return juce::Colour(third(c.getRed()), third(c.getGreen()), third(c.getBlue()), c.getAlpha());
}

juce::uint8 CascadeVisualizerControl::alphaByteOf(float alpha)
{
    // Written as a negation so that NaN also gives 0. The limits come before the conversion, and
    // values between are rounded: 0.5 gives 128.
    if (!(alpha > 0.0f)) return 0;
    if (alpha >= 1.0f) return 255;
    return static_cast<juce::uint8>(std::lround(alpha * 255.0f));
}

juce::Colour CascadeVisualizerControl::colourOf(const CascadeVisualizerHelper::DrawingPoint& dot) const
{
    const juce::Colour control(controlArgb.load(std::memory_order_relaxed));
    const bool lit = dot.brightness > 0.0f;
    // An unlit dot takes the dimmed control colour even when it is highlighted. The alpha of the
    // chosen colour is then replaced by the dot's own.
    const auto base = !lit              ? dimColourOf(control)
                      : dot.highlighted ? juce::Colour(highlightArgb.load(std::memory_order_relaxed))
                                        : control;
    return base.withAlpha(alphaByteOf(dot.alpha));
}

void CascadeVisualizerControl::initOpenGL()
{
    // render
    using namespace juce::gl;
    GLfloat outline[(circleSegments + 1) * 2];
    // Points on a circle of radius 1 around the origin, which each dot later scales and moves. The
    // loop includes k = circleSegments, hence the array's extra point.
    for (int k = 0; k <= circleSegments; ++k)
    {
        outline[2 * k] = std::cos(static_cast<float>(k) * segmentAngle);
        outline[2 * k + 1] = std::sin(static_cast<float>(k) * segmentAngle);
    }
    glGenBuffers(1, &circleBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, circleBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(outline), outline, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void CascadeVisualizerControl::releaseOpenGL()
{
    // render
    using namespace juce::gl;
    if (circleBuffer != 0) glDeleteBuffers(1, &circleBuffer);
    // Zero marks the buffer as gone: drawOpenGL then returns early and a second release deletes
    // nothing.
    circleBuffer = 0;
}

void CascadeVisualizerControl::drawOpenGL()
{
    // render
    using namespace juce::gl;
    const auto area = getOpenGLArea();
    const auto width = static_cast<float>(area.getWidth());
    const auto height = static_cast<float>(area.getHeight());
    if (circleBuffer == 0 || !(width > 0.0f && height > 0.0f)) return;

    // The context's own drawing leaves no program bound; the dots use the fixed-function pipeline.
    glEnable(GL_MULTISAMPLE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Bottom is the height and top is 0, so y grows downwards from the top left corner as in JUCE
    // components.
    glOrtho(0.0, static_cast<double>(width), static_cast<double>(height), 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    paintMagnitudes();

    // Each matrix mode has its own stack, so the mode is selected before its pop. Both saved
    // matrices come back for whatever draws next.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void CascadeVisualizerControl::paintMagnitudes()
{
    // render
    using namespace juce::gl;
    glBindBuffer(GL_ARRAY_BUFFER, circleBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    // With a buffer bound, the null pointer means offset 0 in that buffer, so the bind has to come
    // first.
    glVertexPointer(2, GL_FLOAT, 0, nullptr);

    // The frame is valid until endRead. While it is held, publish can refuse a new frame, so
    // nothing slow belongs in between.
    const auto* frame = dots.beginRead();
    for (unsigned long r = 0; r < CascadeDotExchange::kRows; ++r)
    {
        const auto* row = frame + r * CascadeDotExchange::kColumns;
        for (unsigned long c = 0; c < CascadeDotExchange::kColumns; ++c)
        {
            const auto& dot = row[c];
            const auto colour = colourOf(dot);
            glColor4f(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(),
                      static_cast<float>(colour.getAlpha()) / 255.0f);
            glPushMatrix();
            // Translate comes before scale so that the radius does not scale the position. For a
            // dot at (10, 20) with radius 3, outline point (1, 0) lands on (13, 20).
            glTranslatef(dot.x, dot.y, 0.0f);
            glScalef(dot.radius, dot.radius, 1.0f);
            glDrawArrays(GL_TRIANGLE_FAN, 0, circleSegments + 1);
            glPopMatrix();
        }
    }
    dots.endRead();

    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
