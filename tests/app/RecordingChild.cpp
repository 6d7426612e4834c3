// A program that records into the temporary file it is given and waits there
// to be killed: a test kills it with SIGKILL to leave a recording whose end
// never ran. Usage: kvx_recording_child TEMPORARY-FILE BLOCKS. Prints
// "recording" once BLOCKS whole blocks are in the file; exit code 1 when the
// recording does not start or the file does not grow within a minute.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "EndToEndProgram.h"
#include "recording/RecordingFormat.h"
#include "recording/TempFileSetting.h"
#include "support/WaitUntil.h"

int main(int argc, char** argv) {
    using namespace kvx;
    if (argc != 3) return 2;
    const std::string temporary = argv[1];
    const std::uint64_t blocks = std::strtoull(argv[2], nullptr, 10);
    test::EndToEndProgram program("kvx-recording-child", DisplayMode::TimeGraph, false);
    std::filesystem::remove_all(program.folder);  // nothing goes there, and nothing would remove it after a kill
    program.logger->setFifoPackets(sim::SimulatedLogger::kMaxFifoPackets);
    if (!program.settings.open()->writeString(kTempFileNameValue, temporary)) return 1;
    program.controller.connect();
    if (!program.controller.start()) return 1;
    program.commands.startRecording();
    if (!program.store.isRecording()) return 1;
    const std::uint64_t bytes = kRecordingHeaderBytes + blocks * kRecordingBlockBytes;
    const bool grown = test::waitUntil(
        [&] {
            std::error_code error;
            return std::filesystem::file_size(temporary, error) >= bytes && !error;
        },
        std::chrono::seconds(60));
    if (!grown) return 1;
    std::puts("recording");
    std::fflush(stdout);
    for (;;) ::pause();
}
