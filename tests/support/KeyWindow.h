/*
 * Gives components a desktop window made only of memory, so keyboard handling can be tested
 * without a display. The constructor puts the component on the desktop, which makes JUCE ask
 * createNewPeer for the Peer; press then feeds keys into that peer, and JUCE does the routing. The
 * peer keeps real bounds and claims focus, while its drawing and window-state calls do nothing.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace meridian::test
{
/** A window without a screen: what it holds is showing and can take the keyboard focus, and a key
    given to press travels as a real window sends it (from the focused component, or the window,
    up through the parents, each one's key listeners first). Headless; message thread. */
class KeyWindow : public juce::Component
{
public:
    KeyWindow (int width, int height)
    {
        setSize (width, height);
        setVisible (true);
        // Calls createNewPeer during construction, so the override used is the one in this class,
        // not one from a derived class.
        addToDesktop (0);
    }
    ~KeyWindow() override { removeFromDesktop(); }

    bool press (const juce::KeyPress& key)
    {
        // True means something consumed the key; without a peer the answer is false.
        auto* peer = getPeer();
        return peer != nullptr && peer->handleKeyPress (key);
    }

    // JUCE takes ownership and deletes the peer when the component leaves the desktop.
    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new Peer (*this, styleFlags); }

private:
    struct Peer : juce::ComponentPeer
    {
        Peer (juce::Component& owner, int styleFlags) : juce::ComponentPeer (owner, styleFlags) {}

        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>& newBounds, bool) override
        {
            // Stored first, because handleMovedOrResized reads getBounds to update the component.
            bounds = newBounds;
            handleMovedOrResized();
        }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        // With the window at (10, 20), local (5, 5) becomes global (15, 25); globalToLocal
        // reverses it.
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
        using juce::ComponentPeer::localToGlobal;
        using juce::ComponentPeer::globalToLocal;
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        // The point is relative to the window, so the position is dropped before the test.
        bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return false; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        // JUCE gives a component keyboard focus only if its peer reports being focused, so false
        // here would stop keys reaching children.
        bool isFocused() const override { return true; }
        void grabFocus() override {}
        void repaint (const juce::Rectangle<int>&) override {}
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return {}; }
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

        juce::Rectangle<int> bounds;
    };
};
} // namespace meridian::test
