/*
 * Joins a table row's group and file name into a path: 29 gives "IRs/Nova 2x12/11-red-giant.wav".
 */
#include "resources/FactoryIrTable.h"

#include <string>

namespace meridian
{
std::string factoryIrRelativePath (int index)
{
    const auto* row = factoryIrRow (index);
    if (row == nullptr)
        return {};
    std::string path ("IRs/");
    path.append (row->category).append ("/").append (row->fileName);
    return path;
}
} // namespace meridian
