#pragma once

#include "processor/edition/Product.h"

namespace vesper::test
{
/** This edition without its channel engine: the cabinet follows the factory choice alone, as in
    an edition whose channels carry no cabinets. */
inline const meridian::Product& productWithoutChannels()
{
    static const meridian::Product product = []
    {
        meridian::Product p = meridian::vesperProduct();
        p.makeEngine = nullptr;
        return p;
    }();
    return product;
}
} // namespace vesper::test
