/*
 * Stacks up to two bars above the editor and sizes itself around them. Editor resizes and bar
 * changes both lead to fitToEditor, while a resize from outside reaches the editor through
 * resized.
 */
#include "app/StandaloneContent.h"

namespace meridian
{
StandaloneContent::StandaloneContent (StandaloneHolder& holderToUse, juce::AudioProcessorEditor* editorToOwn)
    : holder (holderToUse), kept (holderToUse), notice (holderToUse), editor (editorToOwn)
{
    jassert (editor != nullptr);
    // Added without being shown, because each bar has already set its own visibility.
    addChildComponent (kept);
    kept.onVisibilityChange = [this] { fitToEditor(); };
    addChildComponent (notice);
    notice.onVisibilityChange = [this] { fitToEditor(); };
    addAndMakeVisible (*editor);
    editor->addComponentListener (this);
    fitToEditor();
}

StandaloneContent::~StandaloneContent()
{
    editor->removeComponentListener (this);
    // The processor must hear of it while the editor still exists.
    if (holder.processor != nullptr)
        holder.processor->editorBeingDeleted (editor.get());
    editor = nullptr;
}

void StandaloneContent::resized()
{
    auto area = getLocalBounds();
    kept.setBounds (area.removeFromTop (keptHeight()));
    notice.setBounds (area.removeFromTop (noticeHeight()));
    if (! isFitting)
        editor->setBounds (area);
}

void StandaloneContent::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        fitToEditor();
}

// An 800 by 400 editor with one bar sits at y = 30 in an 800 by 430 content. isFitting stops
// resized from changing the editor's size while this runs. The last call to resized is needed
// because setSize calls it only when the size changes.
void StandaloneContent::fitToEditor()
{
    const juce::ScopedValueSetter<bool> fitting (isFitting, true);
    const int bars = keptHeight() + noticeHeight();
    editor->setTopLeftPosition (0, bars);
    setSize (editor->getWidth(), editor->getHeight() + bars);
    resized();
}
} // namespace meridian
