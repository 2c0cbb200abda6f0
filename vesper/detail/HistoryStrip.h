#pragma once

#include <juce_graphics/juce_graphics.h>

namespace meridian::vesper::detail
{
/** The cockpit's history strip across the top of the board: undo and redo arrows with their lamps,
    and the register letters A to D with theirs (board units). */
struct HistoryStrip
{
    bool canUndo = false;
    bool canRedo = false;
    int activeRegister = 0; // 0 … 3 for A … D; any other value lights no register

    static constexpr float registerLetterX[4] { 793.0f, 860.0f, 926.0f, 994.0f };
    static constexpr float registerLampX[4] { 834.0f, 901.0f, 967.0f, 1035.0f };
    static constexpr float undoLampX = 626.0f;
    static constexpr float redoLampX = 726.0f;

    /** Where paint draws: the undo arrow's head reaches half a unit left of the part of the
        board the history refresh repaints (586, 12, 489, 72). */
    static juce::Rectangle<float> drawnArea() { return { 580.0f, 12.0f, 500.0f, 72.0f }; }

    void paint (juce::Graphics& g) const;
};

/** A round history arrow of radius 8 about centre; mirrored points the other way. */
void drawHistoryArrow (juce::Graphics& g, juce::Point<float> centre, bool mirrored, juce::Colour colour);

/** The lit pill of a history lamp centred at x, with its orange glow. */
void drawLampPill (juce::Graphics& g, float x);
} // namespace meridian::vesper::detail
