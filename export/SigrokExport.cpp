/*
 * Streams the selected samples into a ZIP through libzip's source callbacks. writeSigrokSession
 * first registers the two text entries and one ChunkEntry per column and run of blocks, which
 * reads no samples. zip_close then opens, reads and closes the entries, and each pulls its blocks
 * through a BlockCursor of its own. The entries share the source, the selection and one counter of
 * finished blocks. A CliError raised while reading is kept as text in its entry and thrown again
 * once zip_close has failed.
 */
#include "export/SigrokExport.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "acquisition/MathColumn.h"
#include "export/CliError.h"
#include "export/ExportColumns.h"
#include "export/ExportProgress.h"
#include "export/RecordingSource.h"
#include "export/SampleVolts.h"
#include "platform/LittleEndian.h"

namespace kvx::cli {

namespace {

// One data entry: one channel, or the math channel (`math`), over a run of
// blocks, made when libzip reads it.
class ChunkEntry {
public:
    // Source and selection are kept by reference and the counter by pointer, so they must outlive
    // the entry. The probe is looked up for a math entry too, so `channel` must be an index into
    // the header's channels even then.
    ChunkEntry(RecordingSource& source, const ExportSelection& selection, std::uint32_t channel,
               const std::optional<MathFill>& math, std::uint64_t firstBlock, std::uint64_t endBlock,
               ExportProgress* progress, std::uint64_t* doneBlocks)
        : mSource(source),
          mSelection(selection),
          mChannel(channel),
          mProbe(probeOf(source.info().header.channels[channel])),
          mMath(math),
          mFirst(firstBlock),
          mEnd(endBlock),
          mProgress(progress),
          mDoneBlocks(doneBlocks) {}

    // Sums the same ranges that stageBlock writes, so the size told to libzip agrees with the
    // bytes delivered. Ranges of 100 and 50 samples give 600 bytes.
    std::uint64_t bytes() const {
        std::uint64_t samples = 0;
        for (std::uint64_t b = mFirst; b < mEnd; ++b) {
            const auto [first, end] = mSelection.sampleRange(b);
            samples += end - first;
        }
        return samples * 4;
    }

    // Static, because libzip takes a plain function pointer and hands the entry back as `state`. A
    // result of -1 means failure, and libzip then fetches the details from mError with
    // ZIP_SOURCE_ERROR.
    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto& entry = *static_cast<ChunkEntry*>(state);
        switch (command) {
            case ZIP_SOURCE_OPEN:
                // Everything about the position is reset, so an entry opened again starts at its
                // first block with nothing staged.
                entry.mCursor = std::make_unique<BlockCursor>(entry.mSource.file(), entry.mFirst, entry.mEnd);
                entry.mChunk = {};
                entry.mInChunk = 0;
                entry.mStaged = entry.mTaken = 0;
                return 0;
            case ZIP_SOURCE_READ: return entry.read(static_cast<std::uint8_t*>(data), length);
            // The cursor exists between open and close only, so entries waiting for their turn
            // hold none.
            case ZIP_SOURCE_CLOSE: entry.mCursor.reset(); return 0;
            case ZIP_SOURCE_STAT: {
                auto* stat = static_cast<zip_stat_t*>(data);
                zip_stat_init(stat);
                stat->size = entry.bytes();
                stat->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR: return zip_error_to_data(&entry.mError, data, length);
            // Nothing to free: the vector in writeSigrokSession owns the entry.
            case ZIP_SOURCE_FREE: return 0;
            // Seeking is not in the list, so libzip has to read the entry from front to back. The
            // -1 ends the argument list.
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default: zip_error_set(&entry.mError, ZIP_ER_INVAL, 0); return -1;
        }
    }

    const std::string& failure() const { return mFailure; }

private:
    // One call may span several blocks or a part of one. With 400 bytes staged per block, a
    // request for 1000 copies 400, 400 and 200 and leaves 200 for the next call. The count is
    // short at the end of the data, then 0.
    zip_int64_t read(std::uint8_t* into, zip_uint64_t length) {
        zip_uint64_t done = 0;
        try {
            while (done < length) {
                if (mTaken == mStaged && !stageBlock()) break;
                const std::size_t n = std::min<std::size_t>(length - done, mStaged - mTaken);
                std::memcpy(into + done, mStage.data() + mTaken, n);
                mTaken += n;
                done += n;
            }
        } catch (const CliError& error) {
            // The exception must not pass through libzip's C code. The error code alone would lose
            // its text, so that is kept for failure().
            mFailure = error.what();
            zip_error_set(&mError, ZIP_ER_READ, 0);
            return -1;
        }
        return static_cast<zip_int64_t>(done);
    }

