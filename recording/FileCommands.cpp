/*
 * Runs the user's commands on recordings: opening, closing, saving held data, and starting and
 * ending a recording into a temporary file. Each command goes through the dialogs of the prompt
 * layer, lets RecordingFiles do the file work, then brings the store's flags and file name and the
 * view into line with the outcome. A recording goes from startRecording() to finishRecording(),
 * which moves the temporary file to a chosen path or falls back to what the ring holds. A marker
 * set at the start and removed at the end lets offerUnfinishedRecording() find a recording that
 * never ended.
 */
#include "recording/FileCommands.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "acquisition/SampleStore.h"
#include "platform/Prompts.h"
#include "platform/Semaphore.h"
#include "platform/WorkerEvents.h"
#include "recording/FileCommandView.h"
#include "recording/MoveFile.h"
#include "recording/TempFileSetting.h"
#include "recording/UnfinishedRecording.h"

namespace kvx {
namespace {

// The identity test needs existing files, and a save target usually does not exist yet. The second
// test then compares the resolved paths, so "/tmp/./a" and "/tmp/a" count as the same file even
// before either exists.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) return true;
    return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error);
}

// A save may not replace the file at `path`: another program holds it, or it
// is no regular file (a FIFO, a device, a socket, a directory). The probe opens
// without waiting, so a FIFO does not hold it up.
bool refusedAsTarget(const std::string& path) {
    PosixRecordingFile probe;
    const int error = probe.openForReading(path);
    // Other errors do not refuse the path here; if the target is unusable for another reason, the
    // move that follows reports it.
    return error == EWOULDBLOCK || error == kNotRegularFileError;
}

// Ties the wait cursor to a block, so every way out of it, an early return or an exception
// included, restores the cursor. Callers end the block before they show a message box. A copy
// would switch the cursor off twice, hence the deleted copy operations.
class WaitCursor {
public:
    explicit WaitCursor(FileCommandView& view) : mView(view) { mView.setWaitCursor(true); }
    ~WaitCursor() { mView.setWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    FileCommandView& mView;
};

// Replaces the first "%1" only; a text without one comes back unchanged. With n = 3, "%1 blokkot"
// becomes "3 blokkot".
std::string withCount(std::string_view text, std::uint32_t n) {
    std::string out(text);
    const std::size_t at = out.find("%1");
    if (at != std::string::npos) out.replace(at, 2, std::to_string(n));
    return out;
}

}  // namespace

// Apart from the home path, the parts are references, so the objects behind them must outlive this
// one.
FileCommands::FileCommands(Parts parts) : mParts(std::move(parts)) {}

// The file is closed before the memory is cleared, so no shown file is left with its data gone.
// The time graph chosen first lasts only while a logger is connected; otherwise close() switches
// on to the start picture.
void FileCommands::newMeasurement() {
    WaitCursor cursor(mParts.view);
    mParts.view.setDisplayMode(DisplayMode::TimeGraph);
    close();
    {
        SemaphoreGuard lock(mParts.store.bufferLock(), RecordingFiles::kBufferLockTimeoutMs);
        mParts.store.clearForNewData();
    }
    mParts.view.requestRefill();
    mParts.view.requestRepaint();
}

bool FileCommands::open(const std::string& path) {
    const bool loaded = openRecording(path) == 0;
    // A cancelled or failed load keeps the current display mode, while the redraw and the title
    // update below run in every case.
    if (loaded) mParts.view.setDisplayMode(DisplayMode::TimeGraph);
    mParts.view.requestRefill();
    mParts.view.requestRepaint();
    mParts.events.titleChanged();
    return loaded;
}

void FileCommands::close() {
    (void)mParts.files.closeShown();
    mParts.events.titleChanged();
    if (!mParts.view.loggerConnected()) mParts.view.setDisplayMode(DisplayMode::StartPicture);
    mParts.view.requestRefill();
    mParts.view.requestRepaint();
}

