/*
 * Tells a recording that was cut off from one that ended by a marker file beside the temporary
 * file. One function makes the marker, one removes it, and findUnfinishedRecording() looks for it
 * before it opens the recording and counts its blocks. The marker's name is derived from the
 * temporary path, so begin, end and search must be given the same path.
 */
#include "recording/UnfinishedRecording.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "recording/PosixRecordingFile.h"
#include "recording/RecordingReader.h"

namespace kvx {
namespace {

void replaceFirst(std::string& text, std::string_view mark, const std::string& with) {
    const std::size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), with);
}

}  // namespace

std::string recordingMarkerPath(const std::string& temporaryPath) { return temporaryPath + ".recording"; }

bool markRecordingBegun(const std::string& temporaryPath) {
    // Without O_EXCL a marker left by an earlier crash is accepted as it is. O_NONBLOCK keeps the
    // call from waiting should a FIFO bear that name.
    const int fd = ::open(recordingMarkerPath(temporaryPath).c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void markRecordingEnded(const std::string& temporaryPath) {
    (void)std::remove(recordingMarkerPath(temporaryPath).c_str());
}

std::optional<UnfinishedRecording> findUnfinishedRecording(const std::string& temporaryPath) {
    // An empty path would otherwise make the search look for ".recording" in the working
    // directory.
    if (temporaryPath.empty() || ::access(recordingMarkerPath(temporaryPath).c_str(), F_OK) != 0) return std::nullopt;
    // Refused when it is missing, held (a recording that runs) or no regular file.
    PosixRecordingFile file;
    if (file.openForReading(temporaryPath) != 0) return std::nullopt;
    RecordingReader reader(0);
    RecordingInfo info;
    if (reader.inspect(file, info) != OpenStatus::opened || info.blockCount == 0) return std::nullopt;
    return UnfinishedRecording{temporaryPath, info.blockCount};
}

std::string unfinishedRecordingQuestion(const UnfinishedRecording& recording) {
    std::string text(kUnfinishedRecordingQuestion);
    // The count first: a path may hold "%2" itself.
    replaceFirst(text, "%2", std::to_string(recording.blocks));
    replaceFirst(text, "%1", recording.path);
    return text;
}

}  // namespace kvx