    // The next block's samples of the channel as float32 images; false at the end.
    bool stageBlock() {
        // A chunk here is the batch of blocks the cursor returns. After an open both sides are 0,
        // so the first call fetches one. The stop request is checked once per batch.
        if (mInChunk == mChunk.size()) {
            if (exportStopped(mProgress)) throw CliError(kExitFailed, "interrupted; no output written");
            mChunk = mCursor->next();
            mInChunk = 0;
            if (mChunk.empty()) return false;
        }
        const SampleBlock& block = mChunk[mInChunk];
        const std::uint64_t index = mCursor->chunkFirstBlock() + mInChunk;
        ++mInChunk;
        const std::uint32_t n = mSelection.channelCount;
        if (mProgress) {
            // The counter runs over all entries, so a block counts once per column: 1000 blocks of
            // two columns end at 2000. The byte figure assumes full blocks, even where the range
            // below is shorter.
            ++*mDoneBlocks;
            mProgress->update(*mDoneBlocks, *mDoneBlocks * samplesPerChannel(n) * 4);
        }
        const auto [first, end] = mSelection.sampleRange(index);
        std::uint8_t* p = mStage.data();
        if (mMath) {
            // A row without a value (a quotient near zero) is NaN: the analog
            // entries have a float for every sample and no other mark of a gap.
            for (std::uint32_t i = first; i < end; ++i, p += 4) {
                double value = 0.0;
                // mathValue gets the start of the whole row, not one channel's sample, so mChannel
                // plays no part here.
                const bool has = mathValue(*mMath, block.samples.data() + std::size_t{i} * n, value);
                const float sample = has ? static_cast<float>(value) : std::numeric_limits<float>::quiet_NaN();
                le::putU32(p, std::bit_cast<std::uint32_t>(sample));
            }
        } else {
            for (std::uint32_t i = first; i < end; ++i, p += 4) {
                // Samples are interleaved in rows of n: with n = 4, sample 10 of channel 2 is
                // element 42.
                const float value =
                    static_cast<float>(sampleQuantity(mProbe, block.samples[std::size_t{i} * n + mChannel]));
                le::putU32(p, std::bit_cast<std::uint32_t>(value));
            }
        }
        // An empty range stages 0 bytes and still returns true, so read() goes on to the next
        // block instead of ending the entry.
        mStaged = static_cast<std::size_t>(p - mStage.data());
        mTaken = 0;
        return true;
    }

