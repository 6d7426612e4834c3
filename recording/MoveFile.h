#pragma once

#include <string>

namespace kvx {

// Moves the file at `from` to `to` (an existing `to` is replaced): a rename,
// or, when the two lie on different file systems, a copy that is removed at
// `from` only once it is complete (a failed copy is removed at `to`).
// Returns 0 or errno.
int moveFile(const std::string& from, const std::string& to);

}  // namespace kvx
