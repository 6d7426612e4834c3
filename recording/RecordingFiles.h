#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "acquisition/FillParams.h"
#include "recording/BlockWriter.h"
#include "recording/PosixRecordingFile.h"
#include "recording/RecordingHeader.h"
#include "recording/RecordingReader.h"
#include "recording/RecordingTrailer.h"

namespace kvx {

class SampleStore;
class WorkerEvents;

// The sample store's files: the shown (opened) recording, the temporary
// recording file with the recording thread that fills it, and saving memory
// to a file. These are the store operations of the file commands; they show
// no dialog and no message (FileCommands does), and they touch no view: the
// records a file stores of the view come in, and go out, as a RecordingHeader.
//
// All members run on the user-interface thread, except reloadWindow(), which
// the display fill thread calls (as the store's FillWindowReloader) with the
// buffer lock held. Guarded by the store's buffer lock: mShown while a fill
// may use it (the user-interface thread opens and closes it under the lock).
class RecordingFiles final : public FillWindowReloader {
public:
    // How long the user-interface thread waits for the buffer lock.
    static constexpr std::uint32_t kBufferLockTimeoutMs = 10000;
    // How far a windowed reload reaches back before the screen's first block
    // (about 7.3 s), so the fill finds each OBD row's answer before the screen
    // and the rows begin at the plot's first column. A 100 s screen still fits
    // behind it in the ring.
    static constexpr std::uint64_t kReloadLookBackBlocks = 1024;

    enum class SaveStatus { saved, createFailed, lockTimeout, writeFailed };
    enum class StartStatus { started, createFailed, headerFailed };

    // `events` gets the recording thread's write failures and the title change
    // of a load. Registers itself as the store's windowed reloader.
    RecordingFiles(SampleStore& store, WorkerEvents& events);
    // Stops the recording thread; unregisters.
    ~RecordingFiles() override;
    RecordingFiles(const RecordingFiles&) = delete;
    RecordingFiles& operator=(const RecordingFiles&) = delete;

    // --- The shown file --------------------------------------------------------------
    // Opens `path` without sharing, checks it and loads it: the store is cleared
    // for new data, takes the header's channel count, the first window of
    // blocks (at most 16383) and the whole file's length as its total time; the
    // file stays open, is the shown file, and `path` the current file name;
    // titleChanged is raised. `header` gets the file's header (channel records
    // and OBD panels, for the view). A refused file changes nothing.
    // Its trailer, when it has a sound one, gives the channels their probes and
    // is kept as shownMetadata(); shownTrailer() says what was found.
    [[nodiscard]] OpenStatus openRecording(const std::string& path, RecordingHeader& header);
    const RecordingMetadata& shownMetadata() const { return mShownMetadata; }
    TrailerStatus shownTrailer() const { return mShownTrailer; }
    // Closes the shown file (if any), empties the current file name and clears
    // the memory for new data. False when no file was shown.
    bool closeShown();
    bool fileShown() const { return mShown.isOpen(); }
    // The shown file, for a reader on another thread while the window keeps it
    // open (the export): its reads are at explicit offsets and disturb no fill.
    RecordingFile& shownFile() { return mShown; }

    // Fill thread, buffer lock held: the window of the shown file at `position`
    // into the ring (a position at or past the end gives the last window).
    bool reloadWindow(std::uint64_t position, FillParams& params) override;

    // --- Saving memory -----------------------------------------------------------------
    // Creates `path` without sharing, writes `header` and every held block,
    // oldest first, under the buffer lock, then the trailer of `metadata`. On
    // lockTimeout the file holds its header only; on writeFailed it ends at a
    // block boundary (a trailer that does not fit is left off: writeFailed).
    [[nodiscard]] SaveStatus saveMemoryTo(const std::string& path, const RecordingHeader& header,
                                          const RecordingMetadata& metadata);
    [[nodiscard]] SaveStatus saveMemoryTo(const std::string& path, const RecordingHeader& header) {
        return saveMemoryTo(path, header, metadataOf(header));
    }

    // --- Where the data begin ----------------------------------------------------------
    // The acquisition began from a cleared memory (START): its data start now.
    void markDataStart();
    // The wall-clock moment of the oldest block held of the acquired data:
    // the last markDataStart() or recording start, plus the blocks the full
    // ring dropped since (each a packet's time, the logger sending without
    // gaps), in whole seconds with the offset of the start. Nothing when the
    // memory was cleared since, or no start was marked.
    std::optional<RecordingMetadata::Start> heldDataStart() const;

    // --- Recording ---------------------------------------------------------------------
    // Creates the temporary file at `path` without sharing (emptied), writes
    // `header`, starts the recording with an empty memory (oldest and record
    // index at the write index, total 0) and the recording thread. The
    // recording's metadata start as metadataOf(header) with this moment as
    // start, which is also where the held data begin (heldDataStart()).
    [[nodiscard]] StartStatus startRecording(const std::string& path, const RecordingHeader& header);
    // The running (or last) recording's metadata, which stopRecording writes
    // as the trailer; the file commands add what they know (VIN).
    RecordingMetadata& recordingMetadata() { return mRecordingMetadata; }
    // The errno that stopped the last start that was not `started`.
    int startError() const { return mStartError; }
    bool recording() const { return mRecordingFile.isOpen(); }
    // Stops the recording thread (serving blocking events meanwhile, when the
    // store has a dispatcher), appends the trailer of recordingMetadata() after
    // the last whole block (left off when it does not fit: the blocks stay)
    // and closes the temporary file. Returns its path,
    // empty when no recording was open. `unrecorded` gets the blocks the full
    // ring dropped before they were written.
    std::string stopRecording(std::uint32_t& unrecorded);

private:
    SampleStore& mStore;
    WorkerEvents& mEvents;
    PosixRecordingFile mShown;          // guarded by the store's buffer lock (see above)
    PosixRecordingFile mRecordingFile;  // the recording thread writes it while it runs
    RecordingReader mOpenReader;        // user-interface thread
    RecordingReader mFillReader;        // fill thread (reloadWindow)
    BlockWriter mRecordWriter;          // recording thread
    BlockWriter mSaveWriter;            // user-interface thread
    int mStartError = 0;
    RecordingMetadata mShownMetadata;   // user-interface thread
    TrailerStatus mShownTrailer = TrailerStatus::none;
    RecordingMetadata mRecordingMetadata;  // user-interface thread (the recording thread never reads it)
    // The data's start and the store's clear count when it was marked (user-interface thread).
    std::optional<RecordingMetadata::Start> mDataStart;
    std::uint32_t mDataStartClears = 0;
};

// Gives an existing recording file the trailer of `metadata` in place of the
// one it has (a note typed when its recording was saved). Returns 0 or errno.
int replaceTrailer(const std::string& path, const RecordingMetadata& metadata);

}  // namespace kvx
