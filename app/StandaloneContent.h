#pragma once

#include "app/InputMuteNotice.h"
#include "app/SettingsKeptNotice.h"

#include <memory>

namespace meridian
{
/** The window's content: the bar telling of settings kept aside at this start (until
    dismissed), then the input-mute bar (while the input is muted), above the processor's
    editor. Its size follows the editor's, plus the bars; it tells the processor when the
    editor goes. Message thread. */
class StandaloneContent : public juce::Component, private juce::ComponentListener
{
public:
    /** Takes ownership of `editor`, which must not be null. */
    StandaloneContent (StandaloneHolder& holder, juce::AudioProcessorEditor* editor);
    ~StandaloneContent() override;

    InputMuteNotice& muteNotice() noexcept { return notice; }
    SettingsKeptNotice& keptNotice() noexcept { return kept; }

    void resized() override;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void fitToEditor();
    int keptHeight() const { return kept.isVisible() ? SettingsKeptNotice::heightPixels : 0; }
    int noticeHeight() const { return notice.isVisible() ? InputMuteNotice::heightPixels : 0; }

    StandaloneHolder& holder;
    SettingsKeptNotice kept;
    InputMuteNotice notice;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool isFitting = false;
};
} // namespace meridian
