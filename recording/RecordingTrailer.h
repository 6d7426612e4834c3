#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "recording/RecordingHeader.h"
#include "recording/RecordingMetadata.h"

namespace kvx {

class RecordingFile;

// The trailer after a recording's last whole block. It is shorter than a block,
// so a reader of the fixed layout takes it for an incomplete last block and
// ignores it. Layout (little-endian):
//    0  "KVXmeta" and a NUL
//    8  u16 format version, 1
//   10  u32 n, the bytes of the records that follow
//   14  records: u8 tag, u16 length, that many bytes; tags this reader does
//       not know are skipped
//   14+n u32 CRC-32 (IEEE 802.3) of bytes 0 .. 13+n
// Records: 1 start (i64 seconds since 1970, i32 UTC offset), 2 program version
// (text), 3 probes (per channel: u8 kind, f64 gain, f64 offset, u8 unit length,
// unit), 4 screen (u32 µs per division, u64 position µs), 5 VIN (text), 6 note
// (text), 7 the math channel (RecordingTrailerMath.h: a record of the wrong
// length damages the trailer like any other; one whose operation or sources
// this program does not know, a later program's, is left aside alone, and the
// rest of the trailer reads). Texts are UTF-8 without NUL.
inline constexpr std::size_t kTrailerMaxBytes = 4096;
static_assert(kTrailerMaxBytes < kRecordingBlockBytes);
inline constexpr std::size_t kTrailerNoteMaxBytes = 2048;

enum class TrailerStatus {
    none,     // no bytes after the last block, or ones without the trailer's magic
    read,     // a sound trailer
    damaged,  // the magic, but a length, record or checksum that does not hold
};

// The trailer's bytes (texts cut to their room: the note to kTrailerNoteMaxBytes).
std::vector<std::uint8_t> encodeTrailer(const RecordingMetadata& metadata);
// Reads the bytes that follow the last whole block. `out` is written only when read.
TrailerStatus parseTrailer(std::span<const std::uint8_t> bytes, RecordingMetadata& out);

// The trailer of a file, from the bytes after its last whole block.
TrailerStatus readTrailer(RecordingFile& file, RecordingMetadata& out);
// Appends the trailer to a file positioned after its last whole block. A write
// that fails is cut off again, so the file ends at its last whole block.
[[nodiscard]] WriteStatus writeTrailer(RecordingFile& file, std::uint64_t blocks, const RecordingMetadata& metadata);

// The probes the trailer gives the channel records (x10 stays the record's flag).
void applyTrailerProbes(const RecordingMetadata& metadata, RecordingHeader& header);
// What the program writes about a recording of `header`: its channels' probes
// and this program's version; the caller adds the rest.
RecordingMetadata metadataOf(const RecordingHeader& header);

}  // namespace kvx
