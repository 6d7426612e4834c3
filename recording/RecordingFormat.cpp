/*
 * Reduces errno values to write cause codes; an exhausted disk quota counts as a full disk.
 */
#include "recording/RecordingFormat.h"

#include <cerrno>

namespace kvx {

int writeCauseOf(int error) {
    if (error == 0) return kWriteCauseNone;
    if (error == ENOSPC || error == EDQUOT) return kWriteCauseDiskFull;
    return kWriteCauseOther;
}

}  // namespace kvx
