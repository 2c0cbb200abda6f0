#pragma once

// The notice and disclaimer texts, embedded at configure time from resources/notices/. Each
// text is followed by a zero byte that its size does not count.
namespace BinaryData
{
extern const char* const notice_txt;
extern const int notice_txtSize;
extern const char* const disclaimer_txt;
extern const int disclaimer_txtSize;
extern const int namedResourceListSize;
extern const char* const namedResourceList[];
extern const char* const originalFilenames[];
/** Bytes of the named resource and their count, or null (size 0) for a null, empty or
    unknown name. */
const char* getNamedResource (const char* resourceName, int& dataSizeInBytes);
} // namespace BinaryData
