/*
 * Merges the entries of files into a list, and separately deletes those files.
 */
#include "entries/side_files.h"

#include <unistd.h>

#include <cerrno>

#include "entries/list_transfer.h"
#include "platform/exception.h"

std::int32_t BringInSideFiles(TLightStrings& list, const std::vector<std::string>& files)
{
    // All of them are read before the list takes anything.
    std::vector<TLightStrings> sides(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) sides[i].LoadFromFile(files[i]);
    std::int32_t added = 0;
    // Later passes see earlier additions, so an entry shared between side files goes in once.
    for (const TLightStrings& side : sides) added += AppendNewEntries(list, side);
    return added;
}

void RemoveSideFiles(const std::vector<std::string>& files)
{
    // A file already missing is passed over, so a failed call can be repeated.
    for (const std::string& file : files)
        if (::unlink(file.c_str()) != 0 && errno != ENOENT) throw EInOutError(file, errno);
}