int FileCommands::openRecording(const std::string& given) {
    // A copy, because finishRecording() passes a reference to the store's own file name; a change
    // of that name during the load cannot alter the path in use.
    std::string path = given;
    if (path.empty()) {
        FileDialogRequest request;
        request.mode = FileDialogRequest::Mode::Open;
        request.defaultSuffix = kRecordingSuffix;
        request.filter = kRecordingFilter;
        const std::optional<std::string> chosen = mParts.prompts.chooseFile(request);
        if (!chosen || chosen->empty()) {
            // Cancelling forgets the name only when no file is shown, since a file still on screen
            // needs it for the title.
            if (!mParts.files.fileShown()) mParts.store.openedFileName().clear();
            return 1;
        }
        path = *chosen;
    }
    RecordingHeader header;
    OpenStatus status;
    {
        WaitCursor cursor(mParts.view);
        status = mParts.files.openRecording(path, header);
        if (status == OpenStatus::opened) {
            mParts.view.takeRecords(header);
            // A file without one leaves the user's math channel as it is.
            if (const std::optional<MathChannel>& math = mParts.files.shownMetadata().math) mParts.view.takeMath(*math);
            mParts.view.showFromStart(mParts.store.totalAcquiredTime());
        }
    }
    if (status != OpenStatus::opened) {
        mParts.prompts.message(kOpenFailedMessage, MessageIcon::Error);
        return 1;
    }
    mParts.view.obdRowCountChanged(header.activeObdPanels());
    // A damaged trailer costs only the extra data: the load still counts as a success and returns
    // 0.
    if (mParts.files.shownTrailer() == TrailerStatus::damaged)
        mParts.prompts.message(kDamagedTrailerMessage, MessageIcon::Warning);
    return 0;
}

RecordingMetadata FileCommands::saveMetadata() const {
    const RecordingHeader header = viewHeader();
    // Starting from the shown file's metadata keeps its start time and note through a second save.
    // The program version and the probes are then always taken from the present state.
    RecordingMetadata metadata = mParts.files.fileShown() ? mParts.files.shownMetadata() : RecordingMetadata{};
    if (!mParts.files.fileShown()) metadata.started = mParts.files.heldDataStart();
    const RecordingMetadata now = metadataOf(header);
    metadata.programVersion = now.programVersion;
    metadata.probes = now.probes;
    addViewFacts(metadata);
    return metadata;
}

void FileCommands::addViewFacts(RecordingMetadata& metadata) const {
    if (const auto screen = mParts.view.screenAtSave()) metadata.screen = screen;
    // An unknown number leaves the one already in the metadata in place.
    if (std::string vin = mParts.view.vehicleVin(); !vin.empty()) metadata.vin = std::move(vin);
    // Assigned even when empty, unlike the two above: a math channel switched off since the file
    // was loaded must not be saved again.
    metadata.math = mParts.view.mathAtSave();
}

RecordingHeader FileCommands::viewHeader() const {
    return RecordingHeader::of(static_cast<std::uint32_t>(mParts.store.channelCount()), mParts.view.channelRecords(),
                               mParts.view.obdPanels());
}

std::string FileCommands::askSavePath(std::string_view refused, std::string* note) {
    for (;;) {
        FileDialogRequest request;
        request.mode = FileDialogRequest::Mode::Save;
        request.defaultSuffix = kRecordingSuffix;
        request.filter = kRecordingFilter;
        request.note = note;
        const std::optional<std::string> chosen = mParts.prompts.chooseFile(request);
        if (!chosen || chosen->empty()) return {};
        // An empty `refused` skips the test, as when saveMemory() asks for a path.
        if (!refused.empty() && sameFile(*chosen, std::string(refused))) {
            mParts.prompts.message(kSaveOverTempFileMessage, MessageIcon::Warning);
            continue;
        }
        return *chosen;
    }
}

std::string FileCommands::saveMemoryAs() { return saveMemory(true); }

std::string FileCommands::saveBeforeClearing() { return saveMemory(false); }

