#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "recording/RecordingFiles.h"

namespace kvx {

class FileCommandView;
class Prompts;
class SampleStore;
class SettingsStore;
class WorkerEvents;

// The recording files' messages.
inline constexpr std::string_view kOpenFailedMessage = "Nem sikerült megnyitni a megadott fájlt .";
inline constexpr std::string_view kSaveCreateFailedMessage =
    "Hiba lépett fel a fájl mentése közben.\r\nA megadott fájlt nem sikerült létrehozni.";
inline constexpr std::string_view kTempCreateFailedMessage =
    "Hiba lépett fel az átmeneti fájl mentése közben.\r\nA megadott fájlt nem sikerült létrehozni.";
inline constexpr std::string_view kBufferAccessMessage = "Hiba a memória buffer hozzáférésnél.";
inline constexpr std::string_view kSavedMessage = "Sikeres mentés.";
inline constexpr std::string_view kRecordingSavedMessage = "Sikeres fájl mentés.";
inline constexpr std::string_view kRecordingSaveFailedMessage = "Sikertelen fájl mentés.";
inline constexpr std::string_view kSaveWriteFailedMessage = "Hiba lépett fel a fájl mentése közben.";
// %1: the number of blocks the recording lacks.
inline constexpr std::string_view kUnrecordedBlocksMessage = "%1 blokkot nem sikerült időben a fájlba írni.";
inline constexpr std::string_view kSaveOverTempFileMessage =
    "Az átmeneti fájlba nem lehet menteni.\r\nVálasszon másik fájlt!";
// Once per opened file whose trailer is damaged; it opens without it.
inline constexpr std::string_view kDamagedTrailerMessage =
    "A fájl kiegészítő adatai (dátum, mérőfejek, megjegyzés) sérültek, ezért nélkülük nyílt meg.";
// The dialogs' filter and default extension.
inline constexpr std::string_view kRecordingFilter = "Vendral fájlok (*.VNdat) |*.VNdat|Minden fájl (*.*) |*.*||";
inline constexpr std::string_view kRecordingSuffix = "VNdat";
// A cancelled end of a recording keeps what the ring holds: 16384 blocks' time.
inline constexpr std::uint64_t kRingTimeLimitUs = 117'440'512;

// The File menu's commands on recordings and the recording's start and end:
// the dialogs, the messages and the window around the store operations of
// RecordingFiles. User-interface thread only.
class FileCommands {
public:
    struct Parts {
        SampleStore& store;
        RecordingFiles& files;
        Prompts& prompts;
        SettingsStore& settings;
        FileCommandView& view;
        WorkerEvents& events;  // titleChanged
        std::string home;      // where the default temporary folder lies
    };

    explicit FileCommands(Parts parts);

    // New measurement: closes a shown file and clears the memory, asking nothing.
    void newMeasurement();
    // Open: the open dialog (or, given a path, that file: from the command
    // line, a drop, the recent files), then the load; true when a file was loaded.
    bool open(const std::string& path = {});
    // Close (CloseRecording with the command's steps).
    void close();
    // Save (SaveMemoryAs): the saved path, empty when nothing was saved
    // (nothing held, cancelled, or a failure, which was reported).
    std::string saveMemoryAs();
    // The Yes answer of a "save first?" question of a command that then clears
    // the memory (a channel mode, a connect): saves as saveMemoryAs() does but
    // leaves no file shown, so that the command goes on from an empty memory
    // instead of leaving the saved file shown with its data cleared.
    std::string saveBeforeClearing();
    // OpenRecording with the given path, or the open dialog for an empty one:
    // 0 loaded, 1 not (cancelled or refused with its message).
    int openRecording(const std::string& path);

    // START began an acquisition from a cleared memory: its data start now,
    // which a save of them writes into the trailer.
    void acquisitionStarted() { mParts.files.markDataStart(); }

    // The file side of the Record command: the temporary file from the
    // settings, its header, the recording thread.
    void startRecording();
    // Every path that stops an acquisition ends here, after the logger stopped sending.
    void finishRecording();
    // 0 = nothing to save or cancelled, 1 = moved, 2 = the move failed.
    int saveRecordingFile();
    // The user gave the data up (No to the question before the window closes):
    // a running recording ends without the save dialog (the recording thread
    // stops and the temporary file is closed, as when the dialog is cancelled;
    // the acquisition itself goes on), and a shown unfinished recording is no
    // longer offered.
    void discardUnsaved();

    // --- A recording left unfinished in the temporary file (UnfinishedRecording.h)
    enum class UnfinishedChoice { none, open, discarded, cancelled };
    struct UnfinishedOffer {
        UnfinishedChoice choice = UnfinishedChoice::none;  // none: nothing was left
        std::string path;                                  // the temporary file
    };
    // At start and before a recording empties the temporary file (the path the
    // next recording would take): asks about an unfinished recording there,
    // with Open, Discard and Cancel. Discard is done here (it is not offered
    // again; its bytes stay until a recording empties the file); Open is the
    // caller's, through openUnfinishedRecording() once nothing else is shown.
    UnfinishedOffer offerUnfinishedRecording();
    // Shows the unfinished recording like a finished one whose save is still
    // to come: shown, with unsaved data, so that Save (and every "save first?"
    // question) moves the whole file to the chosen path. False: it did not
    // open (the message was shown).
    bool openUnfinishedRecording(const std::string& temporary);

private:
    // What a save writes into the trailer: a shown file's metadata kept (its
    // start, VIN and note) or the acquired data's start, the view's probes,
    // this version and the screen.
    RecordingMetadata saveMetadata() const;
    // The screen at save, the VIN and the math channel (when on), as far as the view knows them.
    void addViewFacts(RecordingMetadata& metadata) const;
    // The save dialog; empty on cancel. `refused` is a path it may not choose.
    // With `note`, the dialog's note field shows and takes it.
    std::string askSavePath(std::string_view refused, std::string* note = nullptr);
    // The save dialog for moving `temporary`, asked again while the target is
    // refused (refusedAsTarget); empty on cancel.
    std::string askMoveTarget(const std::string& temporary, std::string* note = nullptr);
    // Stops the recording and closes its file (RecordingFiles::stopRecording); it has ended.
    std::string stopRecordingFile(std::uint32_t& unrecorded);
    bool unfinishedShown();
    std::string saveUnfinished(bool showSaved);
    void limitToRing();
    std::string saveMemory(bool showSaved);
    // The header of the store's channel count and the view's records.
    RecordingHeader viewHeader() const;

    Parts mParts;
    std::string mUnfinishedShown;  // the unfinished recording openUnfinishedRecording() showed
};

}  // namespace kvx
