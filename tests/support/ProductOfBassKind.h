#pragma once

#include "processor/edition/Product.h"

namespace vesper::test
{
/** This edition with its channels, as a bass edition: a channel whose device is not installed
    plays the equaliser's bands as its tone knobs "Bass", "Middle" and "Treble". */
inline const meridian::Product& productOfBassKind()
{
    static const meridian::Product product = []
    {
        meridian::Product p = meridian::vesperProduct();
        p.kind = meridian::EditionKind::bass;
        return p;
    }();
    return product;
}
} // namespace vesper::test
