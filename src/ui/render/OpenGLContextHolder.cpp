#include "ui/render/OpenGLContextHolder.h"

#include "ui/render/CachedRenderer.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace Korvel::UI
{
namespace
{
constexpr int kMinInt = std::numeric_limits<int>::min();
constexpr int kMaxInt = std::numeric_limits<int>::max();
// 2^31 exactly, as a float; every float at or above it is out of an int's range, and so is every float
// below its negative.
constexpr float kIntRange = 2147483648.0f;

// A rounded float as an int, saturated at both ends; NaN counts as 0.
int saturate(float rounded)
{
    if (std::isnan(rounded))
        return 0;
    if (rounded >= kIntRange)
        return kMaxInt;
    if (rounded < -kIntRange)
        return kMinInt;
    return static_cast<int>(rounded);
}

int saturate(std::int64_t value)
{
    if (value > kMaxInt)
        return kMaxInt;
    if (value < kMinInt)
        return kMinInt;
    return static_cast<int>(value);
}

int floorToInt(float value)
{
    return saturate(std::floor(value));
}

int ceilToInt(float value)
{
    return saturate(std::ceil(value));
}
} // namespace

const juce::Colour OpenGLContextHolder::backgroundColour = juce::Colours::black;

// Keeps a client's record current while the client or any ancestor moves, resizes, shows or hides, so the
// render thread never reads the component tree. Message thread.
class OpenGLContextHolder::ClientWatcher : public juce::ComponentMovementWatcher
{
public:
    ClientWatcher(OpenGLContextHolder& owner, CachedRenderer& watched)
        : juce::ComponentMovementWatcher(&watched), holder(owner), client(watched)
    {
    }

    void componentMovedOrResized(bool, bool) override { holder.updateGeometry(client); }
    void componentPeerChanged() override { holder.updateGeometry(client); }
    void componentVisibilityChanged() override { holder.updateGeometry(client); }

    // Every visibility change of the client or an ancestor, not only those that change `isShowing()`.
    void componentVisibilityChanged(juce::Component& component) override
    {
        juce::ComponentMovementWatcher::componentVisibilityChanged(component);
        holder.updateGeometry(client);
    }

    using juce::ComponentMovementWatcher::componentMovedOrResized;

private:
    OpenGLContextHolder& holder;
    CachedRenderer& client;
};

OpenGLContextHolder::OpenGLContextHolder(juce::Component& top) : topComponent(top)
{
    topHeight = topComponent.getHeight();
    topComponent.addComponentListener(this);

    juce::OpenGLPixelFormat pixelFormat(8, 8, 16, 0);
    pixelFormat.multisamplingLevel = 4;

    // Every cached renderer's image becomes a texture of the context's image cache. Its default, 8 M (JUCE
    // counts pixels there, whatever the parameter's name), is overflowed by an editor's images at twice
    // 1200 x 640, and an overflowing cache uploads images again on every repaint.
    context.setImageCacheSize(kImageCachePixels);
    context.setMultisamplingEnabled(true);
    context.setPixelFormat(pixelFormat);
    context.setRenderer(this);
    context.setContinuousRepainting(true);
    context.setComponentPaintingEnabled(true);
    context.attachTo(topComponent);
}

OpenGLContextHolder::~OpenGLContextHolder()
{
    // The closing pass closes every client that is set up while all of them are still whole.
    context.detach();

    {
        const juce::ScopedLock listLock(clients.getLock());

        for (auto& client : clients)
        {
            if (client.component == nullptr)
                continue;

            client.component->removeComponentListener(this);
            client.renderer->isOpenGLClient = false;
            client.renderer->openGLContextHolder = nullptr;
        }

        clients.clear();
    }

    watchers.clear();
    topComponent.removeComponentListener(this);
}

bool OpenGLContextHolder::addClient(CachedRenderer& client)
{
    {
        const juce::ScopedLock listLock(clients.getLock());

        if (findClientIndex(&client) >= 0)
            return false;

        Client record;
        record.component = &client;
        record.renderer = &client;
        // Only the place counts here; the visibility callbacks refine it.
        record.isActive = topComponent.isParentOf(&client) ? 1 : 0;
        clients.add(record);
    }

    client.addComponentListener(this);
    watchers[&client] = std::make_unique<ClientWatcher>(*this, client);
    updateGeometry(client);
    return true;
}

void OpenGLContextHolder::removeClient(CachedRenderer& client)
{
    {
        const juce::ScopedLock listLock(clients.getLock());
        const int index = findClientIndex(&client);

        if (index < 0)
            return;

        const juce::ScopedLock stateLock(renderLock);
        clients.getReference(index).isActive = 0;
    }

    client.removeComponentListener(this);
    watchers.erase(&client);

    // A pass on the render thread closes the client now, while it is whole; once it has run, no frame
    // draws it again. The holder's locks are free while the message thread waits.
    if (contextLive.load())
    {
        if (juce::OpenGLContext::getCurrentContext() == &context)
            checkComponents(false, false);
        else
            context.executeOnGLThread([this](juce::OpenGLContext&) { checkComponents(false, false); }, true);
    }

    const juce::ScopedLock listLock(clients.getLock());
    const int index = findClientIndex(&client);

    if (index >= 0)
        clients.remove(index);
}

void OpenGLContextHolder::stopListeningToClients()
{
    const juce::ScopedLock listLock(clients.getLock());
    for (auto& client : clients)
        if (client.component != nullptr)
            client.component->removeComponentListener(this);
}

bool OpenGLContextHolder::hasClient(const juce::Component& component) const
{
    return findClientIndex(&component) >= 0;
}

int OpenGLContextHolder::getNumClients() const
{
    return clients.size();
}

int OpenGLContextHolder::findClientIndex(const juce::Component* component) const
{
    const juce::ScopedLock listLock(clients.getLock());

    for (int i = 0; i < clients.size(); ++i)
        if (clients.getReference(i).component == component)
            return i;

    return -1;
}

void OpenGLContextHolder::componentVisibilityChanged(juce::Component& component)
{
    updateActive(component);
}

void OpenGLContextHolder::componentParentHierarchyChanged(juce::Component& component)
{
    updateActive(component);
}

void OpenGLContextHolder::componentMovedOrResized(juce::Component& component, bool, bool)
{
    if (&component != &topComponent)
        return;

    const juce::ScopedLock listLock(clients.getLock());
    topHeight = component.getHeight();
}

void OpenGLContextHolder::componentBeingDeleted(juce::Component& component)
{
    // Only a client that never left reaches this, from the component base's destructor: its own parts are
    // gone, so it is only forgotten, never called.
    {
        const juce::ScopedLock listLock(clients.getLock());
        const int index = findClientIndex(&component);

        if (index < 0)
            return;

        {
            const juce::ScopedLock stateLock(renderLock);
            clients.getReference(index).isActive = 0;
        }

        clients.remove(index);
    }

    component.removeComponentListener(this);
    watchers.erase(&component);
}

void OpenGLContextHolder::updateActive(juce::Component& component)
{
    // Only the component's own visibility counts here; a hidden ancestor stops the drawing through the
    // showing flag instead.
    const int active = topComponent.isParentOf(&component) && component.isVisible() ? 1 : 0;

    const juce::ScopedLock listLock(clients.getLock());
    const int index = findClientIndex(&component);

    if (index < 0)
        return;

    const juce::ScopedLock stateLock(renderLock);
    clients.getReference(index).isActive = active;
}

void OpenGLContextHolder::updateGeometry(CachedRenderer& client)
{
    const bool showing = client.isDisplayed();
    const auto bounds = topComponent.getLocalArea(&client, client.getLocalBounds());

    const juce::ScopedLock listLock(clients.getLock());
    const int index = findClientIndex(&client);

    if (index < 0)
        return;

    auto& record = clients.getReference(index);
    record.showing = showing;
    record.bounds = bounds;
}

void OpenGLContextHolder::newOpenGLContextCreated()
{
    // Before the pass: a removal that finds the context not live yet has already made its client inactive.
    contextLive.store(true);
    checkComponents(false, false);
}

void OpenGLContextHolder::renderOpenGL()
{
    using namespace juce::gl;

    glClearColor(backgroundColour.getFloatRed(), backgroundColour.getFloatGreen(),
                 backgroundColour.getFloatBlue(), backgroundColour.getFloatAlpha());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    checkComponents(false, true);
}

void OpenGLContextHolder::openGLContextClosing()
{
    checkComponents(true, false);
    contextLive.store(false);
}

void OpenGLContextHolder::checkComponents(bool closing, bool rendering)
{
    struct Drawn
    {
        CachedRenderer* renderer;
        bool showing;
        juce::Rectangle<int> bounds;
    };

    std::vector<CachedRenderer*> toInitialise;
    std::vector<Drawn> toDraw;
    int height = 0;

    {
        const juce::ScopedLock listLock(clients.getLock());
        const juce::ScopedLock stateLock(renderLock);
        height = topHeight;

        for (int i = 0; i < clients.size(); ++i)
        {
            auto& client = clients.getReference(i);

            if (client.renderer == nullptr)
                continue;

            const int now = closing ? 0 : client.isActive;
            const int before = client.wasActive;

            if (before != 0 && now != 0)
                toDraw.push_back({client.renderer, client.showing, client.bounds});
            else if (before == 0 && now != 0)
                toInitialise.push_back(client.renderer);
            else if (before != 0 && now == 0)
                client.renderer->openGLContextClosing();

            client.wasActive = now;
        }
    }

    // A client set up in this pass is drawn from the next one.
    for (auto* renderer : toInitialise)
        renderer->newOpenGLContextCreated();

    if (rendering && !toDraw.empty())
    {
        const auto scale = static_cast<float>(context.getRenderingScale());

        for (const auto& drawn : toDraw)
        {
            if (hasCheckedComponents.load() && !drawn.showing)
                continue;

            drawn.renderer->openGLArea = drawn.bounds;
            drawClient(*drawn.renderer, getViewport(drawn.bounds, scale, height));
        }
    }

    hasCheckedComponents.store(true);
}

void OpenGLContextHolder::drawClient(CachedRenderer& client, juce::Rectangle<int> viewport)
{
    using namespace juce::gl;

    const auto x = viewport.getX();
    const auto y = viewport.getY();
    const auto w = viewport.getWidth();
    const auto h = viewport.getHeight();

    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glClearColor(backgroundColour.getFloatRed(), backgroundColour.getFloatGreen(),
                 backgroundColour.getFloatBlue(), backgroundColour.getFloatAlpha());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    client.renderOpenGL();
    glDisable(GL_SCISSOR_TEST);
}

juce::Rectangle<int> OpenGLContextHolder::getViewport(juce::Rectangle<int> bounds, float scale, int topHeight)
{
    const float left = static_cast<float>(bounds.getX()) * scale;
    const float top = static_cast<float>(bounds.getY()) * scale;
    const float right = left + static_cast<float>(bounds.getWidth()) * scale;
    const float bottom = top + static_cast<float>(bounds.getHeight()) * scale;

    const int x0 = floorToInt(left);
    const int y0 = floorToInt(top);
    const int x1 = ceilToInt(right);
    const int y1 = ceilToInt(bottom);
    const int height = ceilToInt(static_cast<float>(topHeight) * scale);

    // OpenGL counts rows from the bottom.
    return {x0, saturate(std::int64_t{height} - y1), saturate(std::int64_t{x1} - x0),
            saturate(std::int64_t{y1} - y0)};
}
} // namespace Korvel::UI
