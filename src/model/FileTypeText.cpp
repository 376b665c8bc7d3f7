/*
 * Tests the file-type bits of a stat mode in turn and returns the first phrase that matches;
 * character and block devices share one phrase.
 */
#include "model/FileTypeText.h"

#include <sys/stat.h>

namespace velkor {

std::string FileTypeText(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a regular file";
}

} // namespace velkor
