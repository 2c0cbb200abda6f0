#pragma once

#include "cabinets/CabIrSlot.h"

#include <cstddef>

namespace meridian
{
/** Opens impulse-response file bytes (openIrReader), reads their first channel and, under
    the slot's mutex, makes it the slot's source and prepares it. Refused bytes leave the
    slot as it was and throw IrFileError naming the fault. The caller does not hold the
    slot's mutex. Message thread or a background job; never the audio thread. */
void installCabIrBytesOrThrow (CabIrSlot& slot, const void* bytes, std::size_t size);

/** installCabIrBytesOrThrow; false (slot unchanged) when the bytes were refused. */
bool installCabIrBytes (CabIrSlot& slot, const void* bytes, std::size_t size);

/** One zero sample at 48 kHz as the source, prepared: the cabinet plays silence. */
void installSilentCabIr (CabIrSlot& slot);
} // namespace meridian
