/*
 * Builds the Vesper channel definition from literal tables and hands out one shared instance of
 * it. The first call to the accessor runs the builder, and later calls return the same object. The
 * builder raises a counter, so a second build in the process would show there. The cabinet list
 * below fills the definition's slots in list order.
 */
#include "processor/channels/ChannelDef.h"
#include "resources/ParameterIds.h"

#include <atomic>

namespace meridian::channels
{
namespace
{
std::atomic<int> buildCount { 0 };

ChannelDef buildVesperChannels()
{
    ++buildCount;
    ChannelDef def;
    def.treeName = "vesper";
    def.channelParamId = ids::vesperChannel;
    def.defaultIrName = "red-giant";

    auto channel = [] (const char* name, const char* deviceId, float reverbMix, float delayMix, bool flag)
    {
        ChannelSpec spec;
        spec.name = name;
        spec.deviceId = deviceId;
        spec.reverbType = "Plate";
        spec.reverbMix = reverbMix;
        spec.delayMix = delayMix;
        spec.flag = flag;
        return spec;
    };
    def.specs = { channel ("Clean", "x88-ir-normal-bae8", 20.0f, 15.0f, false),
                  channel ("Edge", "x88-ir-altered-c14c", 15.0f, 8.0f, false),
                  channel ("Crunch", "x88-ir-crunch-2abb", 12.0f, 0.0f, true),
                  channel ("Hi-Gain", "x88-ir-overdrive-0344", 10.0f, 0.0f, true) };
    def.defaultChannel = 0;
    def.usesCabinetSlots = true;
    // The slot number is the list position, so reordering the list changes which cabinet a stored
    // slot number selects.
    for (const char* id : topCabinetsGuitar)
    {
        CabSlot slot;
        slot.cabinetId = juce::String (id);
        def.cabinetSlots.push_back (slot);
    }
    return def;
}
} // namespace

// The order also ties each id to the guitar catalogue: row 2 stands for the third built-in guitar
// cabinet.
const std::array<const char*, 12> topCabinetsGuitar {
    "top12-01-4x12-selfish-gene",  "top12-02-4x12-ancestors-tale", "top12-03-4x12-green-mars",
    "top12-04-4x12-moonbow",       "top12-05-4x12-neptunes-arcs",  "top12-06-2x12-red-spot",
    "top12-07-1x12-tiktaalik",     "top12-08-1x10-beagle-2",       "top12-09-4x12-titan-lakes",
    "top12-10-4x12-kuiper-belt",   "top12-11-4x12-quantum-leap",   "top12-12-4x12-superstring",
};

const ChannelDef& vesperChannelDef()
{
    static const ChannelDef def = buildVesperChannels();
    return def;
}

int channelDefBuildCount() noexcept { return buildCount.load(); }
} // namespace meridian::channels
