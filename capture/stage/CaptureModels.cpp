/*
 * Turns a capture's bytes into ready-built models together with their analysis. Packed bytes are
 * decoded and built straight from the decoded data when possible; otherwise they are unpacked to
 * text and join the path that plain JSON takes. Both paths analyse before they build, because the
 * recurrent flag decides how many models are made.
 */
#include "capture/stage/CaptureModels.h"

#include "capture/namz/DirectBuilder.h"
#include "capture/namz/NamzReader.h"
#include "capture/nam/ModelLoader.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace quillmark::nam::detail
{
namespace
{
constexpr std::size_t namzWeightLimit = 16777216;
constexpr std::size_t namzUnpackLimit = 67108864;
} // namespace

CaptureModels buildCaptureModels (const std::byte* data, std::size_t size, int wanted)
{
    CaptureModels built;
    std::string unpackedText;
    std::string_view text (reinterpret_cast<const char*> (data), data == nullptr ? 0 : size);

    if (namz::isNamz (data, size))
    {
        const namz::Decoded decoded = namz::decode (data, size, namzWeightLimit);
        if (! decoded.valid)
            throw std::runtime_error ("namz: not a capture");
        if (directBuildable (decoded.json))
        {
            built.info = analyseCapture (decoded.json);
            // The count indexes a two-element array, so wanted must not exceed 2.
            const int count = built.info.recurrent ? 2 : wanted;
            for (int i = 0; i < count; ++i)
                built.models[(size_t) i] = buildDirect (decoded);
            built.count = count;
            return built;
        }

        const auto unpacked = namz::unpack (data, size, namzUnpackLimit);
        if (unpacked.empty())
            throw std::runtime_error ("namz: not a capture");
        // The text view points into this string, which therefore lives at function scope until
        // parsing is done.
        unpackedText.assign (reinterpret_cast<const char*> (unpacked.data()), unpacked.size());
        text = unpackedText;
    }

    const nlohmann::json capture = parseCaptureText (text);
    built.info = analyseCapture (capture);
    const int count = built.info.recurrent ? 2 : wanted;
    for (int i = 0; i < count; ++i)
        built.models[(size_t) i] = get_dsp (capture);
    built.count = count;
    return built;
}
} // namespace quillmark::nam::detail