    RecordingSource& mSource;
    const ExportSelection& mSelection;
    const std::uint32_t mChannel;
    const Probe mProbe;  // the values are in its quantity
    const std::optional<MathFill> mMath;  // the math channel's entry instead of the channel's
    const std::uint64_t mFirst;
    const std::uint64_t mEnd;
    ExportProgress* mProgress;
    std::uint64_t* mDoneBlocks;
    std::unique_ptr<BlockCursor> mCursor;
    std::span<const SampleBlock> mChunk;
    std::size_t mInChunk = 0;
    // Large enough for a block whose samples all belong to one channel.
    std::array<std::uint8_t, logger::kSamplesPerPacket * 4> mStage{};
    std::size_t mStaged = 0;
    std::size_t mTaken = 0;
    zip_error_t mError{};
    std::string mFailure;
};

std::string zipFailure(zip_t* archive) { return zip_strerror(archive); }

// Every entry carries the same time, 1980-01-01 00:00:00 (the first a ZIP
// entry can hold), as MS-DOS date and time words: libzip would stamp the
// current time, so two exports of one span would differ. The words are given
// as they are, not a time_t, which the local time zone would shift.
constexpr zip_uint16_t kEntryDosTime = 0;
// The day is in bits 0 to 4, the month in bits 5 to 8 and the years since 1980 above them. Month
// and day count from 1, so the word is 33, not 0.
constexpr zip_uint16_t kEntryDosDate = (0 << 9) | (1 << 5) | 1;

void stampEntry(zip_t* archive, zip_int64_t index) {
    if (zip_file_set_dostime(archive, static_cast<zip_uint64_t>(index), kEntryDosTime, kEntryDosDate, 0) != 0)
        throw CliError(kExitFailed, "writing the session failed: " + zipFailure(archive));
}

void addBytes(zip_t* archive, const char* name, const std::string& text) {
    // The final 0 leaves the buffer with the caller: libzip keeps the pointer and does not free
    // it.
    zip_source_t* data = zip_source_buffer(archive, text.data(), text.size(), 0);
    const zip_int64_t added = data == nullptr ? -1 : zip_file_add(archive, name, data, ZIP_FL_ENC_UTF_8);
    if (added < 0) {
        // zip_file_add takes over the source only when it succeeds.
        if (data) zip_source_free(data);
        throw CliError(kExitFailed, "writing the session failed: " + zipFailure(archive));
    }
    stampEntry(archive, added);
}

}  // namespace

// The rate is per channel: 4 channels give a period of 8 µs and 125000 Hz. The math name goes last
// because analog<k+1> must match the number in the entry names, where the math column is last too.
std::string sigrokMetadata(const RecordingSource& source, const ExportSelection& selection) {
    const std::uint32_t rate = 1'000'000 / samplePeriodMicros(selection.channelCount);
    std::string text = "[global]\nsigrok version=0.5.2\n\n[device 1]\n";
    text += "samplerate=" + std::to_string(rate) + " Hz\n";
    const RecordingHeader& header = source.info().header;
    std::vector<std::string> names = channelColumnNames(header, selection);
    if (selection.math) names.push_back(mathColumnName(header, *selection.math));
    text += "total analog=" + std::to_string(names.size()) + "\n";
    for (std::size_t k = 0; k < names.size(); ++k) text += "analog" + std::to_string(k + 1) + "=" + names[k] + "\n";
    return text;
}

void writeSigrokSession(RecordingSource& source, const ExportSelection& selection, const std::string& zipPath,
                        ExportProgress* progress, std::uint32_t deflateLevel) {
    int error = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        // There is no archive to ask for a message yet, so the text is made from the bare error
        // code and copied before the error is released.
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const std::string text = zip_error_strerror(&reason);
        zip_error_fini(&reason);
        throw CliError(kExitFailed, "cannot write the session: " + text);
    }
    // The strings and entries live until zip_close has read them.
    const std::string version = "2";
    const std::string metadata = sigrokMetadata(source, selection);
    // libzip holds each entry's address, which must not change when the vector grows. Declared
    // outside the try, so the entries still exist when zip_discard releases their sources.
    std::vector<std::unique_ptr<ChunkEntry>> entries;
    std::uint64_t doneBlocks = 0;
    const RecordingHeader& header = source.info().header;
    const std::optional<MathFill> math =
        selection.math ? std::optional<MathFill>(mathExportFill(header, *selection.math)) : std::nullopt;
    // The channels' entries, then the math channel's (kMathChannelIndex).
    std::vector<std::uint32_t> columns = selection.channels;
    if (math) columns.push_back(kMathChannelIndex);
    try {
        addBytes(archive, "version", version);
        addBytes(archive, "metadata", metadata);
        std::uint32_t chunk = 1;
        // Blocks 0 to 5000 give runs of 2048, 2048 and 904 blocks, numbered 1 to 3.
        for (std::uint64_t first = selection.firstBlock; first < selection.endBlock; first += kSigrokChunkBlocks, ++chunk) {
            const std::uint64_t end = std::min<std::uint64_t>(selection.endBlock, first + kSigrokChunkBlocks);
            for (std::size_t k = 0; k < columns.size(); ++k) {
                const bool isMath = columns[k] == kMathChannelIndex;
                // The math entry passes 0 because the constructor looks its channel up in the
                // header.
                entries.push_back(std::make_unique<ChunkEntry>(source, selection, isMath ? 0 : columns[k],
                                                               isMath ? math : std::nullopt, first, end, progress,
                                                               &doneBlocks));
                zip_source_t* data = zip_source_function(archive, &ChunkEntry::callback, entries.back().get());
                const std::string name = "analog-1-" + std::to_string(k + 1) + "-" + std::to_string(chunk);
                const zip_int64_t added =
                    data == nullptr ? -1 : zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8);
                if (added < 0) {
                    if (data) zip_source_free(data);
                    throw CliError(kExitFailed, "writing the session failed: " + zipFailure(archive));
                }
                if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(added), ZIP_CM_DEFLATE, deflateLevel) != 0)
                    throw CliError(kExitFailed, "writing the session failed: " + zipFailure(archive));
                stampEntry(archive, added);
            }
        }
    } catch (...) {
        zip_discard(archive);
        throw;
    }
    // A failed zip_close leaves the archive open, so its message can still be read and it must be
    // discarded. An entry's own text replaces libzip's general read error.
    if (zip_close(archive) != 0) {
        std::string reason = zipFailure(archive);
        for (const auto& entry : entries)
            if (!entry->failure().empty()) reason = entry->failure();
        zip_discard(archive);
        throw CliError(kExitFailed, "writing the session failed: " + reason);
    }
}

}  // namespace kvx::cli
