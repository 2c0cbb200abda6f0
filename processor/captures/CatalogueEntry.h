#pragma once

#include "capture/devices/DeviceLibrary.h"
#include "processor/captures/DeviceCatalogue.h"

namespace meridian
{
/** What the layout reads of one listed device. */
CatalogueDevice catalogueEntry (const device::DeviceLibrary::Pack& pack);
} // namespace meridian
