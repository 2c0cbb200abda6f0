/*
 * Ties widgets to parameters in both directions. A bind looks the id up, builds an attachment
 * whose callback moves the widget, points the widget's slots back at that attachment, then sends
 * the current value so the widget starts in the right place. The slots hold a bare pointer to the
 * attachment, so it has to live as long as they can fire. The write functions go straight to the
 * parameter instead and turn plain values into the 0..1 scale the host is given.
 */
#include "face/console/ConsoleBindings.h"

#include <cmath>

namespace meridian::face
{
namespace
{
float normalised (juce::RangedAudioParameter& p, float plain)
{
    // The clamp keeps the widget's position in 0..1 whatever the parameter's own conversion
    // returns.
    return juce::jlimit (0.0f, 1.0f, p.convertTo0to1 (plain));
}
} // namespace

ConsoleBindings::ConsoleBindings (juce::AudioProcessorValueTreeState& stateIn) : state (stateIn) {}

std::unique_ptr<juce::ParameterAttachment> ConsoleBindings::attach (ArtKnob& knob, const juce::String& id)
{
    auto* p = state.getParameter (id);
    if (p == nullptr)
        return {};
    // setValue repaints only past a change of 1e-6 and calls no slot, so nothing echoes back.
    auto a = std::make_unique<juce::ParameterAttachment> (*p, [&knob, p] (float plain) { knob.setValue (normalised (*p, plain)); });
    // Ownership goes to the caller while the three slots keep this pointer, so the caller must not
    // drop the attachment while the knob can still be dragged.
    auto* raw = a.get();
    knob.onGestureStart = [raw] { raw->beginGesture(); };
    knob.onChange = [raw, p] (float v) { raw->setValueAsPartOfGesture (p->convertFrom0to1 (v)); };
    knob.onGestureEnd = [raw] { raw->endGesture(); };
    // Already normalised, as the knob's own value is, so it needs no conversion.
    knob.defaultValue = p->getDefaultValue();
    a->sendInitialUpdate();
    return a;
}

// Serves any widget with the same three gesture slots, a `defaultValue` and a 0..1 `setValue`.
// Unlike the knob's version it hands the attachment to `watchers`, so the widget must outlive
// these bindings or at least receive no more parameter changes.
template <typename Widget>
static void attachProportion (ConsoleBindings& bindings, Widget& widget, const juce::String& id)
{
    auto* p = bindings.state.getParameter (id);
    if (p == nullptr)
        return;
    auto a = std::make_unique<juce::ParameterAttachment> (*p, [&widget, p] (float plain) { widget.setValue (normalised (*p, plain)); });
    auto* raw = a.get();
    widget.onGestureStart = [raw] { raw->beginGesture(); };
    widget.onChange = [raw, p] (float v) { raw->setValueAsPartOfGesture (p->convertFrom0to1 (v)); };
    widget.onGestureEnd = [raw] { raw->endGesture(); };
    widget.defaultValue = p->getDefaultValue();
    a->sendInitialUpdate();
    // Moving the pointer leaves the attachment at its address, so `raw` in the slots stays valid,
    // also when the vector grows.
    bindings.watchers.push_back (std::move (a));
}

void ConsoleBindings::attach (PlateSlider& slider, const juce::String& id) { attachProportion (*this, slider, id); }

void ConsoleBindings::attach (ColumnFader& fader, const juce::String& id) { attachProportion (*this, fader, id); }

// `lo` and `hi` must differ, because positions are divided by their distance.
bool ConsoleBindings::attach (ColumnFader& fader, const juce::String& id, float lo, float hi)
{
    auto* p = state.getParameter (id);
    if (p == nullptr)
        return false;
    auto a = std::make_unique<juce::ParameterAttachment> (*p, [&fader, lo, hi] (float v)
    {
        // With lo -12 and hi 12, a plain 6 gives 18 / 24 = 0.75; a plain 20 gives 1.33 and rests
        // at 1.
        const auto position = juce::jlimit (0.0f, 1.0f, (v - lo) / (hi - lo));
        // A drag's own value comes back through this callback; the tolerance drops it when only
        // rounding differs.
        if (std::abs (position - fader.getValue()) >= 1.0e-6f)
            fader.setValue (position);
    });
    auto* raw = a.get();
    // The default arrives normalised over the whole range, so it is made plain first and then
    // placed within lo … hi: a plain 0 in -12 … 12 becomes 0.5.
    fader.defaultValue = (p->convertFrom0to1 (p->getDefaultValue()) - lo) / (hi - lo);
    fader.onGestureStart = [raw] { raw->beginGesture(); };
    // The inverse of the callback's mapping: 0.75 in -12 … 12 writes -12 + 24 × 0.75 = 6.
    fader.onChange = [raw, lo, hi] (float x) { raw->setValueAsPartOfGesture (lo + (hi - lo) * juce::jlimit (0.0f, 1.0f, x)); };
    fader.onGestureEnd = [raw] { raw->endGesture(); };
    a->sendInitialUpdate();
    watchers.push_back (std::move (a));
    return true;
}

void ConsoleBindings::bindButton (PushButton& button, const char* id)
{
    (void) attachToggle (button.onToggle, id, [&button] (bool on) { button.setLit (on); });
}

bool ConsoleBindings::attachToggle (std::function<void (bool)>& onToggle, const char* id, std::function<void (bool)> show)
{
    auto* p = state.getParameter (id);
    if (p == nullptr)
        return false;
    // Anything above 0.5 counts as on; exactly 0.5 is off.
    auto a = std::make_unique<juce::ParameterAttachment> (*p, [show = std::move (show)] (float plain) { show (plain > 0.5f); });
    auto* raw = a.get();
    onToggle = [raw] (bool on) { raw->setValueAsCompleteGesture (on ? 1.0f : 0.0f); };
    a->sendInitialUpdate();
    watchers.push_back (std::move (a));
    return true;
}

juce::ParameterAttachment* ConsoleBindings::watchParameter (const char* id, std::function<void (float)> onChange)
{
    auto* p = state.getParameter (id);
    if (p == nullptr)
        return nullptr;
    // `watchers` keeps ownership; the returned pointer is for use only, for instance to request a
    // first update, and must not be deleted.
    watchers.push_back (std::make_unique<juce::ParameterAttachment> (*p, std::move (onChange)));
    return watchers.back().get();
}

void ConsoleBindings::write (const juce::String& id, float plain)
{
    if (auto* p = state.getParameter (id))
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
        p->endChangeGesture();
    }
}