// A shown unfinished recording is moved as a whole file; other data are written out from memory.
// Each failure returns before the unsaved flag is cleared, so the user can try again.
std::string FileCommands::saveMemory(bool showSaved) {
    SampleStore& store = mParts.store;
    if (unfinishedShown()) return saveUnfinished(showSaved);
    if (store.totalAcquiredTime() == 0) return {};
    // Collected before the dialog opens, because the dialog edits the note inside it.
    RecordingMetadata metadata = saveMetadata();
    const std::string path = askSavePath({}, &metadata.note);
    if (path.empty()) return {};
    RecordingFiles::SaveStatus status;
    {
        WaitCursor cursor(mParts.view);
        status = mParts.files.saveMemoryTo(path, viewHeader(), metadata);
    }
    switch (status) {
        case RecordingFiles::SaveStatus::createFailed:
            mParts.prompts.message(kSaveCreateFailedMessage, MessageIcon::Error);
            return {};
        case RecordingFiles::SaveStatus::lockTimeout:
            // The file holds its header alone; the data stay in memory, still unsaved.
            mParts.prompts.message(kBufferAccessMessage, MessageIcon::Error);
            return {};
        case RecordingFiles::SaveStatus::writeFailed:
            mParts.prompts.message(kSaveWriteFailedMessage, MessageIcon::Error);
            return {};
        case RecordingFiles::SaveStatus::saved: break;
    }
    store.setUnsavedData(false);
    // Loading the new file makes the window show it. For saveBeforeClearing() this is skipped, as
    // the caller clears the memory next.
    if (showSaved) {
        store.openedFileName() = path;
        (void)openRecording(path);
    }
    mParts.prompts.message(kSavedMessage, MessageIcon::Information);
    return path;
}

void FileCommands::startRecording() {
    SampleStore& store = mParts.store;
    const std::string path =
        resolveTempFileName(mParts.settings, mParts.prompts, mParts.home, store.temporaryFileName());
    store.temporaryFileName() = path;
    if (mParts.files.startRecording(path, viewHeader()) != RecordingFiles::StartStatus::started) {
        mParts.prompts.message(kTempCreateFailedMessage, MessageIcon::Error);
        return;
    }
    // Only once the file is ours: a failed start leaves the marker of another program's recording alone.
    (void)markRecordingBegun(path);
}

// Only a completed move (1) reloads the file from its new place. After a cancel or a failed move
// the data in memory are marked unsaved, so they can still be saved from there.
void FileCommands::finishRecording() {
    SampleStore& store = mParts.store;
    if (saveRecordingFile() == 1) {
        (void)openRecording(store.openedFileName());
        return;
    }
    store.setUnsavedData(true);
    mParts.view.showFromStart(store.totalAcquiredTime());
}

int FileCommands::saveRecordingFile() {
    SampleStore& store = mParts.store;
    std::uint32_t unrecorded = 0;
    const std::string temporary = stopRecordingFile(unrecorded);
    if (temporary.empty()) return 0;
    if (unrecorded > 0) mParts.prompts.message(withCount(kUnrecordedBlocksMessage, unrecorded), MessageIcon::Warning);

    // A reference, so a note typed in the dialog lands directly in the metadata; the copy below
    // serves to detect the change.
    RecordingMetadata& metadata = mParts.files.recordingMetadata();
    const std::string typedBefore = metadata.note;
    const std::string chosen = askMoveTarget(temporary, &metadata.note);
    if (chosen.empty()) {
        limitToRing();
        return 0;
    }
    int result;
    {
        WaitCursor cursor(mParts.view);
        // rename() replaces a file at the target; the dialog has asked before overwriting.
        if (moveFile(temporary, chosen) == 0) {
            // finishRecording() opens the file under this name when the result is 1.
            store.openedFileName() = chosen;
            // The note came after the recording's end wrote its trailer. A trailer
            // that finds no room stays off; the blocks are saved either way.
            if (metadata.note != typedBefore) (void)replaceTrailer(chosen, metadata);
            result = 1;
        } else {
            store.openedFileName().clear();
            limitToRing();
            result = 2;
        }
    }
    if (result == 1) {
        mParts.prompts.message(kRecordingSavedMessage, MessageIcon::Information);
    } else {
        mParts.prompts.message(kRecordingSaveFailedMessage, MessageIcon::Error);
    }
    return result;
}

std::string FileCommands::askMoveTarget(const std::string& temporary, std::string* note) {
    for (;;) {
        std::string chosen = askSavePath(temporary, note);
        // The temporary file itself was already ruled out by askSavePath().
        if (chosen.empty() || !refusedAsTarget(chosen)) return chosen;
        mParts.prompts.message(kSaveCreateFailedMessage, MessageIcon::Error);
    }
}

