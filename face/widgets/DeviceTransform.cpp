#include "face/widgets/DeviceTransform.h"

namespace meridian::face
{
namespace
{
/** The renderer keeps its state to itself (a protected member): reached through a member
    pointer, which a subclass may name. */
struct SoftwareState : juce::LowLevelGraphicsSoftwareRenderer
{
    static juce::RenderingHelpers::SoftwareRendererSavedState* of (juce::LowLevelGraphicsContext& context)
    {
        auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context);
        if (software == nullptr)
            return nullptr;
        constexpr auto stackOf = &SoftwareState::stack;
        return (software->*stackOf).operator->();
    }
};
} // namespace

juce::RenderingHelpers::SoftwareRendererSavedState* softwareStateOf (juce::Graphics& g)
{
    return SoftwareState::of (g.getInternalContext());
}

std::optional<juce::AffineTransform> deviceTransformOf (juce::Graphics& g)
{
    const auto* state = softwareStateOf (g);
    if (state == nullptr)
        return std::nullopt;
    const auto t = state->transform.getTransform();
    if (t.mat01 != 0.0f || t.mat10 != 0.0f || t.mat00 != t.mat11 || ! (t.mat00 > 0.0f))
        return std::nullopt;
    return t;
}
} // namespace meridian::face