void ConsoleBindings::writeBare (const juce::String& id, float plain)
{
    if (auto* p = state.getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
}

void ConsoleBindings::writeBareNormalised (const juce::String& id, float normalised)
{
    // The value is passed on unconverted, so keeping it in 0..1 is the caller's duty.
    if (auto* p = state.getParameter (id))
        p->setValueNotifyingHost (normalised);
}

void ConsoleBindings::beginDrag (const juce::String& id)
{
    // Needs a matching `endDrag` with the same id, since a parameter's gestures must not nest.
    if (auto* p = state.getParameter (id))
        p->beginChangeGesture();
}

void ConsoleBindings::drag (const juce::String& id, float plain) { writeBare (id, plain); }

void ConsoleBindings::endDrag (const juce::String& id)
{
    if (auto* p = state.getParameter (id))
        p->endChangeGesture();
}

float ConsoleBindings::plainValue (const juce::String& id, float fallback) const
{
    if (auto* p = state.getParameter (id))
        return p->convertFrom0to1 (p->getValue());
    return fallback;
}

juce::String leverText (float db)
{
    // Without this -0.03 would print as "-0.0 dB", and a value that is not finite would reach the
    // text.
    if (! std::isfinite (db) || std::abs (db) < 0.05f)
        db = 0.0f;
    return (db > 0.0f ? "+" : "") + juce::String (db, 1) + " dB";
}

// Call it after the fader is attached: it wraps the slots it finds, and a later attach would
// overwrite the wrappers.
void sayLeverAs (ColumnFader& fader, const juce::String& label, std::function<juce::String()> text,
                 std::function<void (const juce::String&, juce::Point<float>)> say)
{
    auto show = [&fader, label, text, say]
    {
        const auto b = fader.getBounds().toFloat();
        say (label + "  " + text(), { b.getCentreX(), b.getY() - 24.0f });
    };
    fader.onGestureStart = [previous = fader.onGestureStart, show]
    {
        if (previous)
            previous();
        show();
    };
    fader.onChange = [previous = fader.onChange, show] (float v)
    {
        // The earlier slot runs first, so `text()` is asked only after the new value has been
        // passed on.
        if (previous)
            previous (v);
        show();
    };
    fader.onGestureEnd = [previous = fader.onGestureEnd, say]
    {
        if (previous)
            previous();
        say ({}, {});
    };
}
} // namespace meridian::face
