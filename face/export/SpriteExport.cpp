/*
 * Gathers what a web page needs to place the face's pictures: sprite files with their opaque
 * bounds, and named patches. `exportSprite` answers with a path before the file exists, so a
 * description can be built while encodes run. Failures come back later through the queue's result
 * callback, which notes the path and drops the bounds. `settle` therefore belongs after the queue
 * is idle, when it removes those paths from the finished description.
 */
#include "face/export/SpriteExport.h"

#include "face/art/OpaqueBounds.h"
#include "face/export/EncodeQueue.h"
#include "face/export/WebShapes.h"
#include "face/export/WebpWriter.h"
#include "face/text/FaceText.h"

namespace meridian::face
{
juce::var SpriteExport::exportSprite (EncodeQueue& encodes, const juce::File& folder, const juce::String& name, const juce::Image& image)
{
    if (! fitsWebp (image))
        return {};
    const juce::String path = "sprites/" + name + ".webp";
    spriteBounds.emplace_back (name, opaqueBounds (image));
    // The worker gets its own copy of the pixels and captures no `this`; only the result callback,
    // on the message thread, touches the members.
    encodes.addFile (path, [folder, name, picture = image.createCopy()] { return ! writeSingleSprite (folder, name, picture).isVoid(); },
                 [this, name, path] (bool written) {
                     if (written)
                         return;
                     unwritten.add (path);
                     // Erases by name, so if a name was exported twice, one failed write drops
                     // both bounds.
                     std::erase_if (spriteBounds, [&name] (const auto& entry) { return entry.first == name; });
                 });
    return path;
}

namespace
{
// Declared ahead because the two functions call each other to walk nested objects.
void nullPaths (juce::var& value, const juce::StringArray& paths);

void nullMembers (juce::NamedValueSet& members, const juce::StringArray& paths)
{
    for (int i = 0; i < members.size(); ++i)
        nullPaths (*members.getVarPointerAt (i), paths);
}

void nullPaths (juce::var& value, const juce::StringArray& paths)
{
    // Only a string equal to a whole path is cleared: "sprites/knob.webp" goes, a sentence
    // containing it stays.
    if (value.isString() && paths.contains (value.toString()))
        value = juce::var();
    else if (auto* list = value.getArray())
        for (auto& item : *list)
            nullPaths (item, paths);
    else if (auto* object = value.getDynamicObject())
        nullMembers (object->getProperties(), paths);
}
} // namespace

void SpriteExport::settle (juce::DynamicObject& description) const
{
    if (! unwritten.isEmpty())
        nullMembers (description.getProperties(), unwritten);
    // Rebuilt because a value set before the writes ended may still list a dropped sprite; a
    // description without this member does not gain it.
    if (description.hasProperty ("spriteBounds"))
        description.setProperty ("spriteBounds", spriteBoundsJson());
}

void SpriteExport::addPatch (const juce::String& name, const juce::Component* component)
{
    if (component == nullptr || ! component->isVisible())
        return;
    const auto bounds = component->getBounds().toFloat();
    if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
        patches.emplace_back (name, bounds);
}

void SpriteExport::addHistoryPatch (juce::Rectangle<float> area, const std::vector<const juce::Component*>& buttons)
{
    for (const auto* button : buttons)
    {
        if (button == nullptr || ! button->isVisible() || button->getWidth() < 1 || button->getHeight() < 1)
            continue;
        const auto bounds = button->getBounds().toFloat();
        // An area of (0, 0, 100, 20) and a button at (110, 0, 20, 20) give (0, 0, 130, 20). An
        // empty area is replaced by the first usable button.
        area = area.getWidth() > 0.0f && area.getHeight() > 0.0f ? area.getUnion (bounds) : bounds;
    }
    // Added even when no button counted, unlike `addPatch`, which skips empty bounds.
    patches.emplace_back ("history", area);
}

void SpriteExport::clear()
{
    spriteBounds.clear();
    patches.clear();
    unwritten.clear();
}

juce::var SpriteExport::spriteBoundsJson() const
{
    auto* object = new juce::DynamicObject();
    for (const auto& [name, bounds] : spriteBounds)
        object->setProperty (name, rectJson (bounds));
    return object;
}

juce::var SpriteExport::patchesJson() const
{
    juce::Array<juce::var> list;
    for (const auto& [name, bounds] : patches)
    {
        auto patch = rectJson (bounds);
        // The var refers to a shared object, so the name set through the pointer is in the patch
        // added below.
        patch.getDynamicObject()->setProperty ("name", name);
        list.add (patch);
    }
    return list;
}

juce::Image toneCurveSprite (const std::vector<float>& curve, juce::Rectangle<float> label, float labelSize, juce::Colour colour)
{
    const auto width = juce::roundToInt (2.0f * label.getWidth());
    const auto height = juce::roundToInt (2.0f * label.getHeight());
    if (width < 1 || height < 1)
        return {};
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // From here on drawing is in label units, at two pixels each.
    g.addTransform (juce::AffineTransform::scale (2.0f));
    const auto values = curve.size() < 2 ? std::vector<float> { 0.5f, 0.5f } : curve;
    // A 60 by 30 label with `labelSize` 12 gives a 120 by 60 sprite, its curve from x 4 to 56 and
    // y 9 to 21.
    const auto area = juce::Rectangle<float> (std::min (label.getWidth(), 52.0f), labelSize)
                          .withCentre ({ label.getWidth() / 2.0f, label.getHeight() / 2.0f });
    plotCurve (g, values, colour, area);
    return image;
}
} // namespace meridian::face
