/*
 * Turns font bytes into a JUCE typeface, and a typeface into a font of a given height. Bytes pass
 * a signature test and a trial open in FreeType before JUCE gets them. A failure at either step
 * gives a null typeface, which fontFrom replaces with the bold default, so faceFont returns a font
 * either way.
 */
#include "face/text/FaceTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

namespace meridian::face
{
extern const unsigned char fontData[];
extern const std::size_t fontDataSize;

namespace
{
bool isPlainSfnt (const unsigned char* bytes, std::size_t size)
{
    // An sfnt header is 12 bytes long, so this also keeps the four-byte comparisons below inside
    // the buffer.
    if (size < 12)
        return false;
    static const unsigned char trueType[] = { 0, 1, 0, 0 };
    return std::memcmp (bytes, trueType, 4) == 0 || std::memcmp (bytes, "OTTO", 4) == 0
        || std::memcmp (bytes, "true", 4) == 0;
}

bool freeTypeOpens (const unsigned char* bytes, std::size_t size)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;
    FT_Face faceHandle = nullptr;
    // The framework falls back to the first charmap when there is no Unicode one, and reads it
    // even when the face has none.
    const bool opened = FT_New_Memory_Face (library, bytes, (FT_Long) size, 0, &faceHandle) == 0
                        && faceHandle != nullptr && faceHandle->num_glyphs > 0
                        && (faceHandle->face_flags & FT_FACE_FLAG_SCALABLE) != 0
                        && FT_Select_Charmap (faceHandle, FT_ENCODING_UNICODE) == 0;
    // The face belongs to the library, so it is released first.
    if (faceHandle != nullptr)
        FT_Done_Face (faceHandle);
    FT_Done_FreeType (library);
    return opened;
}
} // namespace

juce::Typeface::Ptr typefaceFromBytes (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    // The order matters: null is ruled out before the bytes are read, and the size is bounded
    // before freeTypeOpens casts it to FT_Long.
    if (bytes == nullptr || ! isPlainSfnt (bytes, size) || size > (std::size_t) std::numeric_limits<int>::max()
        || ! freeTypeOpens (bytes, size))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data, size);
}

juce::Typeface::Ptr faceTypeface()
{
    // A null result is kept too, so bytes that fail are not tried again.
    static const juce::Typeface::Ptr typeface = typefaceFromBytes (fontData, fontDataSize);
    return typeface;
}

juce::Font fontFrom (const juce::Typeface::Ptr& typeface, float heightPx)
{
    if (typeface == nullptr)
        return juce::Font (heightPx, juce::Font::bold);
    return juce::Font (typeface).withHeight (heightPx);
}

juce::Font faceFont (float heightPx)
{
    return fontFrom (faceTypeface(), heightPx);
}
} // namespace meridian::face
