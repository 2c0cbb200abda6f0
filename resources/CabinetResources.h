#pragma once

// Embedded cabinet synthesis texts and cabinet preset documents, generated at configure time from
// resources/cabinets/. Each text is followed by a zero byte that its size does not count.
namespace BassCabData
{
extern const char* const cabinets_txt;
extern const int cabinets_txtSize;
extern const int namedResourceListSize;
extern const char* const namedResourceList[];
extern const char* const originalFilenames[];
/** Bytes of the named resource and their count, or null (size 0) for an unknown name. */
const char* getNamedResource (const char* resourceName, int& dataSizeInBytes);
} // namespace BassCabData

namespace GuitarCabData
{
extern const char* const guitarcabinets_txt;
extern const int guitarcabinets_txtSize;
extern const int namedResourceListSize;
extern const char* const namedResourceList[];
extern const char* const originalFilenames[];
const char* getNamedResource (const char* resourceName, int& dataSizeInBytes);
} // namespace GuitarCabData
