#pragma once

#include <cstdint>
#include <string>

#include "export/ExportSelection.h"

namespace kvx::cli {

class ExportProgress;
class RecordingSource;

// Samples per channel in one data entry of a session file.
inline constexpr std::uint32_t kSigrokChunkBlocks = 2048;

// The deflate level of the sample entries: on a drive's signals level 1 takes
// a 28th of the time of libzip's default (9) for a session about twice as
// large, so the export runs near the speed of reading the recording. 0 asks
// for libzip's default.
inline constexpr std::uint32_t kSigrokDeflateLevel = 1;

// The "metadata" entry of a session with the selection's analog channels.
std::string sigrokMetadata(const RecordingSource& source, const ExportSelection& selection);

// Writes the selection as a sigrok session (a ZIP with "version", "metadata"
// and one "analog-1-<n>-<chunk>" entry of little-endian float32 volts per
// channel and run of kSigrokChunkBlocks blocks, the selection's math channel
// last with NaN where it has no value) to `zipPath`, an existing
// empty file or none. Every entry has the same fixed time, so one span
// always gives the same bytes. The entries are made from the recording while the
// archive is written, block by block, so memory does not grow with the file.
void writeSigrokSession(RecordingSource& source, const ExportSelection& selection, const std::string& zipPath,
                        ExportProgress* progress, std::uint32_t deflateLevel = kSigrokDeflateLevel);

}  // namespace kvx::cli
