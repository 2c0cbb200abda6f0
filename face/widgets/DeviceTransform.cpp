#include "face/widgets/DeviceTransform.h"

namespace meridian::face
{
namespace
{
/** The renderer keeps its transform to itself (a protected member): reached through a member
    pointer, which a subclass may name. */
struct SoftwareTransform : juce::LowLevelGraphicsSoftwareRenderer
{
    static std::optional<juce::AffineTransform> of (juce::LowLevelGraphicsContext& context)
    {
        auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context);
        if (software == nullptr)
            return std::nullopt;
        constexpr auto stackOf = &SoftwareTransform::stack;
        return (software->*stackOf)->transform.getTransform();
    }
};
} // namespace

std::optional<juce::AffineTransform> deviceTransformOf (juce::Graphics& g)
{
    const auto t = SoftwareTransform::of (g.getInternalContext());
    if (! t || t->mat01 != 0.0f || t->mat10 != 0.0f || t->mat00 != t->mat11 || ! (t->mat00 > 0.0f))
        return std::nullopt;
    return t;
}
} // namespace meridian::face
