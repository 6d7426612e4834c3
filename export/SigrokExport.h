#pragma once

#include <cstdint>
#include <string>

#include "export/ExportSelection.h"

namespace kvx::cli {

class ProgressLine;
class RecordingSource;

// Samples per channel in one data entry of a session file.
inline constexpr std::uint32_t kSigrokChunkBlocks = 2048;

// The "metadata" entry of a session with the selection's analog channels.
std::string sigrokMetadata(const RecordingSource& source, const ExportSelection& selection);

// Writes the selection as a sigrok session (a ZIP with "version", "metadata"
// and one "analog-1-<n>-<chunk>" entry of little-endian float32 volts per
// channel and run of kSigrokChunkBlocks blocks) to `zipPath`, an existing
// empty file or none. The entries are made from the recording while the
// archive is written, block by block, so memory does not grow with the file.
void writeSigrokSession(RecordingSource& source, const ExportSelection& selection, const std::string& zipPath,
                        ProgressLine* progress);

}  // namespace kvx::cli
