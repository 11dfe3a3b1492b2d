#pragma once

#include "ui/render/ShownOnDesktop.h"
#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <mutex>

namespace Korvel::UI
{
class OpenGLContextHolder;

// Base of the editor's drawing components. A component draws its look once into an image at the display's
// physical pixel scale, starting from the pixels its nearest cached ancestor holds under it, and then only
// copies that image on each paint until `clearCache` marks it. A component that uses OpenGL hands the image
// to the editor's shared context as a texture instead and may add OpenGL drawing of its own.
//
// Threads: linking, skin changes and `clearCache` on the message thread; `paint` and its drawing hooks under
// the message-manager lock (on the message thread, or on the OpenGL render thread for everything under the
// background); the OpenGL hooks on the render thread, called by the holder, often without that lock.
class CachedRenderer : public juce::Component, public juce::OpenGLRenderer, public SkinUser
{
public:
    CachedRenderer();
    ~CachedRenderer() override;

    // Message thread. Links a cached child (not owned, not added as a component child: the caller does that,
    // and the two trees must agree) and hands it the OpenGL holder.
    void addCachedRenderer(CachedRenderer* child);
    // Message thread. A component takes its holder once; an OpenGL component becomes one of its clients.
    void setOpenGlContextHolder(OpenGLContextHolder* holder);
    // Message thread.
    OpenGLContextHolder* getOpenGlContextHolder() const { return openGLContextHolder; }

    // Message thread. Marks this component and every cached descendant for redrawing; drops the image when
    // forced, when the component is not opaque, or when its size no longer matches. Does not repaint.
    void clearCache(bool force);

    // Under the message-manager lock.
    void paint(juce::Graphics& g) override;

    // Render thread, from the holder: the viewport and scissor are set to this component's rectangle.
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    // Any thread; fixed for the component's life.
    virtual bool useCache() const { return true; }
    virtual bool useOpenGL() const { return false; }

    // Under the message-manager lock. Whether a paint may skip this component (and, for an OpenGL client,
    // whether a frame draws it): visible in a window, minimised or not (asking costs a round trip to the
    // window system per component and paint). A seam: tests without a window override it.
    virtual bool isDisplayed() const { return isShownOnDesktop(*this); }

    // Under the message-manager lock.
    const juce::Image& getCachedImage() const { return cachedImage; }
    bool isMarkedForRedraw() const { return needsRedraw; }
    float getPhysicalScale() const { return physicalScale; }

    // Render thread, during `renderOpenGL` and `drawOpenGL`: this component's size in logical units for the
    // frame, as the message thread last recorded it (never read from the component on this thread).
    juce::Rectangle<int> getOpenGLArea() const { return openGLArea; }

protected:
    // Render thread, while the context is current.
    virtual void initOpenGL() {}
    virtual void releaseOpenGL() {}
    virtual void drawOpenGL() {}

    // Under the message-manager lock. `area` is the whole image in physical pixels when drawing into the
    // cache, or the bounds in the parent at the logical scale when drawing straight into the paint graphics.
    virtual void processClipping(juce::Graphics& g, juce::Rectangle<float> area) {}
    virtual void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) {}
    // Drawn on top of the image on every paint, never cached (visualised values).
    virtual void draw(juce::Graphics& g) {}

    void onSkinChanged() override { clearCache(true); }

    // Message thread. An OpenGL client calls this first in its most-derived destructor: the holder closes it
    // on the render thread while it is still whole, and never calls it again.
    void leaveOpenGLContext();

private:
    friend class OpenGLContextHolder;

    void redrawCache();
    const juce::Image* findAncestorImage() const;
    // Hands a copy of the finished image to the render thread.
    void offerTexture();
    void dropOfferedTexture();

    CachedRenderer* parentRenderer = nullptr;
    // Never shrinks: children are linked once and die with this component's subtree.
    std::vector<CachedRenderer*> childRenderers;
    juce::Image cachedImage;
    bool needsRedraw = true;
    OpenGLContextHolder* openGLContextHolder = nullptr;
    // Set while the holder lists this component as a client; cleared by either side's teardown.
    bool isOpenGLClient = false;
    float physicalScale = 1.0f;
    bool hasBeenPainted = false;

    // The hand-over to the render thread: `paint` leaves a copy with its own pixels, a clear that drops the
    // image takes it back, `renderOpenGL` takes it and uploads outside the lock. A set flag with no image
    // keeps the old texture.
    std::mutex textureSlotLock;
    juce::Image textureSlotImage;
    bool textureNeedsUpload = false;

    // Render thread only. The texture goes with each close of the context; its source stays for the next
    // set-up.
    juce::OpenGLTexture texture;
    juce::Image textureSource;
    juce::Rectangle<int> openGLArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CachedRenderer)
};
} // namespace Korvel::UI