std::string FileCommands::stopRecordingFile(std::uint32_t& unrecorded) {
    // Must come before the stop, which writes these facts into the trailer.
    addViewFacts(mParts.files.recordingMetadata());
    std::string temporary = mParts.files.stopRecording(unrecorded);
    // Ended, whether it is saved next or not: it is no longer an unfinished recording.
    if (!temporary.empty()) markRecordingEnded(temporary);
    return temporary;
}

void FileCommands::discardUnsaved() {
    std::uint32_t unrecorded = 0;
    (void)stopRecordingFile(unrecorded);
    // Tested before the name is cleared, because unfinishedShown() depends on it.
    if (unfinishedShown()) markRecordingEnded(mUnfinishedShown);
    mUnfinishedShown.clear();
}

// The remembered path alone proves nothing, since open() and close() leave it set. Only a shown
// file of that name with unsaved data still counts.
bool FileCommands::unfinishedShown() {
    SampleStore& store = mParts.store;
    return !mUnfinishedShown.empty() && mParts.files.fileShown() && store.hasUnsavedData() &&
           store.openedFileName() == mUnfinishedShown;
}

FileCommands::UnfinishedOffer FileCommands::offerUnfinishedRecording() {
    const std::string temporary =
        storedTempFileName(mParts.settings, mParts.home, mParts.store.temporaryFileName());
    const std::optional<UnfinishedRecording> found = findUnfinishedRecording(temporary);
    if (!found) return {};
    const PromptAnswer answer = mParts.prompts.message(unfinishedRecordingQuestion(*found), MessageIcon::Question,
                                                       MessageButtons::OpenDiscardCancel);
    switch (answer) {
        case PromptAnswer::Yes: return {UnfinishedChoice::open, temporary};
        case PromptAnswer::No:
            // Given up: the bytes stay until the next recording empties the file, as after a cancelled save.
            markRecordingEnded(temporary);
            return {UnfinishedChoice::discarded, temporary};
        default: return {UnfinishedChoice::cancelled, temporary};
    }
}

bool FileCommands::openUnfinishedRecording(const std::string& temporary) {
    if (!open(temporary)) return false;
    // Shown as a recording whose save is still to come: Save moves the whole file.
    mParts.store.setUnsavedData(true);
    // Kept exactly as opened: unfinishedShown() compares it as text with the store's file name.
    mUnfinishedShown = temporary;
    return true;
}

std::string FileCommands::saveUnfinished(bool showSaved) {
    const std::string temporary = mUnfinishedShown;
    const std::string chosen = askMoveTarget(temporary);
    if (chosen.empty()) return {};
    int error;
    {
        WaitCursor cursor(mParts.view);
        // The shown file moves with its name; its descriptor stays valid.
        error = moveFile(temporary, chosen);
    }
    // After a failed move the marker and the remembered path stay, so the recording is still
    // offered and can be saved again.
    if (error != 0) {
        mParts.prompts.message(kSaveWriteFailedMessage, MessageIcon::Error);
        return {};
    }
    markRecordingEnded(temporary);
    mUnfinishedShown.clear();
    // The shown descriptor holds the lock of the moved file: it goes before the file opens again.
    (void)mParts.files.closeShown();
    if (showSaved) (void)openRecording(chosen);
    mParts.view.requestRefill();
    mParts.view.requestRepaint();
    mParts.events.titleChanged();
    mParts.prompts.message(kSavedMessage, MessageIcon::Information);
    return chosen;
}

// Used once the full recording is no longer the source of the data: the time track may not claim
// more than the ring can hold. A total of 200,000,000 microseconds is cut to 117,440,512, while
// 5,000,000 stays as it is.
void FileCommands::limitToRing() {
    SampleStore& store = mParts.store;
    SemaphoreGuard lock(store.bufferLock(), RecordingFiles::kBufferLockTimeoutMs);
    const std::uint64_t total = std::min(store.totalAcquiredTime(), kRingTimeLimitUs);
    store.setTotalAcquiredTime(total);
    mParts.view.showFromStart(total);
}

}  // namespace kvx
