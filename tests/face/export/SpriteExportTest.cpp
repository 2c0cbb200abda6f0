/*
 * Checks how single sprites are written and recorded with the bounds of their opaque part, how
 * patches of the face are collected, and how the tone curve label is drawn. exportSprite hands the
 * picture to an encode queue and returns its relative path at once, or a void var if it refuses
 * the image. With a real queue a write can fail after that, so the caller waits until the queue is
 * idle and then calls settle, which takes failed sprites back out of the description.
 */
#include "face/export/SpriteExport.h"

#include "face/art/ArtFiles.h"
#include "face/export/EncodeQueue.h"

#include <gtest/gtest.h>

using meridian::face::SpriteExport;

TEST (SpriteExport, SpritesRecordTheirOpaqueBoundsOnlyWhenWritten)
{
    juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    juce::Image image (juce::Image::ARGB, 20, 10, true);
    // The white box is the only opaque part of a 20 × 10 image, so the recorded bounds must be x
    // 4, y 2, 6 wide and 3 high.
    image.clear ({ 4, 2, 6, 3 }, juce::Colours::white);

    SpriteExport sprites;
    // A queue of 0 does its work inside the call, which is why the file can be looked for on the
    // next line.
    meridian::face::EncodeQueue atOnce (0);
    EXPECT_EQ (sprites.exportSprite (atOnce, folder, "knob-drive", image).toString(), "sprites/knob-drive.webp");
    EXPECT_TRUE (folder.getChildFile ("sprites/knob-drive.webp").existsAsFile());
    EXPECT_TRUE (sprites.exportSprite (atOnce, folder, "empty", {}).isVoid());
    // WebP allows at most 16383 pixels a side, so 16384 is refused, and like the null image it
    // leaves no entry in the list.
    EXPECT_TRUE (sprites.exportSprite (atOnce, folder, "huge", juce::Image (juce::Image::ARGB, 16384, 1, true)).isVoid());
    ASSERT_EQ (sprites.sprites().size(), 1u);
    EXPECT_EQ (sprites.sprites()[0].second, (juce::Rectangle<float> { 4.0f, 2.0f, 6.0f, 3.0f }));
    EXPECT_EQ (juce::JSON::toString (sprites.spriteBoundsJson(), true), R"({"knob-drive": {"x": 4.0, "y": 2.0, "w": 6.0, "h": 3.0}})");
}

