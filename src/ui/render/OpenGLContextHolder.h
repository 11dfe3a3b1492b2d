#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>

namespace Korvel::UI
{
class CachedRenderer;

// The editor's one OpenGL context, attached to the background. The context paints the component tree as
// usual; as its renderer, the holder also gives every cached renderer that asks for OpenGL (a client) its
// own viewport on each frame, sets clients up and closes them on the render thread as they show, hide and
// go, and forgets a client when its component is deleted.
//
// Threads: registration, removal and the component callbacks on the message thread; the renderer callbacks
// on the render thread, without the message-manager lock, which they never take (JUCE's closing pass of a
// `detach()` runs them on the detaching thread). Locks: the client list's lock always before `renderLock`.
class OpenGLContextHolder : public juce::ComponentListener, public juce::OpenGLRenderer
{
public:
    // Message thread. Attaches the context to the top component, which must outlive the holder.
    explicit OpenGLContextHolder(juce::Component& topComponent);
    // Message thread. Closes every client that is set up, then lets go of them all.
    ~OpenGLContextHolder() override;

    OpenGLContextHolder(const OpenGLContextHolder&) = delete;
    OpenGLContextHolder& operator=(const OpenGLContextHolder&) = delete;

    // Any thread.
    juce::OpenGLContext& getContext() { return context; }
    juce::Component& getTopComponent() const { return topComponent; }

    // Message thread. Lists the client once; false when it was already listed.
    bool addClient(CachedRenderer& client);
    // Message thread, from the client's most-derived destructor: closes it on the render thread while the
    // context runs, and forgets it.
    void removeClient(CachedRenderer& client);
    // Message thread, from the editor's teardown before the detach: stops hearing the clients (reading the
    // list under its lock), so nothing they do while the tree goes calls into the holder.
    void stopListeningToClients();
    // Any thread.
    bool hasClient(const juce::Component& component) const;
    int getNumClients() const;
    // Any thread. Whether the context has been set up and not closed since.
    bool isContextLive() const { return contextLive.load(); }

    // Message thread.
    void componentVisibilityChanged(juce::Component& component) override;
    void componentParentHierarchyChanged(juce::Component& component) override;
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted(juce::Component& component) override;

    // Render thread.
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    // The viewport of a rectangle in the top component's coordinates, at a rendering scale, in a top
    // component `topHeight` logical units high: OpenGL's bottom-up physical pixels. Saturates, never overflows.
    static juce::Rectangle<int> getViewport(juce::Rectangle<int> bounds, float scale, int topHeight);

    // Textures the context keeps for the painted images: about twice what a synthetic editor of 40 sections and
    // 320 knobs caches at pixel scale 2 (8.7 M, bench/RenderBench.cpp).
    static constexpr std::size_t kImageCachePixels = 16 * 1024 * 1024;

    // Opaque black: what each frame and each client's rectangle starts from.
    static const juce::Colour backgroundColour;

protected:
    struct Client
    {
        // The same object twice: compared as a component (also while the component base is being deleted,
        // when the renderer part is already gone), called as a renderer.
        juce::Component* component = nullptr;
        CachedRenderer* renderer = nullptr;
        // Render thread: set up and not closed since.
        int wasActive = 0;
        // Message thread, under `renderLock`: inside the top component and visible.
        int isActive = 0;
        // Message thread, under the list lock: the state a frame draws from.
        bool showing = false;
        juce::Rectangle<int> bounds; // in the top component's coordinates
    };

    // Render thread (or the detaching thread). Sets up clients that became active, closes those that no
    // longer are, then, when rendering, draws every showing client in its own viewport.
    void checkComponents(bool closing, bool rendering);
    // Render thread: viewport, scissor and clear for one client, then its drawing. A seam for tests without
    // a context.
    virtual void drawClient(CachedRenderer& client, juce::Rectangle<int> viewport);

    // Every access takes the array's own lock (the list lock).
    juce::Array<Client, juce::CriticalSection> clients;

private:
    class ClientWatcher;

    int findClientIndex(const juce::Component* component) const;
    // Message thread: the active flag from the component's own visibility and place.
    void updateActive(juce::Component& component);
    // Message thread: the showing flag and the rectangle a frame reads, recomputed on any change.
    void updateGeometry(CachedRenderer& client);

    juce::OpenGLContext context;
    juce::Component& topComponent;
    juce::CriticalSection renderLock;
    // Written on the message thread under the list lock; the frame reads it with the records.
    int topHeight = 0;
    // Set when the context has been set up, cleared once it has closed: a blocking pass may only be asked
    // of a running context (JUCE never runs one for a context that failed to start or is paused).
    std::atomic<bool> contextLive{false};
    std::atomic<bool> hasCheckedComponents{false};
    // Message thread only.
    std::map<const juce::Component*, std::unique_ptr<ClientWatcher>> watchers;
};
} // namespace Korvel::UI
