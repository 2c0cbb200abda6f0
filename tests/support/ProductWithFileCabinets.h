#pragma once

#include "processor/channels/ChannelDef.h"
#include "processor/channels/ChannelEngine.h"
#include "processor/edition/Product.h"

namespace vesper::test
{
/** This edition's four channels playing response files as cabinets: no cabinet slots, and the
    default file "red-giant" when a channel names none. */
inline const meridian::channels::ChannelDef& fileCabinetChannelDef()
{
    static const meridian::channels::ChannelDef def = []
    {
        auto d = meridian::channels::vesperChannelDef();
        d.usesCabinetSlots = false;
        d.cabinetSlots.clear();
        return d;
    }();
    return def;
}

inline const meridian::Product& productWithFileCabinets()
{
    static const meridian::Product product = []
    {
        meridian::Product p = meridian::vesperProduct();
        p.makeEngine = [] (std::unique_ptr<meridian::ProductEngine>& engine, meridian::AmpProcessor& processor)
        { engine = std::make_unique<meridian::channels::Engine> (processor, fileCabinetChannelDef()); };
        return p;
    }();
    return product;
}
} // namespace vesper::test
