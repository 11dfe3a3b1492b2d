#include "ui/render/CachedRenderer.h"

#include "ui/render/OpenGLContextHolder.h"
#include "ui/skin/Skin.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Korvel::UI
{
namespace
{
// A logical length times the physical scale, truncated toward zero as the image size is; 0 for what is
// not a size (negative, NaN), the largest int for what does not fit.
int toPixels(int logical, float scale)
{
    const float pixels = static_cast<float>(logical) * scale;
    if (!(pixels > 0.0f))
        return 0;
    if (pixels >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(pixels);
}

// An ancestor's pixel offset, truncated toward zero; out-of-range offsets only move the copy off the image.
int toOffset(float pixels)
{
    constexpr float limit = 1.0e9f;
    if (std::isnan(pixels))
        return 0;
    return static_cast<int>(std::clamp(pixels, -limit, limit));
}

// Sets the size reference's pixel scale for the drawing into the cache, and puts 1 back afterwards.
class ScopedPixelScale
{
public:
    ScopedPixelScale(Skin* skin, float scale)
        : reference(skin != nullptr ? skin->getSizeReference() : nullptr)
    {
        if (reference != nullptr)
            reference->pixelScale = scale;
    }

    ~ScopedPixelScale()
    {
        if (reference != nullptr)
            reference->pixelScale = 1.0f;
    }

    ScopedPixelScale(const ScopedPixelScale&) = delete;
    ScopedPixelScale& operator=(const ScopedPixelScale&) = delete;

private:
    SizeReference* reference;
};
} // namespace

CachedRenderer::CachedRenderer()
{
    // The image covers the whole area unless a subclass says otherwise in its own constructor.
    setOpaque(true);
}

CachedRenderer::~CachedRenderer()
{
    // The client should have left in its most-derived destructor. If it did not, leave now, before the
    // component base tells the holder: the closing pass then reaches this base, whose parts are still whole.
    jassert(!isOpenGLClient);
    leaveOpenGLContext();
    // The texture goes here only if its context is current on this thread; otherwise with the context.
}

void CachedRenderer::addCachedRenderer(CachedRenderer* child)
{
    if (child == nullptr)
        return;

    childRenderers.push_back(child);
    child->parentRenderer = this;
    child->setOpenGlContextHolder(openGLContextHolder);
}

void CachedRenderer::setOpenGlContextHolder(OpenGLContextHolder* holder)
{
    if (holder == nullptr || openGLContextHolder != nullptr)
        return;

    openGLContextHolder = holder;

    for (auto* child : childRenderers)
        child->setOpenGlContextHolder(holder);

    if (useOpenGL())
        isOpenGLClient = holder->addClient(*this) || isOpenGLClient;
}

void CachedRenderer::leaveOpenGLContext()
{
    if (!isOpenGLClient)
        return;

    isOpenGLClient = false;

    if (openGLContextHolder != nullptr)
        openGLContextHolder->removeClient(*this);
}

void CachedRenderer::clearCache(bool force)
{
    // Sizes compare in logical units: at any scale but 1 an unforced clear drops the image, and at 1 an
    // opaque component of unchanged size keeps it and draws over it.
    const bool sizeChanged =
        cachedImage.isValid() && (cachedImage.getWidth() != getWidth() || cachedImage.getHeight() != getHeight());

    if (force || !isOpaque() || sizeChanged)
    {
        cachedImage = {};
        dropOfferedTexture();
    }

    // Their images hold copies of this component's pixels.
    for (auto* child : childRenderers)
        child->clearCache(false);

    needsRedraw = true;
}

void CachedRenderer::paint(juce::Graphics& g)
{
    if (hasBeenPainted && !isDisplayed())
        return;

    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (!(scale == physicalScale))
    {
        physicalScale = scale;
        clearCache(true);
    }

    if (needsRedraw && (useCache() || useOpenGL()))
        redrawCache();

    if (!useOpenGL())
    {
        const auto area = getBounds().toFloat();

        if (!isOpaque())
            processClipping(g, area);

        if (useCache())
        {
            if (cachedImage.isValid())
                g.drawImage(cachedImage, 0, 0, getWidth(), getHeight(), 0, 0, cachedImage.getWidth(),
                            cachedImage.getHeight());
        }
        else
        {
            drawInCache(g, area);
        }
    }

    draw(g);
    hasBeenPainted = true;
}

void CachedRenderer::redrawCache()
{
    const ScopedPixelScale pixelScale(skin, physicalScale);

    if (!cachedImage.isValid())
    {
        const int width = toPixels(getWidth(), physicalScale);
        const int height = toPixels(getHeight(), physicalScale);

        // No image of no pixels: nothing is drawn, and the mark stays for when the component has a size.
        if (width <= 0 || height <= 0)
            return;

        cachedImage = juce::Image(juce::Image::ARGB, width, height, true, juce::NativeImageType());
    }

    const int width = cachedImage.getWidth();
    const int height = cachedImage.getHeight();
    const juce::Rectangle<float> area(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));

    {
        juce::Graphics imageGraphics(cachedImage);

        if (isOpaque())
            imageGraphics.fillAll(juce::Colours::black);

        // The ancestor's pixels under this component, one to one.
        for (auto* ancestor = parentRenderer; ancestor != nullptr; ancestor = ancestor->parentRenderer)
        {
            if (!ancestor->cachedImage.isValid())
                continue;

            // The whole ancestor image moved by its origin in this component, so that its pixel
            // (trunc(-x s), trunc(-y s)) lands on (0, 0). Drawing a clipped source rectangle instead would
            // shift the copy for a component reaching past the ancestor's top or left edge.
            const auto origin = getLocalPoint(ancestor, juce::Point<float>());
            imageGraphics.drawImageAt(ancestor->cachedImage, -toOffset(-origin.x * physicalScale),
                                      -toOffset(-origin.y * physicalScale));
            break;
        }

        if (!isOpaque())
            processClipping(imageGraphics, area);

        drawInCache(imageGraphics, area);
    }

    needsRedraw = false;

    if (useOpenGL())
        offerTexture();
}

void CachedRenderer::offerTexture()
{
    auto copy = cachedImage.createCopy();
    const std::lock_guard<std::mutex> lock(textureSlotLock);
    textureSlotImage = std::move(copy);
    textureNeedsUpload = true;
}

void CachedRenderer::dropOfferedTexture()
{
    juce::Image dropped; // freed after the lock is released
    const std::lock_guard<std::mutex> lock(textureSlotLock);
    dropped = std::exchange(textureSlotImage, juce::Image());
}

void CachedRenderer::newOpenGLContextCreated()
{
    initOpenGL();
}

void CachedRenderer::renderOpenGL()
{
    juce::Image upload;
    bool uploadNeeded = false;
    {
        const std::lock_guard<std::mutex> lock(textureSlotLock);
        uploadNeeded = std::exchange(textureNeedsUpload, false);
        if (uploadNeeded)
            upload = std::exchange(textureSlotImage, juce::Image());
    }

    if (uploadNeeded && upload.isValid())
    {
        texture.release();
        textureSource = std::move(upload);
        texture.loadImage(textureSource);
    }
    else if (texture.getTextureID() == 0 && textureSource.isValid())
    {
        // Set up again after a close (hidden and shown, a new context): the look has not changed, so
        // nothing new is offered, and the image last shown goes up again.
        texture.loadImage(textureSource);
    }

    // In logical units: the holder's viewport maps them onto this component's physical pixels. Before the
    // first upload there is nothing to show.
    const auto area = openGLArea.withZeroOrigin();

    if (openGLContextHolder != nullptr && texture.getTextureID() != 0 && !area.isEmpty())
    {
        texture.bind();
        openGLContextHolder->getContext().copyTexture(area, area, area.getWidth(), area.getHeight(), false);
        texture.unbind();
    }

    drawOpenGL();
}

void CachedRenderer::openGLContextClosing()
{
    texture.release();
    releaseOpenGL();
}
} // namespace Korvel::UI