TEST (SpriteExportConcurrency, QueuedSpritesThatFailLaterBecomeNullAndLoseTheirBounds)
{
    juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    ASSERT_TRUE (folder.getChildFile ("sprites/bad.webp").getChildFile ("keep").create()); // a folder where it goes
    juce::Image image (juce::Image::ARGB, 20, 10, true);
    image.clear ({ 4, 2, 6, 3 }, juce::Colours::white);

    SpriteExport sprites;
    meridian::face::EncodeQueue queue (2);
    const auto good = sprites.exportSprite (queue, folder, "good", image);
    const auto bad = sprites.exportSprite (queue, folder, "bad", image);
    EXPECT_EQ (bad.toString(), "sprites/bad.webp") << "named until its write is known to have failed";
    // Size is checked at the hand-over, so this one is void at once and never enters the queue.
    EXPECT_TRUE (sprites.exportSprite (queue, folder, "huge", juce::Image (juce::Image::ARGB, 1, 16384, true)).isVoid());
    image.clear (image.getBounds(), juce::Colours::red); // drawn into after the hand-over: the sprite keeps what it had

    auto* nested = new juce::DynamicObject();
    // The paths also sit in an array inside a nested object, so settle has to walk through both
    // kinds of container to find the bad one.
    nested->setProperty ("list", juce::Array<juce::var> { bad, good });
    auto* top = new juce::DynamicObject();
    // This var keeps the object alive; top is only a plain pointer to the same object.
    juce::var description (top);
    top->setProperty ("bad", bad);
    top->setProperty ("nested", juce::var (nested));
    // Taken while the bad sprite still counts as written, so its bounds are in here until settle
    // replaces the member.
    top->setProperty ("spriteBounds", sprites.spriteBoundsJson());
    // Has to come before settle: until the queue is idle it is not known which writes failed.
    queue.waitUntilIdle();
    sprites.settle (*top);

    EXPECT_TRUE (top->getProperty ("bad").isVoid());
    EXPECT_TRUE (description["nested"]["list"][0].isVoid());
    EXPECT_EQ (description["nested"]["list"][1].toString(), "sprites/good.webp");
    EXPECT_EQ (juce::JSON::toString (description["spriteBounds"], true), R"({"good": {"x": 4.0, "y": 2.0, "w": 6.0, "h": 3.0}})");
    EXPECT_EQ (top->getProperties().getName (2).toString(), "spriteBounds") << "the member keeps its place";
    juce::MemoryBlock bytes;
    ASSERT_TRUE (folder.getChildFile ("sprites/good.webp").loadFileAsData (bytes));
    const auto written = meridian::face::decodeArt (bytes.getData(), bytes.getSize(), "good.webp");
    ASSERT_TRUE (written.isValid());
    // Copies of a juce::Image share their pixels. Corner (0, 0) lies outside the white box, so
    // alpha 0 shows that the queue had its own pixels; with shared ones the later red fill could
    // have made it opaque.
    EXPECT_EQ (written.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (SpriteExport, PatchesTakeOnlyVisibleComponentsWithAnArea)
{
    juce::Component parent, shown, hidden, flat, undo, redo;
    for (auto* c : { &shown, &hidden, &flat, &undo, &redo })
        parent.addAndMakeVisible (c);
    shown.setBounds (10, 10, 30, 20);
    hidden.setBounds (0, 0, 5, 5);
    hidden.setVisible (false);
    flat.setBounds (0, 0, 5, 0);
    undo.setBounds (100, 100, 10, 10);
    redo.setBounds (120, 90, 10, 10);

    SpriteExport patches;
    // One patch covers all the visible buttons: x from 100 to 130 and y from 90 to 110 give 30 ×
    // 20 at (100, 90). The null entry and the hidden button are passed over; the hidden one, at
    // (0, 0), would otherwise stretch the patch to the corner.
    patches.addHistoryPatch ({}, { &undo, nullptr, &redo, &hidden });
    patches.addPatch ("tuner", &shown);
    patches.addPatch ("gate", &hidden);
    patches.addPatch ("limiter", &flat);
    patches.addPatch ("version", nullptr);
    // Only the history and tuner patches remain: a hidden component, one of height 0 and a null
    // pointer each add nothing.
    ASSERT_EQ (patches.patchList().size(), 2u);
    EXPECT_EQ (patches.patchList()[0].second, (juce::Rectangle<float> { 100.0f, 90.0f, 30.0f, 20.0f }));
    EXPECT_EQ (juce::JSON::toString (patches.patchesJson(), true),
               R"([{"x": 100.0, "y": 90.0, "w": 30.0, "h": 20.0, "name": "history"}, {"x": 10.0, "y": 10.0, "w": 30.0, "h": 20.0, "name": "tuner"}])");
}

TEST (SpriteExport, ToneCurveSpriteIsTwiceTheLabelAndFlatWithoutACurve)
{
    // A single value does not make a curve, so the flat line is drawn.
    const auto flat = meridian::face::toneCurveSprite ({ 0.3f }, { 0.0f, 0.0f, 80.0f, 28.0f }, 16.0f, juce::Colours::white);
    ASSERT_EQ (flat.getBounds(), juce::Rectangle<int> (0, 0, 160, 56));
    // Counts the inked rows in the middle column, which gives the thickness of the line there.
    int inkRows = 0;
    for (int y = 0; y < flat.getHeight(); ++y)
        inkRows += flat.getPixelAt (80, y).getAlpha() > 64 ? 1 : 0;
    EXPECT_GT (inkRows, 0);
    EXPECT_LT (inkRows, 8);                        // one line …
    EXPECT_GT (flat.getPixelAt (80, 28).getAlpha(), 64); // … at half height
    // The margin is (80 - 52) / 2 = 14 label units a side, and sprite column 10 is label position
    // 5, well inside it.
    EXPECT_EQ (flat.getPixelAt (10, 28).getAlpha(), 0);  // 52 wide at most, centred
}
